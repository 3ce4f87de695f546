// wavlor2's sequence: sets the mode, loads the datafile, builds the tables and runs the scenes.
#include "sequence.h"

#include <cstdio>
#include <cstdlib>

#include "runtime.h"

BITMAP *buffer8 = nullptr;
COLOR_MAP tableShadow;

namespace {

// The lights scene's shadow masks darken what lies under them by a third of the mask.
void FillTableShadow() {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      int value = b - a / 3;
      tableShadow.data[a][b] = static_cast<unsigned char>(value < 0 ? 0 : value);
    }
  }
}

}  // namespace

void InitDemo() {
  std::puts("  Wavlor 2 is being processed.");
  std::printf("  ....\r  ");
  FillTableShadow();
  PrintDot();
  PrintDot();
  PrintDot();
  PrintDot();
}

void Demo() {
  set_color_depth(16);
  const DisplayModeLayout &layout = LayoutOfDisplayMode(displayMode);
  SetGfxMode(layout.card, layout.screenWidth, layout.screenHeight);
  clear_bitmap(screen);
  buffer = create_bitmap(320, 200);
  buffer8 = create_bitmap_ex(8, 320, 200);
  set_color_conversion(COLORCONV_NONE);
  data = LoadCheckedDatafile("wavlor2.dat");
  if (!data) {
    allegro_exit();
    std::printf("  Error loading wavlor2.dat!\n\n");
    std::exit(201);
  }
  InitDemo();
  destroy_bitmap(buffer);
  destroy_bitmap(buffer8);
  buffer = buffer8 = nullptr;
}
