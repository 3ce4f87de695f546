// wavlor2's sequence: sets the mode, loads the datafile, builds the tables and runs the scenes.
#include "sequence.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effects.h"
#include "runtime.h"

BITMAP *buffer8 = nullptr;
COLOR_MAP tableShadow;
ColorLookup shadeLookup39;
BumpMap finaleBump;

namespace {

// Datafile objects addressed by InitDemo.
constexpr int kFinaleHeights = 33;
constexpr int kLitPicturePalette = 39;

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
  PALETTE litPicture;
  std::memcpy(litPicture, DataPalette(kLitPicturePalette), sizeof litPicture);
  CalcShadeLookup(shadeLookup39, litPicture);
  FillTableShadow();
  PrintDot();
  PrintDot();
  PrintDot();
  PrintDot();
  InitBump(&finaleBump);
  CalcBump(&finaleBump, DataBitmap(kFinaleHeights));
}

void Demo() {
  set_color_depth(16);
  const DisplayModeLayout &layout = LayoutOfDisplayMode(displayMode);
  SetGfxMode(layout.card, layout.screenWidth, layout.screenHeight);
  clear_bitmap(screen);
  // The first scene shows the buffer before drawing into it: start both black.
  buffer = create_bitmap(320, 200);
  buffer8 = create_bitmap_ex(8, 320, 200);
  clear_bitmap(buffer);
  clear_bitmap(buffer8);
  set_color_conversion(COLORCONV_NONE);
  data = LoadCheckedDatafile("wavlor2.dat");
  // A datafile whose objects are not what the scenes read would crash them.
  if (std::string problem = data ? DatafileLayoutProblem(data, Wavlor2DatafileLayout()) : "";
      !problem.empty()) {
    std::fprintf(stderr, "wavlor2.dat: %s\n", problem.c_str());
    data = nullptr;
  }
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
