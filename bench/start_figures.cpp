// The start figures: how soon a live show started at each scene shows it. Each built show is
// started on a virtual desktop (Xvfb) at each scene's music position, without sound, and the
// screen is looked at as often as it can be read: the time from the program's start to its
// window, and to the first picture with a tenth of the window lit, for each scene of both shows.
//   start_figures [--runs N]     from the folder of the built programs (build/bin)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scene_starts.h"
#include "virtual_desktop.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGiveUpSeconds = 20;

struct StartTimes {
  double window = -1, lit = -1;  // seconds from the program's start; -1 when not seen
};

pid_t StartShow(const std::string &program, const std::string &display, const char *start) {
  std::vector<std::string> settings{"DISPLAY=" + display, "WAVLOR_SILENT=1",
                                    std::string("WAVLOR_START=") + start};
  for (char **entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) && std::strncmp(*entry, "WAVLOR_", 7)) {
      settings.push_back(*entry);
    }
  }
  std::vector<char *> envp;
  for (std::string &setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  std::string path = "./" + program;
  char *argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &quiet, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&quiet);
  return pid;
}

// A tenth of the window's pixels (every fourth across and down) not black.
bool Lit(const VirtualDesktop::Picture &picture, const VirtualDesktop::Window &window) {
  int lit = 0, looked = 0;
  for (int y = std::max(window.y, 0); y < std::min(window.y + window.height, picture.height);
       y += 4) {
    for (int x = std::max(window.x, 0); x < std::min(window.x + window.width, picture.width);
         x += 4) {
      ++looked;
      lit += picture.at(x, y) != 0;
    }
  }
  return looked > 0 && lit * 10 >= looked;
}

StartTimes TimeStart(VirtualDesktop &desktop, const SceneStart &scene) {
  StartTimes times;
  Clock::time_point began = Clock::now();
  pid_t pid = StartShow(scene.program, desktop.name(), scene.start);
  if (pid < 0) return times;
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
  while (seconds() < kGiveUpSeconds) {
    std::vector<VirtualDesktop::Window> shown = desktop.shownWindows();
    if (shown.empty()) continue;
    if (times.window < 0) times.window = seconds();
    double looked = seconds();
    if (Lit(desktop.screenshot(), shown.back())) {
      // The picture was there when the look began.
      times.lit = looked;
      break;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return times;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char *argv[]) {
  int runs = 3;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) {
    runs = std::max(1, std::atoi(argv[2]));
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: start_figures [--runs N]  (from the folder of the programs)\n");
    return 2;
  }
  VirtualDesktop desktop(1024, 768);
  if (desktop.name().empty()) {
    std::fprintf(stderr, "start_figures: Xvfb did not start\n");
    return 1;
  }
  std::printf("| show | scene | start | window (s) | first lit picture (s), median of %d |\n",
              runs);
  std::printf("|---|---|---|---|---|\n");
  double worst = 0;
  for (const SceneStart &scene : kSceneStarts) {
    std::vector<double> windows, lits;
    for (int run = 0; run < runs; ++run) {
      StartTimes times = TimeStart(desktop, scene);
      windows.push_back(times.window);
      lits.push_back(times.lit);
    }
    double lit = Median(lits);
    worst = std::max(worst, lit);
    std::printf("| %s | %s | %s | %.3f | %.3f |\n", scene.program, scene.scene, scene.start,
                Median(windows), lit);
  }
  std::printf("slowest first picture: %.3f s (target: at most 0.5 s)\n", worst);
}
