// wavlor2's main: console text, Allegro and sound set-up, the music, the show and the closing
// screen.
#include <cstdio>

#include "effects.h"
#include "runtime.h"
#include "z3d.h"
#include "scenes.h"
#include "sequence.h"

namespace {

// The closing scroller holds the music on order 36: a show started anywhere in it plays the
// scroller.
constexpr int kEndScrollLastPosition = 0x24ff;

void PrintClosingScreen() {
  std::printf("\n                       Wavlor 2 - a hicolor demo [FINAL]\n\n");
  static const char *const kLogo[] = {
      "  __      __              __              ________  ",
      " /  \\    /  \\_____ ___  _|  |   ___________ \\_____  \\ ",
      " \\   \\/\\/   /\\__  \\\\  \\/ /  |  /  _ \\_  __ \\ /  ____/ ",
      "  \\        /  / __ \\\\   /|  |_(  <_> )  | \\//       \\ ",
      "   \\__/\\  /  (____  /\\_/ |____/\\____/|__|   \\_______ \\",
      "        \\/        \\/                                \\/",
      "",
      "           320x200 in 65536 colours",
  };
  for (const char *line : kLogo) std::puts(line);
  std::puts("  Made by                          Made with");
  std::puts("  Code .......... the Wavlor crew  Music ...... libopenmpt");
  std::puts("  Pictures ...... the Wavlor crew  Graphics ... Allegro 4");
  std::puts("  Music ......... the Wavlor crew  Compiler ... GCC");
  std::puts("  Thanks ........ every viewer     and everyone who wrote a tracker");
  std::puts("\n  3D artists: we would love to show your meshes in the next one. Get in touch!");
  std::puts("\n  Find the code where you found this program.");
}

}  // namespace

int main(int argc, char *argv[]) {
  SelectProgram(Program::wavlor2);
  Z3DSelectVariant(Z3DVariant::wavlor2);
  EffectsSelectVariant(EffectsVariant::wavlor2);
  StartAllegro();
  std::printf("  Wavlor 2 - a hicolor demo\n  FINAL Version\n");
  std::printf("  ( Run with any parameter to run sound setup )\n");
  std::puts("  Loading.");
  if (argc > 1) displayMode = DisplayModeFromArgs(argc, argv);
  StartTimerAndKeyboard();
  if (StartSound() < 0) {
    std::printf("Error initializing sound card\n");
    return 1;
  }
  if (install_mod(20) < 0) {
    std::printf("Error setting digi voices\n");
    return 1;
  }
  // A song that never plays past the show's last position would keep its scenes waiting.
  std::string problem;
  module = LoadShowModule("wavlor2.xm", kShowLastPosition, &problem);
  if (!module) {
    std::fflush(stdout);
    std::fprintf(stderr, "wavlor2.xm: %s\n", problem.c_str());
    std::printf("Error reading wavlor2.xm\n");
    return 1;
  }
  if (std::string problem = StartPositionProblem(module, kEndScrollLastPosition);
      !problem.empty()) {
    FailStartUp(kExitBadEnvironment, "%s", problem.c_str());
  }
  play_mod(module, TRUE);
  set_mod_volume(128);
  InstallInt(TimerHandler, 1000);
  Demo();
  // The closing scene runs in an 8-bit 640x480 mode, windowed or full screen
  // as the show was, with the music still playing under its fades.
  set_color_depth(8);
  SetGfxMode(displayMode <= 1 ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN, 640, 480);
  // The closing scene holds the music on order 36 and is timed by frames.
  BeginScene("PartEndScroll", kEndScrollLastPosition);
  PartEndScroll();
  stop_mod();
  destroy_mod(module);
  unload_datafile(data);
  SetGfxMode(GFX_TEXT, 640, 480);
  // The loading dots end without a line break: end their line so the closing screen starts on its
  // own.
  std::putchar('\n');
  PrintClosingScreen();
  return 0;
}
