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
      const std::string name = r.run_name.function_name;
      const double ns = r.GetAdjustedRealTime();
      if (name.size() > 10 && name.compare(name.size() - 10, 10, "_Reference") == 0)
        references_[name.substr(0, name.size() - 10)] = ns;
      else
        measured_.push_back({name + (r.aggregate_name.empty() ? "" : " (" + r.aggregate_name + ")"), ns});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios against the reference runs of this process:\n");
    for (const auto& [name, ns] : measured_) {
      for (const auto& [prefix, ref] : references_) {
        if (name.rfind(prefix, 0) == 0 && ref > 0) {
          std::printf("  %-60s %10.1f ns  = %8.2f x %s_Reference\n", name.c_str(), ns, ns / ref, prefix.c_str());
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
