// Start-up with a damaged progress save: the repair of a string that is mostly separators
// (a save of 200 MB of "#" once took 4.6 GB and 15 s to start) and of one huge bad entry.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "game/state/LevelProgress.h"

namespace ht {
namespace {

constexpr int kLevels = 60;
constexpr size_t kMegabyte = 1024 * 1024;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
}

void BM_RepairOnlySeparators(benchmark::State& state) {
  const std::string saved(static_cast<size_t>(state.range(0)) * kMegabyte, '#');
  for (auto _ : state) benchmark::DoNotOptimize(LevelProgress::RepairSaved(saved, kLevels));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.size()));
  state.counters["peakMB"] = PeakMegabytes();
}
BENCHMARK(BM_RepairOnlySeparators)->Arg(1)->Arg(16)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_RepairOneHugeEntry(benchmark::State& state) {
  const std::string saved =
      "3#" + std::string(static_cast<size_t>(state.range(0)) * kMegabyte, 'x') + "#-1";
  for (auto _ : state) benchmark::DoNotOptimize(LevelProgress::RepairSaved(saved, kLevels));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.size()));
  state.counters["peakMB"] = PeakMegabytes();
}
BENCHMARK(BM_RepairOneHugeEntry)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ht

BENCHMARK_MAIN();
