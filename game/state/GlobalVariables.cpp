/*
 * Keeps the game's class-wide progress, coins and unlock flags, and moves them between memory and
 * the preference store. The first instance to wake loads them and then applies a launch request,
 * while later copies destroy themselves. StageAllLevels and StageMoney put values in the store
 * without saving; SaveAllLevels and UpdateMoney stage and then save, so a caller can stage several
 * changes under one Save. Pausing or quitting sets the reminders, and resuming cancels them.
 */
#include "game/state/GlobalVariables.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <variant>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/scene/LaunchRequest.h"
#include "engine/store/PreferenceStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/state/LevelProgress.h"
#include "game/state/PrefKeys.h"
#include "game/ui/menu/NotifficationsManager.h"

namespace ht {
namespace {

constexpr int kTargetFrameRate = 60;
// The first level of each world sits every 20 entries; the saved string has always been
// walked with this literal step, whatever numberOfLevels says.
constexpr int kWorldStride = 20;

// LevelEntryAt returns a reference, so its answer for an index out of range must be a string that
// outlives the call.
const std::string kLockedEntry(LevelProgress::kLocked);

PreferenceStore& Prefs() {
  return Runtime::Current().prefs();
}

}  // namespace

GlobalVariables::GlobalVariables() {
  Expose("DisableLog", &GlobalVariables::DisableLog);
}

// These values are static and outlive any scene or instance, so a fresh start has to put them back
// one by one. A new static field needs a line here too, or it carries its old value over.
void GlobalVariables::ResetForAppStart() {
  currentWorld = 1;
  currentLevel = 1;
  numberOfWorlds = 3;
  numberOfLevels = 20;
  numberOfUnlockedWorlds = 0;
  money = 0;
  moneyText = nullptr;
  allLevels.clear();
  levels.clear();
  mainMenuLocation = 1;
  interstitialHasShown = false;
  mightyFingerBought = false;
  fireTouchBought = false;
  extraLivesBought = false;
  laserDuration = 5.0f;
  slowTimeDuration = 10.0f;
  levelToUnlockMightyFinger = 4;
  levelToUnlockFireTouch = 16;
  levelToUnlockExtraLives = 24;
  levelToUnlockBomb = 9;
  levelToUnlockLaser = 18;
  levelToUnlockSlowTime = 22;
  unlocked_MightyFinger = 0;
  unlocked_FireTouch = 0;
  unlocked_ExtraLives = 0;
  unlocked_Bomb = 0;
  unlocked_Laser = 0;
  unlocked_SlowTime = 0;
  price_MightyFinger = 25;
  price_FireTouch = 100;
  price_ExtraLives = 60;
  price_Bomb = 50;
  price_Laser = 40;
  price_SlowTime = 30;
  freeCoinsReward = 60;
}

int GlobalVariables::TotalLevelIndex() {
  return TotalLevelIndex(currentWorld, currentLevel);
}

// Counts from 1: with 20 levels a world, 1-1 gives 1 and 2-3 gives 3 + 20 * 1 = 23. The levels
// list counts from 0, with the first world's first level at entry 0.
int GlobalVariables::TotalLevelIndex(int world, int level) {
  return level + numberOfLevels * (world - 1);
}

// An index out of range reads as locked, so callers may ask about the level after the last one
// without checking first.
const std::string& GlobalVariables::LevelEntryAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= levels.size()) return kLockedEntry;
  return levels[static_cast<size_t>(index)];
}

void GlobalVariables::SetLevelEntryAt(int index, const std::string& entry) {
  if (index < 0 || static_cast<size_t>(index) >= levels.size()) {
    Log::Warn("progress entry " + std::to_string(index) + " is outside the " +
              std::to_string(levels.size()) + " levels; not written");
    return;
  }
  levels[static_cast<size_t>(index)] = entry;
}

void GlobalVariables::SaveAllLevels() {
  StageAllLevels();
  Prefs().Save();
}

// levels is the working copy and allLevels its joined text, rebuilt whole each time. A change made
// with SetLevelEntryAt reaches the store only through here, and is committed by the next Save.
void GlobalVariables::StageAllLevels() {
  allLevels = LevelProgress::Join(levels);
  Prefs().SetString(std::string(PrefKeys::kAllLevels), allLevels);
}

void GlobalVariables::Awake() {
  GlobalVariables* first = Instance();
  if (first && first != this) {
    // Scenes that can be opened directly carry a copy; the state already lives.
    duplicate_ = true;
    Runtime::Current().Destroy(gameObject());
    return;
  }
  Time::SetTargetFrameRate(kTargetFrameRate);
  Runtime::Current().DontDestroyOnLoad(gameObject());
  LoadProgress();
  LoadOrWriteInt(std::string(PrefKeys::kMoney), money, 0);
  LoadUnlockFlag(std::string(PrefKeys::kUnlockedMightyFinger), unlocked_MightyFinger);
  LoadUnlockFlag(std::string(PrefKeys::kUnlockedFireTouch), unlocked_FireTouch);
  LoadUnlockFlag(std::string(PrefKeys::kUnlockedExtraLives), unlocked_ExtraLives);
  LoadUnlockFlag(std::string(PrefKeys::kUnlockedBomb), unlocked_Bomb);
  LoadUnlockFlag(std::string(PrefKeys::kUnlockedLaser), unlocked_Laser);
  LoadUnlockFlag(std::string(PrefKeys::kUnlockedSlowTime), unlocked_SlowTime);
  TakeLaunchRequest();
}

void GlobalVariables::TakeLaunchRequest() {
  const LaunchRequest* request = Runtime::Current().GetService<LaunchRequest>();
  if (!request) return;
  // Only the range is checked, not whether the level is unlocked: with 3 worlds of 20 levels, 3-20
  // is accepted and 4-1 is refused. A refusal leaves currentWorld and currentLevel untouched.
  if (request->world < 1 || request->world > numberOfWorlds || request->level < 1 ||
      request->level > numberOfLevels) {
    Log::Warn("asked to start world " + std::to_string(request->world) + " level " +
              std::to_string(request->level) + ", which does not exist; level 1-1 instead");
    return;
  }
  currentWorld = request->world;
  currentLevel = request->level;
}

void GlobalVariables::LoadProgress() {
  PreferenceStore& prefs = Prefs();
  const std::string key(PrefKeys::kAllLevels);
  const int count = TotalLevelCount();
  if (!prefs.HasKey(key)) {
    // On a first run the default text goes through the same RepairSaved as a saved one, so levels
    // is built in one way only, and it is saved at once so that the next start finds the key.
    allLevels = LevelProgress::Default(count);
    levels = LevelProgress::RepairSaved(allLevels, count).levels;
    prefs.SetString(key, allLevels);
    prefs.Save();
    numberOfUnlockedWorlds = 1;
    return;
  }

  // Repaired where the store holds it: a damaged save can be hundreds of megabytes, and only
  // a sound one is worth copying into allLevels.
  const StoredValue* stored = prefs.Find(key);
  // get_if gives null when the value was stored as another type; only then is it turned into text.
  // Dereferencing stored relies on the HasKey check above.
  const std::string* text = std::get_if<std::string>(stored);
  const std::string converted = text ? std::string() : StringFromStored(*stored);
  LevelProgress::Repair repair = LevelProgress::RepairSaved(text ? *text : converted, count);
  levels = std::move(repair.levels);
  // No changes means the saved text is sound and can be kept as it stands. Otherwise SaveAllLevels
  // joins the repaired entries and writes them back, so the same repair is not needed at the next
  // start.
  if (repair.changes.empty()) {
    allLevels = text ? *text : converted;
  } else {
    std::string line = "saved progress \"" + key + "\" repaired: ";
    for (size_t i = 0; i < repair.changes.size(); ++i) line += (i ? "; " : "") + repair.changes[i];
    Log::Warn(line);
    SaveAllLevels();
  }

  // A world counts as unlocked when its first level is not locked. With 60 entries the loop looks
  // at 0, 20 and 40; if only 40 is locked, the result is 2.
  numberOfUnlockedWorlds = 0;
  for (size_t i = 0; i < levels.size(); i += kWorldStride)
    if (levels[i] != LevelProgress::kLocked) ++numberOfUnlockedWorlds;
}

// On entry field must hold its default: that is what gets written when the key is absent and what
// stays in use when the saved value is refused. With lowest at 0, a saved -5 is refused.
void GlobalVariables::LoadOrWriteInt(const std::string& key, int& field, int lowest) {
  PreferenceStore& prefs = Prefs();
  if (!prefs.HasKey(key)) {
    prefs.SetInt(key, field);
    prefs.Save();
    return;
  }
  // The key is known to exist here, so an empty result means the value cannot be read as an int,
  // not that it is missing.
  const std::optional<int> saved = prefs.FindInt(key);
  if (saved && *saved >= lowest) {
    field = *saved;
    return;
  }
  // Writing the default here would throw the saved value away for good; the row stays as it
  // is until the game next sets the key.
  Log::Warn("saved \"" + key + "\" holds " + QuotedText(prefs.GetString(key)) + ", " +
            (saved ? "below " + std::to_string(lowest) : std::string("not a whole number")) +
            "; using " + std::to_string(field) +
            " for this run and leaving the saved value as it is");
}

// A whole number other than 0 or 1 is repaired in the store, unlike in LoadOrWriteInt: -3 becomes
// 0 and 7 becomes 1. A missing or unreadable value, or a proper 0 or 1, is left to LoadOrWriteInt.
void GlobalVariables::LoadUnlockFlag(const std::string& key, int& field) {
  PreferenceStore& prefs = Prefs();
  const std::optional<int> saved = prefs.HasKey(key) ? prefs.FindInt(key) : std::nullopt;
  if (!saved || *saved == 0 || *saved == 1) return LoadOrWriteInt(key, field);
  field = *saved < 0 ? 0 : 1;
  Log::Warn("saved \"" + key + "\" holds " + std::to_string(*saved) +
            ", outside 0..1; repaired to " + std::to_string(field) +
            (field ? " (unlocked)" : " (locked)"));
  prefs.SetInt(key, field);
  prefs.Save();
}

bool GlobalVariables::LabelIsLive(const Text* label) {
  // The label belongs to a screen that a scene load may have taken away since it was set,
  // so it is looked for among the live labels before it is touched.
  Runtime* runtime = Runtime::CurrentOrNull();
  if (!runtime || !label) return false;
  // A std::function, because the lambda calls itself for the children. It compares addresses and
  // never reads through label, which may point to a Text that is already gone. A destroyed object
  // rules out everything below it.
  std::function<bool(const GameObject&)> holds = [&](const GameObject& o) {
    if (o.IsDestroyed()) return false;
    for (const auto& b : o.behaviours())
      if (dynamic_cast<const Text*>(b.get()) == label) return true;
    for (const auto& child : o.children())
      if (holds(*child)) return true;
    return false;
  };
  for (const auto& root : runtime->roots())
    if (holds(*root)) return true;
  return false;
}

void GlobalVariables::UpdateMoney(int amount, bool useMoneyText) {
  // A refused change stops here, with label and store as they were.
  if (!StageMoney(amount)) return;
  if (useMoneyText) ShowMoneyInLabel();
  Prefs().Save();
}

// Changes the balance in memory and in the store, and leaves Save to the caller. With 30 coins,
// -50 would give -20 and returns false with nothing changed; a sum above INT_MAX is cut to INT_MAX
// and still returns true.
bool GlobalVariables::StageMoney(int amount) {
  // Wide enough that no saved balance plus any amount overflows.
  const long long wanted = static_cast<long long>(money) + amount;
  if (wanted < 0) {
    // Spenders check the balance first; a debt would be a fault somewhere, never a price.
    Log::Warn("coins: " + std::to_string(money) + " " + (amount < 0 ? "" : "+") +
              std::to_string(amount) + " would go below zero; left at " + std::to_string(money));
    return false;
  }
  if (wanted > INT_MAX)
    Log::Warn("coins: " + std::to_string(money) + " +" + std::to_string(amount) + " capped at " +
              std::to_string(INT_MAX));
  money = static_cast<int>(std::min<long long>(wanted, INT_MAX));
  Prefs().SetInt(std::string(PrefKeys::kMoney), money);
  return true;
}

void GlobalVariables::ShowMoneyInLabel() {
  // moneyText is set by a screen and may be left over from an earlier scene, so it is written to
  // only after the search has found it.
  if (LabelIsLive(moneyText)) moneyText->text = std::to_string(money);
}

void GlobalVariables::DisableLog(const std::string&) {
  Log::SetEnabled(false);
}

void GlobalVariables::OnApplicationPause(bool paused) {
  if (duplicate_) return;
  if (!paused) {
    NotifficationsManager::CancelNotiffications();
    return;
  }
  // Set on pause as well as on quit, because a mobile system may end a paused app without a quit
  // event.
  NotifficationsManager::SetNottifications();
}

void GlobalVariables::OnApplicationQuit() {
  if (duplicate_) return;
  NotifficationsManager::SetNottifications();
}

}  // namespace ht
