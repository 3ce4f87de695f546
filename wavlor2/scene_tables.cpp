// The later scenes' start-up: shade and sum lookups, tunnel tables, the glow, colour maps, the
// relief of the large picture and the five meshes.
#include <cmath>
#include <cstring>

#include "sequence.h"

ColorLookup shadeLookup42, shadeLookup38, shadeLookup43, shadeLookup41, shadeLookup37;
ColorLookup addLookup41;
WideTunnelTable lookupDeep2, lookupFlat;
BITMAP *glowBitmap = nullptr;
COLOR_MAP tableAdd1, tableAdd2, tableAdd4, tableAdd8;
PALETTE picturePalette;
BumpMap pictureBump;
Z3DObject trois, cityObject, salleObject, brastelObject, autreObject;

namespace {

// Datafile objects addressed here.
constexpr int kLargePicture = 6;
constexpr int kTunnelTexture = 22;
constexpr int kPicturePalette = 37;
constexpr int kPanelsPalette = 38;
constexpr int kScenePalette = 41;
constexpr int kGridPalette = 42;
constexpr int kLandscapePalette = 43;

void CopyPalette(RGB *dest, int index) {
  std::memcpy(dest, DataPalette(index), sizeof(PALETTE));
}

// 255 at the centre of the 640x400 bitmap, falling linearly to 127 at radius 75.
void DrawGlow(BITMAP *glow) {
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      int d = int(std::sqrt(double((x - 320) * (x - 320) + (y - 200) * (y - 200))));
      int v = d * 256 / 150;
      if (v > 128) v = 128;
      glow->line[y][x] = uint8_t(255 - v);
    }
  }
}

// [s][d] = min(255, d + s / divisor): s is the colour drawn, d the one underneath.
void FillAddMap(COLOR_MAP &map, int divisor) {
  for (int s = 0; s < 256; ++s) {
    for (int d = 0; d < 256; ++d) {
      int sum = d + s / divisor;
      map.data[s][d] = uint8_t(sum > 255 ? 255 : sum);
    }
  }
}

}  // namespace

void InitSceneTables() {
  CopyPalette(scenePalette, kGridPalette);
  CalcShadeLookup(shadeLookup42, scenePalette);
  CopyPalette(scenePalette, kPanelsPalette);
  CalcShadeLookup(shadeLookup38, scenePalette);
  CopyPalette(scenePalette, kLandscapePalette);
  CalcShadeLookup(shadeLookup43, scenePalette);
  PALETTE high;
  CopyPalette(high, kScenePalette);
  CopyPalette(scenePalette, kGridPalette);
  CalcAddLookup(addLookup41, scenePalette, high);
  // The object grid sets this palette as it starts.
  CopyPalette(scenePalette, kScenePalette);
  CalcShadeLookup(shadeLookup41, scenePalette);
  SetTunnelMap(DataBitmap(kTunnelTexture));
  CalcTunnelLookup(lookupDeep2, 0, 1);
  CalcTunnelLookup(lookupFlat, 1, 0);
  Z3DInitObject(&trois);
  Z3DLoadObjectASC("wavlor2.dat#ASCtrois", &trois);
  glowBitmap = create_bitmap_ex(8, 640, 400);
  DrawGlow(glowBitmap);
  FillAddMap(tableAdd1, 1);
  FillAddMap(tableAdd2, 2);
  FillAddMap(tableAdd4, 4);
  FillAddMap(tableAdd8, 8);
}

void InitSceneObjects() {
  BITMAP *heights = create_bitmap_ex(8, 640, 480);
  // From here on bitmaps created without a depth (the frame-rate overlay) are 8-bit.
  set_color_depth(8);
  CopyPalette(picturePalette, kPicturePalette);
  // The relief of the large picture is the blue of its colours.
  BITMAP *picture = DataBitmap(kLargePicture);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x)
      heights->line[y][x] = uint8_t(4 * picturePalette[picture->line[y][x]].b);
  }
  InitBump(&pictureBump);
  CalcBump(&pictureBump, heights);
  clear_to_color(pictureBump.bumpTable, 128);
  CalcShadeLookup(shadeLookup37, picturePalette);
  destroy_bitmap(heights);
  for (Z3DObject *object : {&salleObject, &cityObject, &brastelObject, &autreObject}) {
    Z3DInitObject(object);
  }
  Z3DLoadObjectASC("wavlor2.dat#ASCcity", &cityObject);
  Z3DLoadObjectASC("wavlor2.dat#ASCsalle", &salleObject);
  Z3DLoadObjectASC("wavlor2.dat#ASCbrastel", &brastelObject);
  Z3DLoadObjectASC("wavlor2.dat#ASCautre", &autreObject);
}
