// A show played headless from a music position, for the live tests that compare a live window's
// colours with the headless frames': writes every colour its screen shows, from its start (or,
// with --start-scene, from the moment the scene that plays the position begins) until some
// seconds into that scene, into a file, one 5-6-5 colour (red in the
// high bits, whatever the screen's depth) in hexadecimal a line. Built once per show, linking it.
//   headless_colours_SHOW POSITION SECONDS FILE [--start-scene]
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "headless.h"
#include "runtime.h"
#include "whole_show.h"

namespace {

std::vector<bool> seen(1 << 16);

// A colour shown, 8 bits a component, as 5-6-5.
int Colour565(int red, int green, int blue) {
  return (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
}

void NoteScreen() {
  if (!screen) return;
  int depth = bitmap_color_depth(screen);
  // An 8-bit screen shows through the palette of the moment.
  int paletteColours[PAL_SIZE];
  const RGB *palette = ShownPalette();
  for (int i = 0; i < PAL_SIZE; ++i) {
    paletteColours[i] = Colour565(_rgb_scale_6[palette[i].r], _rgb_scale_6[palette[i].g],
                                  _rgb_scale_6[palette[i].b]);
  }
  for (int y = 0; y < screen->h; ++y) {
    for (int x = 0; x < screen->w; ++x) {
      int pixel = getpixel(screen, x, y);
      seen[depth == 8 ? paletteColours[pixel]
                      : Colour565(getr_depth(depth, pixel), getg_depth(depth, pixel),
                                  getb_depth(depth, pixel))] = true;
    }
  }
}

void WriteColours(const char *path) {
  FILE *file = std::fopen(path, "w");
  if (!file) std::_Exit(2);
  for (int colour = 0; colour < int(seen.size()); ++colour) {
    if (seen[colour]) std::fprintf(file, "%04x\n", colour);
  }
  std::_Exit(std::fclose(file) == 0 ? 0 : 2);
}

}  // namespace

int main(int argc, char *argv[]) {
  bool startSceneOnly = argc == 5 && std::string(argv[4]) == "--start-scene";
  if (argc != 4 && !startSceneOnly) {
    std::fprintf(stderr, "usage: %s POSITION SECONDS FILE [--start-scene]\n", argv[0]);
    return 2;
  }
  const int ticksWanted = int(std::atof(argv[2]) * 70);
  const char *path = argv[3];
  int sceneTicks = 0;
  PlayWholeShow(
      ASSET_DIR,
      [&](int) {
        if (PassingScenes()) {
          // The scenes passed on the way are never shown: looked at unless asked not to.
          if (!startSceneOnly) NoteScreen();
          return;
        }
        NoteScreen();
        if (++sceneTicks >= ticksWanted) WriteColours(path);
      },
      argv[1]);
  // The show ended first.
  WriteColours(path);
}
