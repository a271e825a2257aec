// Runs every benchmark, then prints each measured benchmark as a ratio
// against its reference run from the same process. A benchmark named
// "X_Reference" is the reference of every benchmark whose name starts with X.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration && r.aggregate_name != "median") continue;
      const std::string function = r.run_name.function_name;
      // Both in nanoseconds, whatever unit each benchmark reports in.
      const double ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (function.size() > 10 && function.compare(function.size() - 10, 10, "_Reference") == 0)
        references_[function.substr(0, function.size() - 10)] = ns;
      else
        measured_.push_back({r.benchmark_name(), ns});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios against the reference runs of this process:\n");
    for (const auto& [name, ns] : measured_) {
      for (const auto& [prefix, ref] : references_) {
        if (name.rfind(prefix, 0) == 0 && ref > 0) {
          std::printf("  %-50s %14.1f ns  = %8.2f x %s_Reference\n", name.c_str(), ns, ns / ref, prefix.c_str());
          break;
        }
      }
    }
  }

 private:
  std::map<std::string, double> references_;
  std::vector<std::pair<std::string, double>> measured_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
