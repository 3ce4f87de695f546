// Memory read before it is written: each show's report (every tick's screen hash) must not depend
// on what the heap held, so runs with glibc's MALLOC_PERTURB_ filling fresh allocations with two
// different bytes must agree, for the whole show and for shows started at each scene and phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "show_runs.h"

namespace fs = std::filesystem;

namespace {

// Where the two reports first differ, as "tick N in scene NAME: ...", or empty when they agree.
std::string FirstDifference(const std::string &first, const std::string &second) {
  std::istringstream a(first), b(second);
  std::string lineA, lineB, scene = "(before the first scene)";
  for (;;) {
    bool gotA = bool(std::getline(a, lineA)), gotB = bool(std::getline(b, lineB));
    if (!gotA && !gotB) return "";
    if (!gotA || !gotB || lineA != lineB) {
      std::string tick = gotA ? lineA.substr(0, lineA.find(' ')) : "(end)";
      return "tick " + tick + " in scene " + scene + ": \"" + (gotA ? lineA : "(end)") +
             "\" against \"" + (gotB ? lineB : "(end)") + "\"";
    }
    if (lineA.rfind("# scene ", 0) == 0) scene = lineA.substr(8);
  }
}

std::string FileText(const fs::path &path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text, '\0');
  return text;
}

struct Start {
  const char *program;
  const char *position;  // WAVLOR_START, or empty for the whole show
};

// Each scene's first position and the positions where its later phases begin, so that a show
// started there skips the passes that would have drawn into its layers first.
const Start kStarts[] = {
    {"wavlor", ""},        {"wavlor", "0x420"},   {"wavlor", "0x800"},   {"wavlor", "0xb00"},
    {"wavlor", "0xd00"},   {"wavlor", "0xe00"},   {"wavlor", "0x1000"},  {"wavlor", "0x1100"},
    {"wavlor", "0x1300"},  {"wavlor", "0x1500"},  {"wavlor", "0x1700"},  {"wavlor", "0x1800"},
    {"wavlor", "0x1900"},  {"wavlor", "0x1a00"},  {"wavlor", "0x1b00"},  {"wavlor", "0x1c00"},
    {"wavlor2", ""},       {"wavlor2", "0x400"},  {"wavlor2", "0x710"},  {"wavlor2", "0x800"},
    {"wavlor2", "0xb00"},  {"wavlor2", "0xe00"},  {"wavlor2", "0x1100"}, {"wavlor2", "0x1400"},
    {"wavlor2", "0x1500"}, {"wavlor2", "0x1600"}, {"wavlor2", "0x1800"}, {"wavlor2", "0x1a00"},
    {"wavlor2", "0x1f00"}, {"wavlor2", "0x2400"},
};

TEST(FreshMemory, ReportsAreTheSameWhateverTheHeapHeldBefore) {
  fs::path folder = ShowFolder();
  std::vector<std::string> failures(std::size(kStarts));
  std::atomic<size_t> next{0};
  // Each case is two runs of its own; the machine's cores take them in turn.
  auto work = [&] {
    for (size_t i; (i = next++) < std::size(kStarts);) {
      const Start &start = kStarts[i];
      std::vector<std::string> reports;
      for (const char *perturb : {"85", "170"}) {
        std::map<std::string, std::string> environment = kHeadless;
        fs::path report = folder / ("report-" + std::to_string(i) + "-" + perturb + ".txt");
        environment["MALLOC_PERTURB_"] = perturb;
        environment["WAVLOR_START"] = start.position;
        environment["WAVLOR_REPORT"] = report.string();
        // Started shows are drawn as a slow machine would, a frame every five ticks: their first
        // frames are what a late start can spoil; the whole shows run at full rate.
        if (*start.position) environment["WAVLOR_FPS"] = "14";
        ProgramRun run = RunShow(folder, start.program, {}, environment);
        if (run.status != 0) {
          failures[i] = "ended with status " + std::to_string(run.status) + "\n" + run.output;
          break;
        }
        reports.push_back(FileText(report));
        fs::remove(report);
      }
      if (reports.size() == 2) failures[i] = FirstDifference(reports[0], reports[1]);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned n = std::max(2u, std::thread::hardware_concurrency()); n > 0; --n) {
    workers.emplace_back(work);
  }
  for (std::thread &worker : workers) worker.join();
  for (size_t i = 0; i < std::size(kStarts); ++i) {
    EXPECT_EQ(failures[i], "") << kStarts[i].program << " started at "
                               << (*kStarts[i].position ? kStarts[i].position : "the start");
  }
}

}  // namespace
