// Panels: a wobbling plasma under an overlay and two zooming emblems, lightning between them,
// panels of two spinning objects stamped into the light, then a rolling wave landscape.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kOverlay = 12;
constexpr int kLightSprite = 14;
constexpr int kPlasmaSource = 25;
constexpr int kEmblem = 27;
constexpr int kPalette = 38;

constexpr int kPanelWidth = 80;
constexpr int kPanelHeight = 50;
constexpr int kFrameLevel = 192;

// The bolts' colours in 5-6-5: white and pale blue.
constexpr int kBoltWhite = (31 << 11) | (63 << 5) | 31;
constexpr int kBoltBlue = (16 << 11) | (32 << 5) | 31;

// The wave landscape: 24x24 vertices 20 units apart about the origin.
constexpr int kWaveSide = 24;
constexpr fixed kWaveNear = 16 << 16;

constexpr fixed kThreeQuarters = 0xc000;

// Adds `rows` rows of `width` pixels of a 16-bit picture into a 16-bit bitmap at (x, y),
// channel by channel with saturation. The callers' places lie inside the bitmap.
void AddPicture(BITMAP *dest, BITMAP *picture, int x, int y, int width, int rows) {
  for (int j = 0; j < rows; ++j) {
    uint16_t *out = reinterpret_cast<uint16_t *>(dest->line[y + j]) + x;
    const uint16_t *in = reinterpret_cast<const uint16_t *>(picture->line[j]);
    AddRowSaturated(out, in, width);
  }
}

// Object 27 turned by `angle` and scaled by `scale` (0.5..1.0), kept centred in the 64x64 emblem.
void DrawEmblem(BITMAP *emblem, fixed angle, fixed scale) {
  clear_bitmap(emblem);
  int corner = int(32 - 32 * fixtof(scale));
  rotate_scaled_sprite(emblem, DataBitmap(kEmblem), corner, corner, angle, scale);
}

void DrawPanel(BITMAP *panel, Z3DObject &object, int level, fixed y, fixed z, fixed xrot,
               fixed zrot) {
  clear_to_color(panel, level);
  Z3DSetObjectRendering(&object, 2, 0, 1);
  Z3DPlaceObject(&object, 0, y, z, xrot, itofix(128), zrot);
  Z3DRotateObject(&object);
  Z3DProjectObject(&object);
  Z3DDrawObject(panel, &object);
  rect(panel, 0, 0, kPanelWidth - 1, kPanelHeight - 1, kFrameLevel);
}

void Stamp(BITMAP *panel, BITMAP *lightLayer, int x, int y) {
  blit(panel, lightLayer, 0, 0, x, y, kPanelWidth, kPanelHeight);
}

bool IsLightningRow(int row) {
  return row <= 4 || (row >= 32 && row <= 36) || (row >= 48 && row <= 52);
}

// Both sides of the bolt in pale blue, the core in white, in the order each segment draws them.
void DrawStrand(BITMAP *dest, int xa, int ya, int xb, int yb, bool coreFirst) {
  if (coreFirst) line(dest, xa, ya, xb, yb, kBoltWhite);
  line(dest, xa, ya - 1, xb, yb - 1, kBoltBlue);
  line(dest, xa, ya + 1, xb, yb + 1, kBoltBlue);
  if (!coreFirst) line(dest, xa, ya, xb, yb, kBoltWhite);
}

}  // namespace

void PartPanels() {
  PALETTE palette;
  std::memcpy(palette, DataPalette(kPalette), sizeof palette);
  SetPalette(palette);
  BITMAP *lightLayer = create_bitmap_ex(8, 320, 200);
  BITMAP *colourLayer = create_bitmap_ex(8, 320, 200);
  BITMAP *cityPanel = create_bitmap_ex(8, kPanelWidth, kPanelHeight);
  BITMAP *roomPanel = create_bitmap_ex(8, kPanelWidth, kPanelHeight);
  BITMAP *emblem1 = create_bitmap_ex(16, 64, 64);
  BITMAP *emblem2 = create_bitmap_ex(16, 64, 64);
  // A show started from 0x1800 on never draws the plasma, yet combines this layer every frame.
  clear_bitmap(colourLayer);
  int plasmaSwing = 255;
  int overlayFade = 255;
  float lightningCount = 0;
  float lightningSpeed = 0;
  bool panels = true, lightning = false, waves = false;

  while (GetPosition() <= 0x19ff) {
    ShowBuffer(buffer);
    int f = VBLframe;
    if (GetPosition() >= 0x1500) lightning = true;
    if (GetPosition() >= 0x1800) {
      panels = false;
      waves = true;
      lightning = false;
    }
    // The buffer is not cleared: the combine below writes every pixel of it.
    // On the odd rows of order 23 the light rises with the row.
    int position = GetPosition();
    int level = (position >> 8 == 23 && (position & 1)) ? 2 * (position & 0xff) + 128 : 128;
    clear_to_color(lightLayer, level);

    if (panels) {
      plasmaSwing = std::clamp(plasmaSwing - 10 * VBLticks, 0, 255);
      int beat = GetPosition() % 16;
      if (beat == 4 || beat == 10 || beat == 12 || beat == 15) plasmaSwing = 255;
      DrawPlasma(colourLayer, DataBitmap(kPlasmaSource), f, plasmaSwing, 0);
    }
    if (lightning) {
      // The speed takes effect next frame: the first lightning frame draws no bolt.
      lightningCount = std::clamp(lightningCount + VBLticks * lightningSpeed, 0.0f, 3.0f);
      lightningSpeed = IsLightningRow(GetPosition() & 0xff) ? 0.5f : -0.03f;
    }

    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    color_map = &tableAdd8;
    set_projection_viewport(0, 0, kPanelWidth, kPanelHeight);
    DrawPanel(roomPanel, salleObject, level, itofix(50), itofix(150) + 50 * fixsin(itofix(f) / 4),
              itofix(40) + 60 * fixcos(itofix(f) / 2), itofix(f));
    if (GetPosition() < 0x1800) {
      DrawPanel(cityPanel, cityObject, level, itofix(100),
                itofix(200) + 100 * fixsin(itofix(2 * f)), itofix(40) + 20 * fixcos(itofix(f) / 2),
                itofix(2 * f));
      if (GetPosition() >= 0x1600) Stamp(cityPanel, lightLayer, 40, 25);
      if (GetPosition() >= 0x1620) Stamp(roomPanel, lightLayer, 200, 25);
      if (GetPosition() >= 0x1630) Stamp(cityPanel, lightLayer, 200, 125);
      if (GetPosition() >= 0x1700) Stamp(roomPanel, lightLayer, 40, 125);
    } else {
      Stamp(roomPanel, lightLayer, 0, 0);
      Stamp(roomPanel, lightLayer, 0, 50);
      Stamp(roomPanel, lightLayer, 240, 100);
      Stamp(roomPanel, lightLayer, 240, 150);
    }
    if (waves) {
      set_projection_viewport(0, 0, 320, 200);
      DrawWaveGrid(lightLayer, itofix(300), itofix(160) + 30 * fixsin(itofix(f) / 4), 0,
                   itofix(f) / 2);
    }
    CombineLayers(buffer, lightLayer, colourLayer, shadeLookup43);

    if (GetPosition() <= 0x1720) {
      draw_rle_sprite(buffer, DataSprite(kOverlay), 0, 0);
      DrawEmblem(emblem1, 255 * fixcos(itofix(f) / 4), kThreeQuarters + fixcos(itofix(f / 3)) / 4);
      DrawEmblem(emblem2, 255 * fixcos(itofix(f + 50) / 4),
                 kThreeQuarters + fixcos(itofix(f / 2)) / 4);
      AddPicture(buffer, emblem1, 57, 49, 64, 58);
      AddPicture(buffer, emblem2, 200, 49, 64, 58);
    } else if (GetPosition() <= 0x1800) {
      set_trans_blender(0, 0, 0, overlayFade);
      draw_trans_rle_sprite(buffer, DataSprite(kOverlay), 0, 0);
      overlayFade = std::clamp(overlayFade - 2 * VBLticks, 0, 255);
    }

    if (lightning) {
      int bolts;
      if (GetPosition() & 1) {
        // Odd rows flash the emblems and draw at most one bolt less.
        AddPicture(buffer, DataBitmap(kLightSprite), 200, 49, 58, 58);
        AddPicture(buffer, DataBitmap(kLightSprite), 57, 49, 58, 58);
        bolts = int(lightningCount / 2);
      } else {
        bolts = int(lightningCount);
      }
      for (int i = 1; i < bolts; ++i) DrawLightning(buffer, 89, 232, 81, 10);
    }
    // The skip key pauses this scene rather than skipping it.
    while (KeyDown(KEY_F1)) Rest(1);
  }
  destroy_bitmap(lightLayer);
  destroy_bitmap(colourLayer);
  destroy_bitmap(cityPanel);
  destroy_bitmap(roomPanel);
  destroy_bitmap(emblem1);
  destroy_bitmap(emblem2);
}

void DrawWaveGrid(BITMAP *dest, fixed z, fixed xrot, fixed yrot, fixed zrot) {
  struct Vertex {
    fixed height, depth;  // object-space height, camera-space z
    int x, y;             // screen
  };
  Vertex grid[kWaveSide][kWaveSide];  // [v][u]
  int f = VBLframe;
  MATRIX matrix;
  get_transformation_matrix(&matrix, itofix(1), xrot, yrot, zrot, 0, 0, z);
  for (int v = 0; v < kWaveSide; ++v) {
    for (int u = 0; u < kWaveSide; ++u) {
      Vertex &vertex = grid[v][u];
      fixed waves = fixcos(itofix(f) + 16 * v) + fixsin(itofix(3 * f + 16 * u)) +
                    fixcos(itofix(2 * f) + 20 * v) + fixcos(itofix((11 * u + f / 5) & 255));
      vertex.height = 60 * waves;
      fixed cx, cy;
      apply_matrix(&matrix, itofix(-240 + 20 * u), itofix(-240 + 20 * v), vertex.height, &cx, &cy,
                   &vertex.depth);
      // Only vertices beyond the near limit are ever drawn; nearer ones, and those behind the
      // viewer, would overflow the projection.
      if (vertex.depth > kWaveNear) {
        fixed sx, sy;
        persp_project(cx, cy, vertex.depth, &sx, &sy);
        vertex.x = fixtoi(sx);
        vertex.y = fixtoi(sy);
      }
    }
  }
  for (int v = 0; v + 1 < kWaveSide; ++v) {
    for (int u = 0; u + 1 < kWaveSide; ++u) {
      const Vertex &a = grid[v][u], &b = grid[v][u + 1], &c = grid[v + 1][u],
                   &d = grid[v + 1][u + 1];
      if (a.height <= 0 || a.depth <= kWaveNear || b.depth <= kWaveNear || c.depth <= kWaveNear ||
          d.depth <= kWaveNear) {
        continue;
      }
      // Each crest adds a quarter of its height to the light.
      drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
      color_map = &tableAdd4;
      int colour = fixtoi(a.height);
      _triangle(dest, a.x, a.y, c.x, c.y, b.x, b.y, colour);
      _triangle(dest, c.x, c.y, d.x, d.y, b.x, b.y, colour);
    }
  }
}

void DrawLightning(BITMAP *dest, int x1, int x2, int y, int n) {
  int step = (x2 - x1) / (n + 1);
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  set_trans_blender(0, 0, 0, 128);
  int y1 = y + ShowRandom() % 40 - 20;
  DrawStrand(dest, x1, y, x1 + step - 1, y1, true);
  int start = x1, end = x1 + step - 1;
  for (int i = 1; i < n; ++i) {
    start += step;
    end += step;
    int y2 = y + ShowRandom() % 40 - 20;
    DrawStrand(dest, start, y1, end, y2, false);
    y1 = y2;
  }
  DrawStrand(dest, start + step, y1, x2, y, true);
}
