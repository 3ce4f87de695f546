// A live run of the runtime with a test card instead of a scene, for the desktop tests. It sets an
// 8-bit 320x200 mode (full screen when given "full"; 16-bit when given "16", the card then drawn
// in colours written as 5-6-5 numbers, as wavlor2 writes some), draws once a checkerboard of red
// and white pixels with a green one at the top-left corner, and paces frames at the retrace as a
// show does while a tiny module plays. Given "word=W", it presents as wavlor2 does with its
// word W: a 16-bit mode of the word's size, the card drawn into the 320x200 buffer and shown each
// frame by ShowBuffer. After the seconds asked for it prints how its clocks went:
//   seconds S frames F ticks T rows R longest_frame_ms G
//   display_probe [SECONDS [full] [16] [word=W]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "runtime.h"
#include "tiny_module.h"

namespace {

// Palette indices, and 5-6-5 colours: red in the high bits.
constexpr int kRed = 1, kWhite = 2, kGreen = 3;
constexpr int kRed565 = 31 << 11, kWhite565 = 0xffff, kGreen565 = 63 << 5;

void DrawCard(BITMAP *target, int red, int white, int green) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) putpixel(target, x, y, (x + y) % 2 ? white : red);
  }
  putpixel(target, 0, 0, green);
}

}  // namespace

int main(int argc, char *argv[]) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 5;
  bool fullScreen = false, hicolor = false, word = false;
  for (int i = 2; i < argc; ++i) {
    fullScreen = fullScreen || std::strcmp(argv[i], "full") == 0;
    hicolor = hicolor || std::strcmp(argv[i], "16") == 0;
    if (std::strncmp(argv[i], "word=", 5) == 0) {
      const char *words[] = {argv[0], argv[i] + 5};
      displayMode = DisplayModeFromArgs(2, words);
      word = hicolor = true;
    }
  }
  SelectProgram(Program::wavlor);
  StartAllegro();
  StartTimerAndKeyboard();
  if (StartSound() < 0 || install_mod(4) < 0) return 1;
  // 0.12 s a row, 16 rows an order: the position never wraps within a minute.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("display-probe-" + std::to_string(getpid()) + ".xm"))
                         .string();
  JGMOD *song = load_mod(WriteTinyModule(path, 40, 16).c_str());
  std::filesystem::remove(path);
  if (!song) return 1;

  set_color_depth(hicolor ? 16 : 8);
  if (word) {
    const DisplayModeLayout &layout = LayoutOfDisplayMode(displayMode);
    SetGfxMode(layout.card, layout.screenWidth, layout.screenHeight);
    clear_bitmap(screen);
    buffer = create_bitmap(320, 200);
    DrawCard(buffer, kRed565, kWhite565, kGreen565);
  } else if (hicolor) {
    SetGfxMode(fullScreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED, 320, 200);
    DrawCard(screen, kRed565, kWhite565, kGreen565);
  } else {
    SetGfxMode(fullScreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED, 320, 200);
    PALETTE palette = {};
    palette[kRed] = {63, 0, 0, 0};
    palette[kWhite] = {63, 63, 63, 0};
    palette[kGreen] = {0, 63, 0, 0};
    SetPalette(palette);
    DrawCard(screen, kRed, kWhite, kGreen);
  }

  using Clock = std::chrono::steady_clock;
  play_mod(song, TRUE);
  Clock::time_point began = Clock::now(), last = began;
  int firstTick = RetraceCount();
  int frames = 0;
  double longest = 0;
  while (std::chrono::duration<double>(Clock::now() - began).count() < seconds) {
    if (word) {
      ShowBuffer(buffer);
    } else {
      WaitVBL();
    }
    WaitRetrace();
    Clock::time_point now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    ++frames;
  }
  int position = MusicPosition();
  int ticks = RetraceCount() - firstTick;
  double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  stop_mod();
  destroy_mod(song);
  SetGfxMode(GFX_TEXT, 0, 0);
  std::printf("seconds %.3f frames %d ticks %d rows %d longest_frame_ms %.0f\n", elapsed, frames,
              ticks, (position >> 8) * 16 + (position & 0xff), longest);
  return 0;
}
