// A whole show played headless in this process, as its main plays it.
#include "whole_show.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "effects.h"
#include "headless.h"
#include "runtime.h"
#include "z3d.h"

void InitDemo();
void Demo();
void PartEndScroll();

namespace {

constexpr bool kFirst = std::string_view(SHOW_PROGRAM) == "wavlor";

}  // namespace

std::vector<ReportedScene> PlayWholeShow(const std::string &assetDir,
                                         std::function<void(int tick)> sink,
                                         const std::string &start) {
  // The headless report names each scene as it begins; it is read back at the end.
  const std::string report =
      (std::filesystem::temp_directory_path() /
       (std::string(SHOW_PROGRAM) + "-" + std::to_string(getpid()) + ".report"))
          .string();
  setenv("WAVLOR_HEADLESS", "1", 1);
  setenv("WAVLOR_REPORT", report.c_str(), 1);
  for (const char *name : {"WAVLOR_KEYS", "WAVLOR_FPS", "WAVLOR_START", "WAVLOR_RECORD"}) {
    unsetenv(name);
  }
  if (!start.empty()) setenv("WAVLOR_START", start.c_str(), 1);
  if (chdir(assetDir.c_str()) != 0) return {};
  SelectProgram(kFirst ? Program::wavlor : Program::wavlor2);
  Z3DSelectVariant(kFirst ? Z3DVariant::wavlor : Z3DVariant::wavlor2);
  EffectsSelectVariant(kFirst ? EffectsVariant::wavlor : EffectsVariant::wavlor2);
  StartAllegro();
  StartTimerAndKeyboard();
  if (StartSound() < 0 || install_mod(20) < 0) return {};
  // wavlor loads its datafile before its start-up; wavlor2's Demo loads its own.
  if (kFirst) {
    std::string problem;
    data = LoadCheckedDatafile("wavlor.dat", {}, &problem);
    if (!data) return {};
  }
  module = load_mod(kFirst ? "wavlor.xm" : "wavlor2.xm");
  if (!module) return {};
  SetFrameSink(std::move(sink));
  if (kFirst) InitDemo();
  play_mod(module, TRUE);
  set_mod_volume(128);
  InstallInt(TimerHandler, 1000);
  Demo();
  // The closing scroller, as wavlor2's main runs it after the show (only wavlor2 defines it).
  if constexpr (!kFirst) {
    set_color_depth(8);
    SetGfxMode(GFX_AUTODETECT_WINDOWED, 640, 480);
    BeginScene("PartEndScroll", 0x24ff);
    PartEndScroll();
  }
  SetFrameSink(nullptr);
  stop_mod();
  // The report's last lines reach the file once it is flushed.
  std::fflush(nullptr);
  std::vector<ReportedScene> scenes = ScenesOfReport(report);
  std::filesystem::remove(report);
  return scenes;
}
