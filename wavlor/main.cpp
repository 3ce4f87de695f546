// wavlor's main: console text, Allegro and sound set-up, loading, the show and the closing screen.
#include <cstdio>
#include <cstdlib>

#include "effects.h"
#include "runtime.h"
#include "z3d.h"
#include "sequence.h"

namespace {

void PrintClosingScreen() {
  static const char *const kLogo[] = {
      "  __      __              __              ",
      " /  \\    /  \\_____ ___  _|  |   ___________ ",
      " \\   \\/\\/   /\\__  \\\\  \\/ /  |  /  _ \\_  __ \\",
      "  \\        /  / __ \\\\   /|  |_(  <_> )  | \\/",
      "   \\__/\\  /  (____  /\\_/ |____/\\____/|__|   ",
      "        \\/        \\/                          ",
      "                                              ",
      "      a real-time show in 320x200x256        ",
      "                                              ",
  };
  for (const char *line : kLogo) std::puts(line);
  std::printf("\nWavlor [%s %s]\n\n", __DATE__, __TIME__);
  std::puts("  Code, pictures and music: the Wavlor crew");
  std::puts("  Built on Allegro 4 and libopenmpt");
  std::puts("  Record it, read the code, make your own show");
  std::puts("  Thanks for watching!");
}

}  // namespace

int main(int argc, char *argv[]) {
  SelectProgram(Program::wavlor);
  Z3DSelectVariant(Z3DVariant::wavlor);
  EffectsSelectVariant(EffectsVariant::wavlor);
  std::puts("  Wavlor - a demo in 256 colours");
  std::puts("  FINAL Version");
  std::puts("  ( Run with any parameter to run sound setup )");
  StartAllegro();
  std::printf("  Loading ");
  PrintDot();
  // Any argument, even an empty one, asks for full screen.
  if (argc > 1) mode = GFX_AUTODETECT_FULLSCREEN;
  StartTimerAndKeyboard();
  // Failures below end the "  Loading" line first, so each message stands on a line of its own.
  if (StartSound() < 0) {
    std::printf("\nError initializing sound card\n");
    return 1;
  }
  if (install_mod(20) < 0) {
    std::printf("\nError setting digi voices\n");
    return 1;
  }
  std::string datafilePath = FileBesideProgram(argv[0], "wavlor.dat");
  std::fflush(stdout);
  PrintDot();
  // A damaged datafile, or one whose objects are not what the scenes read, would crash them.
  std::string problem;
  data = LoadShowDatafile(datafilePath.c_str(), WavlorDatafileLayout(), &problem);
  if (!data) {
    // The reason stands on a line of its own, below the loading dots.
    std::printf("\n");
    std::fflush(stdout);
    std::fprintf(stderr, "wavlor.dat: %s\n", problem.c_str());
    allegro_exit();
    std::puts("  Error loading wavlor.dat!\n");
    std::exit(1);
  }
  PrintDot();
  std::fflush(stdout);
  // A song that never plays past the show's last position would keep its scenes waiting.
  module = LoadShowModule("wavlor.xm", kShowLastPosition, &problem);
  if (!module) {
    std::printf("\n");
    std::fflush(stdout);
    std::fprintf(stderr, "wavlor.xm: %s\n", problem.c_str());
    std::printf("Error reading wavlor.xm\n");
    return 1;
  }
  if (std::string problem = StartPositionProblem(module, kShowLastPosition); !problem.empty()) {
    std::printf("\n");
    FailStartUp(kExitBadEnvironment, "%s", problem.c_str());
  }
  PrintDot();
  InitDemo();
  play_mod(module, TRUE);
  set_mod_volume(128);
  InstallInt(TimerHandler, 1000);
  Demo();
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
