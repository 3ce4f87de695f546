// The show benchmark: plays each whole show headless, without video, and reports where the time
// goes scene by scene, how long start-up takes, the speed against real time and the memory used;
// it also plays the WebAssembly build of each show under node and compares the two.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct ShowTargets {
  const char *program;
  double startupMs;  // start-up to the first scene, at most
};
const ShowTargets kShows[] = {{"wavlor", 60.0}, {"wavlor2", 60.0}};

constexpr double kRetraceRate = 70.0;
constexpr double kSpeedWithoutReport = 200.0;  // times real time, at least
constexpr double kSpeedWithReport = 60.0;
constexpr double kMeanFrameMs = 0.14;  // at most
constexpr double kSceneMedianMs = 0.5;
constexpr double kSceneWorstMs = 1.0;
constexpr double kPeakMemoryMb = 32.0;
constexpr double kWebToNativeCpu = 1.5;  // the whole process under node against native, at most

struct Scene {
  std::string name;
  std::vector<double> frameMs;  // CPU time of each frame
  std::vector<double> wallMs;   // wall-clock time of each frame
  // A scene that draws its frames between retrace waits, without the frame call, is timed by them.
  std::vector<double> retraceMs, retraceWallMs;
  double setUpMs = 0;  // CPU time from the scene's start to its first frame
};

struct ShowRun {
  bool ok = false;
  std::string failure;
  std::vector<Scene> scenes;
  double startupWallMs = 0, startupCpuMs = 0;  // from the start of the process to the first scene
  double showWallMs = 0, showCpuMs = 0;        // from the first scene to the end of the process
  int showTicks = 0;
  double peakMemoryMb = 0;
  // The whole process as the system counts it: under node that includes its start-up and the
  // threads that compile the WebAssembly, which the frame times do not see.
  double processCpuMs = 0, processWallMs = 0;
};

// How a show is started: the folder it reads its files from and the command line.
struct ShowCommand {
  std::string dir;
  std::vector<std::string> argv;
};

ShowCommand NativeCommand(const std::string &binDir, const std::string &program) {
  return {binDir, {binDir + "/" + program}};
}
ShowCommand WebCommand(const std::string &node, const std::string &webDir,
                       const std::string &program) {
  return {webDir, {node, program + ".js"}};
}

std::string Describe(const ShowCommand &command) {
  std::string text;
  for (const std::string &word : command.argv) text += (text.empty() ? "" : " ") + word;
  return text;
}

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The headless settings of this run and nothing inherited that could steer the show.
std::vector<std::string> ShowEnvironment(const std::string &timesPath, const std::string &report) {
  std::vector<std::string> environment;
  for (char **entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "WAVLOR_", 7) != 0) environment.push_back(*entry);
  }
  environment.push_back("WAVLOR_HEADLESS=1");
  environment.push_back("WAVLOR_TIMES=" + timesPath);
  if (!report.empty()) environment.push_back("WAVLOR_REPORT=" + report);
  return environment;
}

struct Event {
  enum Kind { frame, retrace, scene, end } kind;
  std::string name;
  long long wallNs, cpuNs;
  int tick;
};

bool ReadEvents(const std::string &path, std::vector<Event> *events) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Event event{Event::frame, "", 0, 0, 0};
    std::string first;
    fields >> first;
    if (first == "scene") {
      event.kind = Event::scene;
      fields >> event.name;
    } else if (first == "retrace") {
      event.kind = Event::retrace;
    } else if (first == "end") {
      event.kind = Event::end;
    } else {
      fields.clear();
      fields.str(line);
    }
    if (!(fields >> event.wallNs >> event.cpuNs >> event.tick)) return false;
    events->push_back(event);
  }
  return !events->empty() && events->back().kind == Event::end;
}

// Frames are the spans from one frame line to the next line of any kind, so that fades and waits
// paced by retraces after a scene's last frame are not taken for drawing; a scene's set-up is the
// span from its own line to its first frame. A scene without frame lines has its frames from one
// retrace wait to the next line. The span that ends at the end line is the close-down (the
// last scene's leftovers freed, the music and the library shut), not a frame.
void SplitIntoScenes(const std::vector<Event> &events, long long spawnNs, ShowRun *run) {
  const Event *firstScene = nullptr;
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    const Event &event = events[i], &next = events[i + 1];
    double cpuMs = (next.cpuNs - event.cpuNs) / 1e6, wallMs = (next.wallNs - event.wallNs) / 1e6;
    if (event.kind == Event::scene) {
      if (!firstScene) firstScene = &event;
      Scene scene;
      scene.name = event.name;
      if (next.kind == Event::frame) scene.setUpMs = cpuMs;
      run->scenes.push_back(scene);
    } else if (next.kind == Event::end) {
      continue;
    } else if (event.kind == Event::frame && !run->scenes.empty()) {
      run->scenes.back().frameMs.push_back(cpuMs);
      run->scenes.back().wallMs.push_back(wallMs);
    } else if (event.kind == Event::retrace && !run->scenes.empty()) {
      run->scenes.back().retraceMs.push_back(cpuMs);
      run->scenes.back().retraceWallMs.push_back(wallMs);
    }
  }
  for (Scene &scene : run->scenes) {
    if (scene.frameMs.empty()) {
      scene.frameMs.swap(scene.retraceMs);
      scene.wallMs.swap(scene.retraceWallMs);
    }
  }
  const Event &end = events.back();
  if (!firstScene) firstScene = &end;
  run->startupWallMs = (firstScene->wallNs - spawnNs) / 1e6;
  run->startupCpuMs = firstScene->cpuNs / 1e6;
  run->showWallMs = (end.wallNs - firstScene->wallNs) / 1e6;
  run->showCpuMs = (end.cpuNs - firstScene->cpuNs) / 1e6;
  run->showTicks = end.tick - firstScene->tick;
}

ShowRun RunShow(const ShowCommand &command, const std::string &program, const std::string &scratch,
                bool withReport) {
  ShowRun run;
  std::string timesPath = scratch + "/" + program + ".times";
  std::string reportPath = withReport ? scratch + "/" + program + ".report" : "";
  std::vector<std::string> environment = ShowEnvironment(timesPath, reportPath);
  std::vector<char *> envp;
  for (std::string &entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = command.argv;
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string what = Describe(command);

  long long spawnNs = MonotonicNs();
  pid_t child = fork();
  if (child == 0) {
    // The shows read their files from the working directory; their console text is not wanted.
    int quiet = open("/dev/null", O_WRONLY);
    if (chdir(command.dir.c_str()) != 0 || quiet < 0) _exit(127);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (child < 0) {
    run.failure = "cannot start " + what;
    return run;
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.processWallMs = (MonotonicNs() - spawnNs) / 1e6;
  auto ms = [](const timeval &time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
  run.processCpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.peakMemoryMb = usage.ru_maxrss / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failure = what + " (in " + command.dir + ") did not end with status 0";
    return run;
  }
  std::vector<Event> events;
  if (!ReadEvents(timesPath, &events)) {
    run.failure = what + " wrote no complete frame times (WAVLOR_TIMES)";
    return run;
  }
  SplitIntoScenes(events, spawnNs, &run);
  std::remove(timesPath.c_str());
  if (withReport) std::remove(reportPath.c_str());
  run.ok = true;
  return run;
}

double Mean(const std::vector<double> &values) {
  double sum = 0;
  for (double value : values) sum += value;
  return values.empty() ? 0 : sum / values.size();
}
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
double Max(const std::vector<double> &values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}
// The nearest-rank percentile: a time that this fraction of the frames do not exceed.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t rank = size_t(std::ceil(fraction * values.size()));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}
double P95(const std::vector<double> &values) {
  return Percentile(values, 0.95);
}

double Speed(int ticks, double ms) {
  return ms > 0 ? ticks / kRetraceRate / (ms / 1e3) : 0;
}

// Whether every run met the same scenes with the same numbers of frames, as a headless show
// does: then frame i of a scene is the same drawing in every run.
bool SameFramesInEveryRun(const std::vector<ShowRun> &runs) {
  for (const ShowRun &run : runs) {
    if (run.scenes.size() != runs[0].scenes.size()) return false;
    for (size_t k = 0; k < run.scenes.size(); ++k) {
      const Scene &scene = run.scenes[k], &first = runs[0].scenes[k];
      if (scene.name != first.name || scene.frameMs.size() != first.frameMs.size()) return false;
    }
  }
  return true;
}

// Other work on the machine only ever adds time. Each frame is taken at its best over the
// runs (and each whole-show figure at its best run), so that what is left is the show's own
// cost; runs that do not line up frame by frame are pooled instead.
std::vector<Scene> BestFrames(const std::vector<ShowRun> &runs, bool aligned) {
  std::vector<Scene> scenes = runs[0].scenes;
  for (size_t r = 1; r < runs.size(); ++r) {
    for (const Scene &scene : runs[r].scenes) {
      auto same = std::find_if(scenes.begin(), scenes.end(),
                               [&](const Scene &known) { return known.name == scene.name; });
      if (same == scenes.end()) {
        scenes.push_back(scene);
        continue;
      }
      same->setUpMs = std::min(same->setUpMs, scene.setUpMs);
      if (aligned) {
        for (size_t i = 0; i < scene.frameMs.size(); ++i) {
          same->frameMs[i] = std::min(same->frameMs[i], scene.frameMs[i]);
          same->wallMs[i] = std::min(same->wallMs[i], scene.wallMs[i]);
        }
      } else {
        same->frameMs.insert(same->frameMs.end(), scene.frameMs.begin(), scene.frameMs.end());
        same->wallMs.insert(same->wallMs.end(), scene.wallMs.begin(), scene.wallMs.end());
      }
    }
  }
  return scenes;
}

// The figures of one program over all its runs: frames and whole-show figures at their best.
struct ShowFigures {
  std::vector<Scene> scenes;
  bool framesAligned;
  double startupWallMs, startupCpuMs;
  double speedWall, speedCpu, speedReportWall, speedReportCpu;
  double medianSpeedCpu, medianSpeedReportCpu;  // the typical run, beside the best
  double meanFrameMs;
  double peakMemoryMb;
  double processCpuMs, processWallMs;  // the runs without the report
};

ShowFigures Summarise(const std::vector<ShowRun> &plain, const std::vector<ShowRun> &reported) {
  ShowFigures figures{};
  figures.framesAligned = SameFramesInEveryRun(plain);
  figures.scenes = BestFrames(plain, figures.framesAligned);
  std::vector<double> startupWall, startupCpu, speedWall, speedCpu, reportWall, reportCpu, memory;
  std::vector<double> processCpu, processWall;
  std::vector<double> allFrames;
  for (const Scene &scene : figures.scenes) {
    allFrames.insert(allFrames.end(), scene.frameMs.begin(), scene.frameMs.end());
  }
  for (const ShowRun &run : plain) {
    startupWall.push_back(run.startupWallMs);
    startupCpu.push_back(run.startupCpuMs);
    speedWall.push_back(Speed(run.showTicks, run.showWallMs));
    speedCpu.push_back(Speed(run.showTicks, run.showCpuMs));
    memory.push_back(run.peakMemoryMb);
    processCpu.push_back(run.processCpuMs);
    processWall.push_back(run.processWallMs);
  }
  for (const ShowRun &run : reported) {
    reportWall.push_back(Speed(run.showTicks, run.showWallMs));
    reportCpu.push_back(Speed(run.showTicks, run.showCpuMs));
    memory.push_back(run.peakMemoryMb);
  }
  auto least = [](const std::vector<double> &values) {
    return *std::min_element(values.begin(), values.end());
  };
  figures.startupWallMs = least(startupWall);
  figures.startupCpuMs = least(startupCpu);
  figures.speedWall = Max(speedWall);
  figures.speedCpu = Max(speedCpu);
  figures.speedReportWall = Max(reportWall);
  figures.speedReportCpu = Max(reportCpu);
  figures.medianSpeedCpu = Median(speedCpu);
  figures.medianSpeedReportCpu = Median(reportCpu);
  figures.meanFrameMs = Mean(allFrames);
  figures.peakMemoryMb = Max(memory);
  figures.processCpuMs = least(processCpu);
  figures.processWallMs = least(processWall);
  return figures;
}

const char *Verdict(bool met) {
  return met ? "ok" : "MISSED";
}

// One line a script can read: the program, the scene where it applies, the figure's name and value,
// and for a figure with a target the target and whether it is met.
void PrintFigure(const char *program, const std::string &scene, const char *name, double value,
                 const char *bound = nullptr, double target = 0, bool met = true) {
  std::printf("figure program=%s", program);
  if (!scene.empty()) std::printf(" scene=%s", scene.c_str());
  std::printf(" name=%s value=%.4f", name, value);
  if (bound) std::printf(" target%s%g met=%s", bound, target, met ? "yes" : "no");
  std::printf("\n");
}

void PrintProgram(const ShowTargets &show, const ShowFigures &figures, int runs) {
  const char *program = show.program;
  std::printf("\n%s (%d run%s; frame times are CPU time, %s; wall-clock median beside)\n\n",
              program, runs, runs == 1 ? "" : "s",
              runs == 1                ? "one run"
              : figures.framesAligned ? "each frame at its best over the runs"
                                      : "the runs pooled");
  std::printf("  %-18s %7s %9s %9s %9s %9s %9s %10s\n", "scene", "frames", "mean ms", "median ms",
              "p95 ms", "max ms", "wall med", "set-up ms");
  const Scene *slowest = nullptr, *worst = nullptr;
  for (const Scene &scene : figures.scenes) {
    std::printf("  %-18s %7zu %9.4f %9.4f %9.4f %9.4f %9.4f %10.3f\n", scene.name.c_str(),
                scene.frameMs.size(), Mean(scene.frameMs), Median(scene.frameMs),
                P95(scene.frameMs), Max(scene.frameMs), Median(scene.wallMs), scene.setUpMs);
    if (!slowest || Median(scene.frameMs) > Median(slowest->frameMs)) slowest = &scene;
    if (!worst || Max(scene.frameMs) > Max(worst->frameMs)) worst = &scene;
  }
  double slowestMedian = slowest ? Median(slowest->frameMs) : 0;
  double worstFrame = worst ? Max(worst->frameMs) : 0;

  std::printf("\n  %-34s %16s %16s   %-12s %s\n", "figure", "CPU", "wall", "target", "verdict");
  auto row = [](const char *what, const char *cpu, const char *wall, const char *target, bool met) {
    std::printf("  %-34s %16s %16s   %-12s %s\n", what, cpu, wall, target, Verdict(met));
  };
  char cpu[32], wall[32], target[32];
  std::snprintf(cpu, sizeof cpu, "%.1f ms", figures.startupCpuMs);
  std::snprintf(wall, sizeof wall, "%.1f ms", figures.startupWallMs);
  std::snprintf(target, sizeof target, "<= %g ms", show.startupMs);
  row("start-up to the first scene", cpu, wall, target, figures.startupCpuMs <= show.startupMs);
  std::snprintf(cpu, sizeof cpu, "%.1fx", figures.speedCpu);
  std::snprintf(wall, sizeof wall, "%.1fx", figures.speedWall);
  std::snprintf(target, sizeof target, ">= %gx", kSpeedWithoutReport);
  row("whole show, no report", cpu, wall, target, figures.speedCpu >= kSpeedWithoutReport);
  std::snprintf(cpu, sizeof cpu, "%.1fx", figures.speedReportCpu);
  std::snprintf(wall, sizeof wall, "%.1fx", figures.speedReportWall);
  std::snprintf(target, sizeof target, ">= %gx", kSpeedWithReport);
  row("whole show, with report", cpu, wall, target, figures.speedReportCpu >= kSpeedWithReport);
  std::snprintf(cpu, sizeof cpu, "%.4f ms", figures.meanFrameMs);
  std::snprintf(target, sizeof target, "<= %g ms", kMeanFrameMs);
  row("mean frame", cpu, "", target, figures.meanFrameMs <= kMeanFrameMs);
  std::string slowestName = slowest ? slowest->name : "-";
  std::string label = "slowest scene (median): " + slowestName;
  std::snprintf(cpu, sizeof cpu, "%.4f ms", slowestMedian);
  std::snprintf(target, sizeof target, "<= %g ms", kSceneMedianMs);
  row(label.c_str(), cpu, "", target, slowestMedian <= kSceneMedianMs);
  std::string worstName = worst ? worst->name : "-";
  label = "worst frame: " + worstName;
  std::snprintf(cpu, sizeof cpu, "%.4f ms", worstFrame);
  std::snprintf(target, sizeof target, "<= %g ms", kSceneWorstMs);
  row(label.c_str(), cpu, "", target, worstFrame <= kSceneWorstMs);
  std::snprintf(cpu, sizeof cpu, "%.1f MB", figures.peakMemoryMb);
  std::snprintf(target, sizeof target, "<= %g MB", kPeakMemoryMb);
  row("peak resident memory", cpu, "", target, figures.peakMemoryMb <= kPeakMemoryMb);
  if (runs > 1) {
    std::printf("  (the median run: %.1fx without the report, %.1fx with it)\n",
                figures.medianSpeedCpu, figures.medianSpeedReportCpu);
  }

  std::printf("\n");
  for (const Scene &scene : figures.scenes) {
    PrintFigure(program, scene.name, "frames", double(scene.frameMs.size()));
    PrintFigure(program, scene.name, "mean_frame_ms", Mean(scene.frameMs));
    PrintFigure(program, scene.name, "median_frame_ms", Median(scene.frameMs), "<=", kSceneMedianMs,
                Median(scene.frameMs) <= kSceneMedianMs);
    PrintFigure(program, scene.name, "p95_frame_ms", P95(scene.frameMs));
    PrintFigure(program, scene.name, "max_frame_ms", Max(scene.frameMs), "<=", kSceneWorstMs,
                Max(scene.frameMs) <= kSceneWorstMs);
    PrintFigure(program, scene.name, "median_frame_wall_ms", Median(scene.wallMs));
    PrintFigure(program, scene.name, "set_up_ms", scene.setUpMs);
  }
  PrintFigure(program, "", "startup_cpu_ms", figures.startupCpuMs, "<=", show.startupMs,
              figures.startupCpuMs <= show.startupMs);
  PrintFigure(program, "", "startup_wall_ms", figures.startupWallMs);
  PrintFigure(program, "", "speed_cpu_x", figures.speedCpu, ">=", kSpeedWithoutReport,
              figures.speedCpu >= kSpeedWithoutReport);
  PrintFigure(program, "", "speed_wall_x", figures.speedWall);
  PrintFigure(program, "", "speed_report_cpu_x", figures.speedReportCpu, ">=", kSpeedWithReport,
              figures.speedReportCpu >= kSpeedWithReport);
  PrintFigure(program, "", "speed_report_wall_x", figures.speedReportWall);
  PrintFigure(program, "", "median_run_speed_cpu_x", figures.medianSpeedCpu);
  PrintFigure(program, "", "median_run_speed_report_cpu_x", figures.medianSpeedReportCpu);
  PrintFigure(program, "", "mean_frame_ms", figures.meanFrameMs, "<=", kMeanFrameMs,
              figures.meanFrameMs <= kMeanFrameMs);
  PrintFigure(program, "", "peak_memory_mb", figures.peakMemoryMb, "<=", kPeakMemoryMb,
              figures.peakMemoryMb <= kPeakMemoryMb);
}

const Scene *FindScene(const std::vector<Scene> &scenes, const std::string &name) {
  for (const Scene &scene : scenes) {
    if (scene.name == name) return &scene;
  }
  return nullptr;
}

std::vector<double> AllWallFrames(const std::vector<Scene> &scenes) {
  std::vector<double> frames;
  for (const Scene &scene : scenes) {
    frames.insert(frames.end(), scene.wallMs.begin(), scene.wallMs.end());
  }
  return frames;
}

double Ratio(double part, double whole) {
  return whole > 0 ? part / whole : 0;
}

// The same show under node beside the native one. Node keeps no CPU clock for a frame, so the
// frames are compared by wall-clock time on both sides; the whole process is compared by the CPU
// time the system counted for it.
void PrintWebComparison(const char *program, const ShowFigures &native, const ShowFigures &web,
                        int runs) {
  std::printf(
      "\n%s under node against native (%d run%s each; frame times are wall-clock on both "
      "sides, %s)\n\n",
      program, runs, runs == 1 ? "" : "s",
      runs == 1                                   ? "one run"
      : native.framesAligned && web.framesAligned ? "each frame at its best over the runs"
                                                  : "the runs pooled");
  std::printf("  %-18s %12s %12s %12s %12s %12s\n", "scene", "native med", "native p95", "node med",
              "node p95", "node/native");
  auto line = [](const std::string &name, const std::vector<double> &nativeMs,
                 const std::vector<double> &webMs) {
    std::printf("  %-18s %12.4f %12.4f %12.4f %12.4f %11.2fx\n", name.c_str(), Median(nativeMs),
                P95(nativeMs), Median(webMs), P95(webMs), Ratio(Median(webMs), Median(nativeMs)));
  };
  const std::vector<double> none;
  for (const Scene &scene : native.scenes) {
    const Scene *onWeb = FindScene(web.scenes, scene.name);
    line(scene.name, scene.wallMs, onWeb ? onWeb->wallMs : none);
  }
  line("(whole show)", AllWallFrames(native.scenes), AllWallFrames(web.scenes));

  double cpuRatio = Ratio(web.processCpuMs, native.processCpuMs);
  bool cpuMet = cpuRatio <= kWebToNativeCpu;
  std::printf("\n  %-34s %12s %12s %12s   %-12s %s\n", "whole process (best run)", "native", "node",
              "node/native", "target", "verdict");
  auto row = [](const char *what, const char *unit, double scale, double nativeValue,
                double webValue, const char *target = "", const char *verdict = "") {
    char nativeText[32], webText[32], ratio[32];
    std::snprintf(nativeText, sizeof nativeText, "%.*f %s", scale == 1 ? 1 : 3, nativeValue / scale,
                  unit);
    std::snprintf(webText, sizeof webText, "%.*f %s", scale == 1 ? 1 : 3, webValue / scale, unit);
    std::snprintf(ratio, sizeof ratio, "%.2fx", Ratio(webValue, nativeValue));
    std::printf("  %-34s %12s %12s %12s", what, nativeText, webText, ratio);
    if (*target) std::printf("   %-12s %s", target, verdict);
    std::printf("\n");
  };
  char target[32];
  std::snprintf(target, sizeof target, "<= %gx", kWebToNativeCpu);
  row("start-up to the first scene, wall", "ms", 1, native.startupWallMs, web.startupWallMs);
  row("CPU time, user + system", "s", 1e3, native.processCpuMs, web.processCpuMs, target,
      Verdict(cpuMet));
  row("wall-clock time", "s", 1e3, native.processWallMs, web.processWallMs);

  std::printf("\n");
  for (const Scene &scene : native.scenes) {
    const Scene *onWeb = FindScene(web.scenes, scene.name);
    const std::vector<double> &webMs = onWeb ? onWeb->wallMs : none;
    PrintFigure(program, scene.name, "p95_frame_wall_ms", P95(scene.wallMs));
    PrintFigure(program, scene.name, "web_median_frame_ms", Median(webMs));
    PrintFigure(program, scene.name, "web_p95_frame_ms", P95(webMs));
    PrintFigure(program, scene.name, "web_to_native_median_ratio",
                Ratio(Median(webMs), Median(scene.wallMs)));
  }
  std::vector<double> nativeAll = AllWallFrames(native.scenes), webAll = AllWallFrames(web.scenes);
  PrintFigure(program, "", "median_frame_wall_ms", Median(nativeAll));
  PrintFigure(program, "", "web_median_frame_ms", Median(webAll));
  PrintFigure(program, "", "web_p95_frame_ms", P95(webAll));
  PrintFigure(program, "", "web_to_native_median_ratio", Ratio(Median(webAll), Median(nativeAll)));
  PrintFigure(program, "", "web_startup_wall_ms", web.startupWallMs);
  PrintFigure(program, "", "native_cpu_s", native.processCpuMs / 1e3);
  PrintFigure(program, "", "web_cpu_s", web.processCpuMs / 1e3);
  PrintFigure(program, "", "web_to_native_cpu_ratio", cpuRatio, "<=", kWebToNativeCpu, cpuMet);
  PrintFigure(program, "", "native_process_wall_s", native.processWallMs / 1e3);
  PrintFigure(program, "", "web_process_wall_s", web.processWallMs / 1e3);
}

// Node as the shell would find it, or where a system install puts it.
std::string FindNode() {
  const char *path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = (folder.empty() ? "." : folder) + "/node";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return access("/usr/bin/node", X_OK) == 0 ? "/usr/bin/node" : "";
}

// Why the node side cannot be played, or nothing when it can.
std::string WhyNoWeb(const std::string &node, const std::string &webDir, const std::string &only) {
  if (node.empty()) return "no node on the PATH";
  for (const ShowTargets &show : kShows) {
    if (!only.empty() && only != show.program) continue;
    std::string script = webDir + "/" + show.program + ".js";
    if (access(script.c_str(), R_OK) != 0) return "no " + script;
  }
  return "";
}

int Usage() {
  std::fprintf(stderr,
               "usage: show_bench [--runs N] [--only wavlor|wavlor2] [--bin DIR] [--web DIR] "
               "[--no-web]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 1;
  std::string only, binDir = SHOW_DIR, webDir = WEB_SHOW_DIR;
  bool withWeb = true;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--no-web") {
      withWeb = false;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    if (option == "--runs") {
      runs = std::atoi(argv[++i]);
      if (runs < 1) return Usage();
    } else if (option == "--only") {
      only = argv[++i];
    } else if (option == "--bin") {
      binDir = argv[++i];
    } else if (option == "--web") {
      webDir = argv[++i];
    } else {
      return Usage();
    }
  }
  char scratch[] = "/tmp/show_bench.XXXXXX";
  if (!mkdtemp(scratch)) {
    std::perror("show_bench: scratch folder");
    return 1;
  }
  std::printf(
      "Show benchmark: each show played whole, headless, without video, %d time%s\n"
      "without the report and as often with it. Times depend on what else the machine\n"
      "runs: verdicts go by CPU time, the show's own on one core; wall-clock time, beside\n"
      "it, also counts the waits for a core. Other work only adds time, so each frame and\n"
      "each whole-show figure is taken at its best over the runs.\n",
      runs, runs == 1 ? "" : "s");
  std::string node = withWeb ? FindNode() : "";
  if (withWeb) {
    std::string whyNot = WhyNoWeb(node, webDir, only);
    if (!whyNot.empty()) std::printf("The node side is skipped: %s.\n", whyNot.c_str());
    withWeb = whyNot.empty();
  }
  if (withWeb) {
    std::printf(
        "Beside each native run, the WebAssembly build is played without the report\n"
        "under %s, from %s.\n",
        node.c_str(), webDir.c_str());
  }
  int status = 0;
  auto play = [&](const ShowCommand &command, const char *program, bool withReport,
                  std::vector<ShowRun> *played) {
    ShowRun run = RunShow(command, program, scratch, withReport);
    if (!run.ok) {
      std::fprintf(stderr, "show_bench: %s\n", run.failure.c_str());
      status = 1;
      return false;
    }
    played->push_back(std::move(run));
    return true;
  };
  for (const ShowTargets &show : kShows) {
    if (!only.empty() && only != show.program) continue;
    ShowCommand native = NativeCommand(binDir, show.program);
    ShowCommand web = WebCommand(node, webDir, show.program);
    // The two sides take turns, so that other work on the machine falls on both alike.
    std::vector<ShowRun> plain, reported, onWeb;
    bool nativeOk = true, webOk = withWeb;
    for (int i = 0; i < runs && nativeOk; ++i) {
      nativeOk =
          play(native, show.program, false, &plain) && play(native, show.program, true, &reported);
      if (webOk) webOk = play(web, show.program, false, &onWeb);
    }
    if (!nativeOk) continue;
    ShowFigures figures = Summarise(plain, reported);
    PrintProgram(show, figures, runs);
    // Node's runs are summed up like the native ones; only their wall-clock fields mean anything.
    if (webOk) PrintWebComparison(show.program, figures, Summarise(onWeb, {}), runs);
  }
  rmdir(scratch);
  std::fflush(stdout);
  return status;
}
