// The finale: a winding tunnel whose texture is rebuilt every frame, lit from order 32 by a bump
// relief under drifting blobs and a swinging light; it strobes white and ends black.
#include <cstring>

#include "runtime.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kTexture = 22;
constexpr int kSlidingPicture = 31;
constexpr int kRelief = 33;
constexpr int kPalette = 41;

constexpr int kScrollingCopiesFrom = 0x1f20;
constexpr int kSlidingPictureFrom = 0x1f30;
constexpr int kBumpLightFrom = 0x2000;
constexpr int kStrobeAfter = 0x2230;  // odd rows white
constexpr int kBlackFrom = 0x2300;
constexpr int kLastPosition = 0x2300;

constexpr int kBlobCount = 10;

// Two copies of a picture 256 pixels apart, moving 2 pixels a tick through a 256-pixel span.
int CopyOffset(int u) {
  return u % 512 - 255;
}

// The texture, with from 31:32 two translucent copies of itself scrolling down and from 31:48
// a picture sliding across.
void BuildTexture(BITMAP *canvas, int f) {
  BITMAP *texture = DataBitmap(kTexture);
  int u = 2 * f;
  blit(texture, canvas, 0, 0, 0, 0, 256, 256);
  if (GetPosition() >= kScrollingCopiesFrom) {
    draw_trans_sprite(canvas, texture, 0, CopyOffset(u));
    draw_trans_sprite(canvas, texture, 0, CopyOffset(u + 256));
  }
  if (GetPosition() >= kSlidingPictureFrom) {
    draw_trans_rle_sprite(canvas, DataSprite(kSlidingPicture), CopyOffset(u), 0);
    draw_trans_rle_sprite(canvas, DataSprite(kSlidingPicture), CopyOffset(u + 256), 0);
  }
}

}  // namespace

void PartFinale() {
  BITMAP *canvas = create_bitmap_ex(8, 256, 256);
  BITMAP *lightLayer = create_bitmap_ex(8, 320, 200);
  clear_to_color(lightLayer, 128);
  std::memcpy(scenePalette, DataPalette(kPalette), sizeof(PALETTE));
  SetPalette(scenePalette);

  do {
    color_map = &tableAdd2;
    ShowBuffer(buffer);
    int f = VBLframe;
    BuildTexture(canvas, f);
    DrawTunnelBitmap(buffer8, lookupFlat, fixtoi(140 * fixsin(itofix(f) / 4)),
                     fixtoi(80 * fixcos(itofix(f) / 3)), int(0.8 * f), int(0.5 * f), canvas);
    if (GetPosition() >= kBumpLightFrom) {
      clear_to_color(lightLayer, 128);
      clear_to_color(finaleBump.bumpTable, 128);
      DrawBlobs(finaleBump.bumpTable, kBlobCount, f);
      DrawBump(lightLayer, 160 + fixtoi(100 * fixsin(itofix(f))), 100, &finaleBump);
      draw_trans_sprite(lightLayer, DataBitmap(kRelief), 0, 0);
    }
    if (GetPosition() >= kBlackFrom) clear_to_color(lightLayer, 0);
    if (int position = GetPosition(); position > kStrobeAfter && (position & 0xff) % 2 == 1) {
      clear_to_color(lightLayer, 255);
    }
    CombineLayers(buffer, lightLayer, buffer8, shadeLookup38);
  } while (GetPosition() <= kLastPosition);

  destroy_bitmap(canvas);
  destroy_bitmap(lightLayer);
}
