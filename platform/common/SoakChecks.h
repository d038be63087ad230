#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ht {

class JsonWriter;
class Runtime;

// What must hold in every frame of any run, however the game is played: each zombie
// reports its end once, slain never passes spawned, lives and coins never go negative,
// the progress holds 60 valid entries, and no scene is left without a way on.
class SoakChecks {
 public:
  // A scene may show no button this long (seconds of real time) before it counts as a
  // dead end: the splash and the loading screen move on by themselves well within it.
  static constexpr double kDeadEndSeconds = 30;
  static constexpr size_t kMaxKeptMessages = 20;

  // After each Runtime::Frame(). `deep` adds the costlier checks (the saved progress,
  // the way on); the soak asks for them every frame in debug builds.
  void AfterFrame(Runtime& runtime, bool deep);

  // A new runtime: object ids and clocks start again.
  void Relaunched() {
    managerId_ = 0;
    wayOnScene_.clear();
    noWayOnSince_ = -1;
  }

  int64_t violations() const { return violations_; }
  const std::vector<std::string>& messages() const { return messages_; }
  void WriteReport(JsonWriter& json) const;

 private:
  void Fail(const Runtime& runtime, const std::string& what);
  void CheckZombies(const Runtime& runtime);
  void CheckProgress(Runtime& runtime);
  void CheckWayOn(Runtime& runtime);

  int64_t violations_ = 0;
  std::vector<std::string> messages_;
  // The level being watched: its wave loader's object, the reports counted off its tally
  // and the zombies seen to end.
  uint64_t managerId_ = 0;
  int lastSlain_ = 0, lastSpawned_ = 0;
  int64_t reports_ = 0;
  std::set<uint64_t> ended_, wasActive_;
  std::string wayOnScene_;
  double noWayOnSince_ = -1;
};

}  // namespace ht
