/*
 * Checks the rules of the game after each frame and records every breach through Fail. Lives,
 * coins and zombies are looked at every time, because the zombie check works on differences from
 * the frame before; the progress and the way on are looked at only in deep calls. The zombie check
 * compares two independent counts: ends reported, taken from the manager's tally, and ends seen by
 * watching the objects themselves.
 */
#include "platform/common/SoakChecks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/JsonWriter.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"
#include "game/state/PrefKeys.h"
#include "platform/common/ButtonFinder.h"

namespace ht {
namespace {

constexpr int kLevelCount = 60;

// An exact match on the text, so an empty entry or one such as "01" is invalid.
bool ValidEntry(std::string_view e) {
  return e == "-1" || e == "0" || e == "1" || e == "2" || e == "3";
}

// Where a press on `b`'s object would come from: its path from the root.
std::string PathOf(const GameObject& o) {
  return o.parent() ? PathOf(*o.parent()) + "/" + o.name : o.name;
}

}  // namespace

// Every breach is counted, but only the first kMaxKeptMessages are kept and logged, so violations_
// can be larger than the number of messages.
void SoakChecks::Fail(const Runtime& runtime, const std::string& what) {
  ++violations_;
  const std::string line = "frame " + std::to_string(runtime.clock().frameCount()) + " in " +
                           runtime.sceneName() + ": " + what;
  if (messages_.size() < kMaxKeptMessages) {
    messages_.push_back(line);
    Log::Error("soak: " + line);
  }
}

void SoakChecks::AfterFrame(Runtime& runtime, bool deep) {
  if (const Player* player = Player::Instance(); player && player->lives < 0)
    Fail(runtime, "lives " + std::to_string(player->lives));
  if (GlobalVariables::money < 0) Fail(runtime, "coins " + std::to_string(GlobalVariables::money));
  CheckZombies(runtime);
  if (deep) {
    CheckProgress(runtime);
    CheckWayOn(runtime);
  }
}

void SoakChecks::CheckZombies(const Runtime& runtime) {
  const EnemyManager* manager =
      runtime.sceneName() == "GameScene" ? EnemyManager::Instance() : nullptr;
  if (!manager) {
    // Forgetting the manager makes the next one seen start with fresh counts.
    managerId_ = 0;
    return;
  }
  if (manager->gameObject().id() != managerId_) {
    managerId_ = manager->gameObject().id();
    lastSlain_ = manager->numberOfSlainEnemies;
    lastSpawned_ = manager->numberOfSpawnedEnemies;
    // Starts from the tally as found; zombies already destroyed at this point enter ended_ in the
    // loop below, during the same call.
    reports_ = lastSlain_;
    ended_.clear();
    wasActive_.clear();
  }
  // Lessons play zombies by hand and may take the tally past the wave's count.
  const bool lesson = manager->tutorialLevel >= 0;
  // A tally lower than last time means a new wave began. If it stood at 9 slain of 10 spawned and
  // now reads 0, the missing report is (10 - 9) + 0 = 1, the one that completed the old wave.
  const int slain = manager->numberOfSlainEnemies, spawned = manager->numberOfSpawnedEnemies;
  if (!lesson && slain > spawned && spawned > 0)
    Fail(runtime, "slain " + std::to_string(slain) + " > spawned " + std::to_string(spawned));
  // The tally restarts at each wave, right at the report that completes the last one.
  if (slain < lastSlain_)
    reports_ += (lastSpawned_ - lastSlain_) + slain;
  else
    reports_ += slain - lastSlain_;
  lastSlain_ = slain;
  lastSpawned_ = spawned;

  for (const GameObject* zombie : manager->spawnedEnemies) {
    const Enemy* enemy = zombie->GetComponent<Enemy>();
    if (!enemy) continue;
    const uint64_t id = zombie->id();
    const bool active = zombie->activeInHierarchy();
    if (active) {
      // Remembers that the zombie has been in play. Without this, one that is still inactive and
      // waiting for its turn would look like one that is gone.
      wasActive_.insert(id);
      if (ended_.count(id) && !enemy->enemyDestroyed)
        Fail(runtime, "a zombie came back after its end");
    }
    // A zombie ends either by its destroyed flag or by going inactive after it was active. The set
    // holds ids, so one that meets both conditions, or meets them for many frames, counts once.
    if (enemy->enemyDestroyed || (!active && wasActive_.count(id))) ended_.insert(id);
  }
  if (!lesson && reports_ != static_cast<int64_t>(ended_.size())) {
    Fail(runtime, std::to_string(reports_) + " reports for " + std::to_string(ended_.size()) +
                      " zombies gone");
    reports_ = static_cast<int64_t>(ended_.size());  // one message per fault, not per frame
  }
}

void SoakChecks::CheckProgress(Runtime& runtime) {
  const auto& levels = GlobalVariables::levels;
  // An empty list is not a failure; there is simply no progress in memory to check.
  if (!levels.empty()) {
    bool ok = levels.size() == kLevelCount;
    for (const std::string& e : levels) ok = ok && ValidEntry(e);
    if (!ok)
      Fail(runtime,
           "the progress in play holds " + std::to_string(levels.size()) + " entries or a bad one");
  }
  const std::string key(PrefKeys::kAllLevels);
  if (!runtime.prefs().HasKey(key)) return;
  const std::string saved = runtime.prefs().GetString(key);
  int count = 0;
  bool ok = true;
  size_t start = 0;
  // Splits at '#': 60 entries need 59 separators, and a trailing '#' adds an empty, invalid entry.
  // The bound lets the loop reach a 61st entry, enough to make the count wrong, without walking
  // the rest of a long string.
  while (ok && count <= kLevelCount) {
    const size_t end = saved.find('#', start);
    ok = ValidEntry(std::string_view(saved).substr(
        start, end == std::string::npos ? std::string::npos : end - start));
    ++count;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!ok || count != kLevelCount) Fail(runtime, "the saved progress is not 60 valid entries");
}

// Measures how long the scene has gone without a button that can be pressed. noWayOnSince_ is
// negative while no such stretch is running. Deep calls on frames not divisible by 30 do no
// search, so a caller that thins out its deep calls must still hit those frames. Scenes are told
// apart by name, so reloading the same one does not restart the time.
void SoakChecks::CheckWayOn(Runtime& runtime) {
  const double now = runtime.clock().realtimeSinceStartup();
  if (runtime.sceneName() != wayOnScene_) {
    wayOnScene_ = runtime.sceneName();
    noWayOnSince_ = -1;
  }
  // Searching every button is the dearest check; twice a second finds a dead end in time.
  if (runtime.clock().frameCount() % 30 != 0) return;
  for (const Button* b : runtime.FindObjectsOfType<Button>()) {
    if (!b->interactable) continue;
    // One button within reach is enough to end the stretch and the search.
    if (FindButtonPoint(runtime, PathOf(b->gameObject())).ok) {
      noWayOnSince_ = -1;
      return;
    }
  }
  if (noWayOnSince_ < 0) noWayOnSince_ = now;
  if (now - noWayOnSince_ > kDeadEndSeconds) {
    Fail(runtime, "no button can be pressed for " +
                      std::to_string(static_cast<int>(kDeadEndSeconds)) + " s");
    // Restarts the time, so a lasting dead end is reported about every 30 seconds rather than at
    // each search.
    noWayOnSince_ = now;
  }
}

// Adds its keys to an object the caller has already opened and will close, as Monkey::WriteReport
// does.
void SoakChecks::WriteReport(JsonWriter& json) const {
  json.Key("violations");
  json.Int(violations_);
  json.Key("messages");
  json.BeginArray();
  for (const std::string& m : messages_) json.String(m);
  json.EndArray();
}

}  // namespace ht
