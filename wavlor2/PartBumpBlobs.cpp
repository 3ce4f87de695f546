// Bump blobs: the large picture pans behind the screen, its relief lit by drifting blobs that
// multiply on the beat; a black border and three white frames near the end.
#include <cmath>

#include "scenes.h"
#include "sequence.h"

// Whether the blob count was already raised on the current beat row.
int blobBeatLatch = 0;

namespace {

// Datafile objects drawn here.
constexpr int kLargePicture = 6;
constexpr int kBlob = 13;
constexpr int kOverlay = 23;

constexpr int kLastPosition = 0xdff;
constexpr int kFirstBeat = 0xc00;
constexpr int kBeatRows = 20;

// The paths were timed with 3.14 for pi.
constexpr double kRoughPi = 3.14;

double Sine(double t, double period) {
  return std::sin(2 * kRoughPi * t / period);
}

double Cosine(double t, double period) {
  return std::cos(2 * kRoughPi * t / period);
}

// Rows 0, 20, 40 and 60 of orders 12 and 13 add two blobs, once each however
// many frames fall on the row.
void CountBeat(int &blobCount) {
  int position = GetPosition();
  if (position < kFirstBeat || position > kLastPosition) return;
  if ((position & 0xff) % kBeatRows == 0) {
    if (blobBeatLatch == 0) blobCount += 2;
    blobBeatLatch = 1;
  } else {
    blobBeatLatch = 0;
  }
}

bool IsWhiteFrame(int position) {
  return position == 0xd34 || position == 0xd38 || position == 0xd3c;
}

}  // namespace

void DrawBlobs(BITMAP *lights, int count, int f) {
  BITMAP *blob = DataBitmap(kBlob);
  for (int k = 0; k < count; ++k) {
    double t = f + 117 * k;
    int bx = int(24 * (Sine(t, 200) + Sine(t, 1400) + Sine(t, 140) + Sine(t, 400))) + 96;
    int by = int(24 * (Cosine(t, 200) + Cosine(t, 120) + Cosine(t, 100) + Cosine(t, 2800))) + 96;
    draw_trans_sprite(lights, blob, bx, by);
  }
}

void PartBumpBlobs() {
  int blobCount = 1;
  BITMAP *bumpLayer = create_bitmap_ex(8, 320, 200);
  clear_to_color(bumpLayer, 128);
  SetPalette(picturePalette);
  color_map = &tableAdd2;
  BITMAP *window = create_bitmap_ex(8, 320, 200);
  // The pan leaves columns at the left uncovered; they start black.
  clear_bitmap(window);
  // The border is drawn solid, whatever the drawing mode was.
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  while (GetPosition() <= kLastPosition) {
    int f = VBLframe;
    int px = int(std::cos(2 * kRoughPi * f / 1300) * 190 * std::cos(2 * kRoughPi * f / 500) + 320);
    int py = int(std::sin(2 * 3.14987 * f / 1500) * 72 * std::cos(2 * kRoughPi * f / 700) + 200);
    CountBeat(blobCount);
    DrawBlobs(pictureBump.bumpTable, blobCount, f);
    blit(DataBitmap(kLargePicture), window, px - 192, py - 100, 0, 0, 320, 200);
    DrawBumpScroll(bumpLayer, 160, 100, &pictureBump, px - 160, py - 100);
    CombineLayers(buffer, bumpLayer, window, shadeLookup37);
    draw_rle_sprite(buffer, DataSprite(kOverlay), 0, 0);
    // A white frame shows only if a frame lands on its row.
    if (IsWhiteFrame(GetPosition())) clear_to_color(buffer, 0xffff);
    rect(buffer, 0, 0, 319, 199, 0);
    rect(buffer, 1, 1, 318, 198, 0);
    ShowBuffer(buffer);
    // The next frame's blobs start from an even light.
    clear_to_color(pictureBump.bumpTable, 128);
    if (KeyDown(KEY_ESC)) break;
  }
  destroy_bitmap(bumpLayer);
  destroy_bitmap(window);
}
