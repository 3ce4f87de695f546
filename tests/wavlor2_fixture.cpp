// wavlor2's scenes headless on the generated assets: the show started once for the whole test
// program, and a fixture that sets one of the presentations with both work bitmaps.
#include "wavlor2_fixture.h"

#include <cstring>

PALETTE paletteAfterStartUp;

namespace {

class Wavlor2Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    StartShow(Program::wavlor2, "wavlor2.dat", "wavlor2.xm");
    InitDemo();
    std::memcpy(paletteAfterStartUp, scenePalette, sizeof(PALETTE));
  }
};

::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new Wavlor2Environment);

}  // namespace

void Wavlor2Scenes::TearDown() {
  displayMode = 0;
  if (buffer8) destroy_bitmap(buffer8);
  buffer8 = nullptr;
  ShowTest::TearDown();
}

void Wavlor2Scenes::UseDisplay(int mode) {
  displayMode = mode;
  set_color_depth(16);
  const DisplayModeLayout &layout = LayoutOfDisplayMode(mode);
  SetGfxMode(layout.card, layout.screenWidth, layout.screenHeight);
  // The scenes' own bitmaps come out 8-bit, as after InitSceneObjects.
  set_color_depth(8);
  if (!buffer) buffer = create_bitmap_ex(16, 320, 200);
  if (!buffer8) buffer8 = create_bitmap_ex(8, 320, 200);
  clear_bitmap(buffer);
  clear_bitmap(buffer8);
}

void Wavlor2Scenes::UseClosingMode() {
  set_color_depth(8);
  SetGfxMode(GFX_AUTODETECT_WINDOWED, 640, 480);
}

Rgb565 ChannelsOf(int pixel) {
  return {(pixel >> 11) & 31, (pixel >> 5) & 63, pixel & 31};
}
