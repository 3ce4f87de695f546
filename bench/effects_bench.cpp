// The effects benchmark: times every per-frame effect and each program's start-up tables, then
// sums them up against a plain frame copy and the time budgets.
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench.h"

namespace {

// A frame at 70 Hz lasts 14 ms and holds several effects besides the music; these budgets
// leave room for that.
constexpr double kFrameBudgetMs = 0.1;
constexpr double kStartupBudgetMs = 100.0;

// Passes everything on to the usual console (or --benchmark_format) reporter and keeps each
// case's time per iteration for the summary.
class SummaryReporter : public benchmark::BenchmarkReporter {
 public:
  explicit SummaryReporter(benchmark::BenchmarkReporter *display) : display_(display) {}

  bool ReportContext(const Context &context) override { return display_->ReportContext(context); }

  void ReportRuns(const std::vector<Run> &runs) override {
    display_->ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      std::string name = run.run_name.str();
      // With repetitions, the median stands for the case.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = ms;
      } else {
        latest_[name] = ms;
      }
    }
  }

  void Finalize() override { display_->Finalize(); }

  // Milliseconds per iteration, or a negative number when the case did not run.
  double Milliseconds(const std::string &name) const {
    if (auto found = medians_.find(name); found != medians_.end()) return found->second;
    if (auto found = latest_.find(name); found != latest_.end()) return found->second;
    return -1.0;
  }

 private:
  benchmark::BenchmarkReporter *display_;
  std::map<std::string, double> medians_;
  std::map<std::string, double> latest_;
};

const char *Verdict(double ms, double budget) {
  return ms <= budget ? "ok" : "over target";
}

void PrintFrameLine(const BenchCase &entry, double ms, double baselineMs) {
  char ratio[32] = "-";
  if (baselineMs > 0) std::snprintf(ratio, sizeof ratio, "%.1f", ms / baselineMs);
  switch (entry.kind) {
    case CaseKind::frameKernel: {
      double budget = entry.budgetMs > 0 ? entry.budgetMs : kFrameBudgetMs;
      std::printf("  %-28s %10.5f %10s   < %.2f ms  %s\n", entry.name, ms, ratio, budget,
                  Verdict(ms, budget));
      break;
    }
    case CaseKind::frameUnbudgeted:
      std::printf("  %-28s %10.5f %10s   none       no target\n", entry.name, ms, ratio);
      break;
    default:
      std::printf("  %-28s %10.5f %10s   reference\n", entry.name, ms, ratio);
      break;
  }
}

void PrintSummary(const SummaryReporter &results) {
  double baselineMs = -1.0;
  for (const BenchCase &entry : FrameCases()) {
    if (entry.kind == CaseKind::frameCopy8) baselineMs = results.Milliseconds(entry.name);
  }
  std::printf("\nSummary (320x200 frames, wall-clock time per frame or per start-up)\n\n");
  std::printf("  %-28s %10s %10s   %-10s %s\n", "per frame", "ms", "x memcpy", "target", "verdict");
  for (const BenchCase &entry : FrameCases()) {
    double ms = results.Milliseconds(entry.name);
    if (ms < 0) {
      std::printf("  %-28s %10s\n", entry.name, "not run");
      continue;
    }
    PrintFrameLine(entry, ms, baselineMs);
  }
  std::printf("\n  %-28s %10s %10s   %-10s %s\n", "start-up", "ms", "", "target", "verdict");
  for (const BenchCase &entry : StartupCases()) {
    double ms = results.Milliseconds(entry.name);
    if (ms < 0) {
      std::printf("  %-28s %10s\n", entry.name, "not run");
      continue;
    }
    std::printf("  %-28s %10.2f %10s   < %.0f ms   %s\n", entry.name, ms, "", kStartupBudgetMs,
                Verdict(ms, kStartupBudgetMs));
  }
}

void Register(const BenchCase &entry) {
  benchmark::TimeUnit unit =
      entry.kind == CaseKind::startup ? benchmark::kMillisecond : benchmark::kMicrosecond;
  benchmark::RegisterBenchmark(entry.name, entry.run)->Unit(unit);
}

}  // namespace

int main(int argc, char **argv) {
  // Memory bitmaps only: no system driver, so no timer, keyboard or sound either.
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "Allegro could not start\n");
    return 1;
  }
  // The 5-6-5 layout both programs draw at 16 bits.
  _rgb_r_shift_16 = 11;
  _rgb_g_shift_16 = 5;
  _rgb_b_shift_16 = 0;
  set_color_depth(8);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  PrepareInputs();
  PrepareFrameKernels();
  PrepareFaceKernels();
  for (const BenchCase &entry : FrameCases()) Register(entry);
  for (const BenchCase &entry : StartupCases()) Register(entry);

  SummaryReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Missed budgets are reported above, never turned into a failure.
  PrintSummary(reporter);
  return 0;
}
