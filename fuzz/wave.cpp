// Wave strings: every mini-wave fits the field, every pause is bounded, and what the
// scheduler counts for a wave is exactly what it pools and spawns. (That the scheduler
// then ends every wave is the level target's check, on the running game.)
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "game/levels/WaveGrammar.h"

using namespace ht;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const ParsedWave wave = ParseWave(text);

  HT_FUZZ_CHECK(wave.miniWaves.size() <= static_cast<size_t>(kMaxMiniWavesPerWave),
                std::to_string(wave.miniWaves.size()) + " mini-waves");
  // Each of the pauses the wave routine waits through is finite and bounded, so the whole
  // wave is over within this much game time once its zombies are gone.
  double waited = 0;
  int counted = 0;
  for (const MiniWave& miniWave : wave.miniWaves) {
    HT_FUZZ_CHECK(
        std::isfinite(miniWave.pause) && miniWave.pause >= 0 && miniWave.pause <= kMaxWaitSeconds,
        "pause " + std::to_string(miniWave.pause));
    waited += miniWave.pause;
    const int enemies = miniWave.EnemyCount();
    HT_FUZZ_CHECK(enemies >= 0 && enemies <= kMaxEnemiesPerMiniWave,
                  std::to_string(enemies) + " zombies in one mini-wave");
    for (const SpawnItem& item : miniWave.items) {
      HT_FUZZ_CHECK(item.count >= 0 && item.count <= 9, "count " + std::to_string(item.count));
      HT_FUZZ_CHECK(FindEnemyCode(item.code) != nullptr, "unknown code kept");
      HT_FUZZ_CHECK(EnemyTypeForCode(item.code) == item.type, "code and type disagree");
    }
    HT_FUZZ_CHECK(miniWave.PoolOrder().size() == static_cast<size_t>(enemies),
                  "a mini-wave pools another number of zombies than it spawns");
    counted += enemies;
  }
  HT_FUZZ_CHECK(waited <= kMaxWaitSeconds * kMaxMiniWavesPerWave, "waits add up past the bound");

  // The scheduler counts the rest of the wave before spawning; the pool holds one zombie per
  // count. Were the two to differ, the wave would wait for a zombie that never comes (it
  // never ends) or end with zombies still walking (slain would pass spawned).
  HT_FUZZ_CHECK(wave.CountEnemiesFrom(0) == counted, "count from the start");
  HT_FUZZ_CHECK(wave.PoolOrder().size() == static_cast<size_t>(counted), "pool size");
  int previous = counted;
  for (size_t start = 0; start <= wave.miniWaves.size(); ++start) {
    const int rest = wave.CountEnemiesFrom(start);
    HT_FUZZ_CHECK(rest >= 0 && rest <= previous, "the rest of a wave grew");
    previous = rest;
  }
  HT_FUZZ_CHECK(wave.CountEnemiesFrom(wave.miniWaves.size() + 5) == 0, "count past the end");

  // The messages quote the string; they may not grow faster than it.
  size_t issueBytes = 0;
  for (const GrammarIssue& issue : wave.issues)
    issueBytes += issue.text.size() + issue.problem.size();
  HT_FUZZ_CHECK(issueBytes <= fuzz::OutputBound(size),
                std::to_string(issueBytes) + " bytes of issues for " + std::to_string(size));
  size_t describedBytes = 0;
  for (const std::string& line : DescribeAll(wave.issues, "mini-wave", 20))
    describedBytes += line.size();
  HT_FUZZ_CHECK(describedBytes <= 21 * 512, "the log lines of one wave are not short");

  fuzz::CheckLogAndClear(size);
  return 0;
}
