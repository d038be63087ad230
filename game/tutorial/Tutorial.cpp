/*
 * Runs the lessons that interrupt a level: it picks the lesson, shows its overlay and hands the
 * level back to the wave loader. LoadXML must come first, since it fills the nodes that
 * CheckIfTutorialLevel searches; the match is copied into currentTutorial, and ResolveTutorial
 * starts its lesson as a coroutine. A node can hold two lessons, and CheckTutorialStatus moves
 * from the first to the second or raises the flags that let the level continue. Lessons share
 * customZombies, the index of the next enemy to show, and one remembered price. A lesson that gets
 * stuck leaves through LessonCannotGoOn, which undoes its changes.
 */
#include "game/tutorial/Tutorial.h"

#include <algorithm>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/ObjectPath.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/levels/WaveGrammar.h"
#include "game/state/GlobalVariables.h"
#include "game/state/PrefKeys.h"
#include "game/ui/game/CanvasButtons.h"

namespace ht {
namespace {

// Compared letter for letter with the places of a node. A place spelled differently matches none
// of them, and an unknown lesson there resumes nothing.
constexpr std::string_view kPlaceBeforeStartWaves = "BeforeStartWaves";
constexpr std::string_view kPlaceResolveWaves = "ResolveWaves";
constexpr std::string_view kPlaceSuperpower = "Superpower";
constexpr std::string_view kPopupOpenState = "PopupOpen";
// Where the text panel sits unless a lesson moves it.
constexpr Vec3 kTextHolderPosition = {0, -1.5f, 0};
// The wait a lesson that cannot go on leaves before the waves come, as the lessons' own.
constexpr float kRestartDelay = 2.0f;
// The wait before the current wave goes on from customZombies, when a lesson inside it had to end.
constexpr float kResumeDelay = 0.5f;

// RunningLesson returns a reference, so its empty answer needs a string that outlives the call.
const std::string kEmpty;

// The in-game controls a lesson's text locks, below the interface root.
constexpr std::string_view kButtonPause = "Header/ButtonPause";
constexpr std::string_view kHeaderCoins = "Header/CoinsHolderHolder";
// Ties a button to the lesson that teaches it, so SetInterfaceControls can leave that one usable.
// `lesson` must be spelled as in Lessons().
struct SuperpowerControl {
  std::string_view path;
  std::string_view lesson;
};
constexpr SuperpowerControl kSuperpowerControls[] = {
    {"SuperpowersHolder/ButtonBomb", "Bomb"},
    {"SuperpowersHolder/ButtonLaser", "Laser"},
    {"SuperpowersHolder/ButtonSlow", "SlowTime"},
};

PreferenceStore& Prefs() {
  return Runtime::Current().prefs();
}

// A null root, a path that leads nowhere or an object without a Button is passed over silently.
void SetInteractable(GameObject* root, std::string_view path, bool on) {
  GameObject* o = root ? root->Find(path) : nullptr;
  if (Button* b = o ? o->GetComponent<Button>() : nullptr) b->interactable = on;
}

}  // namespace

// Neighbouring literals join into one text and only the commas separate entries. A lost comma
// would still compile: two texts would merge, the later ones would move up one index and the last
// would be empty.
const std::array<std::string, Tutorial::kTextCount> Tutorial::TutorialTexts = {
    "Tap on the zombie to kill it.",
    "Slide over multiple zombies \nto kill them all at the same time.",
    "Tap on the coin to collect it\nbefore it disappears.",
    "Don't tap on spikes, \nthey will harm you.\n\n\nTap to continue",
    "Meet the Zombie Runner,\nit's very fast.\nTap or slide to kill it.",
    "Mighty finger unlocked!\n\nIt protects you from the spikes.\n\n\nIt's free the first time.",
    "The child is your friend,\ndon't tap on it\nbecause you'll lose.",
    "Meet the Zig-Zag Zombie, \nit changes direction.\n\nTap to continue",
    "Meet the Armor Zombie.\nTap to destroy armor,\nthen tap to kill it.\nYou can't slide over it.",
    "Bomb superpower unlocked!\nUse it to destroy\nall zombies on the screen.\n\nIt's free the "
    "first time.",
    "Fire touch unlocked!\n\nSlide to burn everything.\n\nIt's free the first time.",
    "Speed Boost speeds up zombies\nfor a short period of time.\n\nTap to continue",
    "Meet the Skater Zombie.\nSlide to remove it from the skate,\nthen tap or slide to kill it.",
    "Laser superpower unlocked!\nUse it to burn zombies\nwhen they are near you.\n\nIt's free the "
    "first time.",
    "Meet the Trash Can Zombie.\nSlide upwards to remove the\ntrash can, then tap\nor slide to "
    "kill it.",
    "Slow Time superpower\nunlocked!\n\nUse it to slow down\nall zombies temporarily.\n\nIt's free "
    "the first time.",
    "Extra Lives unlocked!\n\nYou get 2 more lives\non this level.\n\nIt's free the first time.",
    "Meet the Flying Zombie.\nDon't touch it, it'll go away.",
    "Meet the Levitating Zombie.\nIt can be killed\nonly when on the ground.",
    "Meet the Zombie Protector.\nIt casts shields on others,\ntap them repeatedly\nto weaken it "
    "and "
    "remove\nthe shields.",
    "This is a portal.\nIt teleports zombies near you.\n\nTap to continue",
};

// The names are plain strings for calls by name. When a method is renamed its string has to stay,
// or those calls no longer find it.
Tutorial::Tutorial() {
  Expose("LoadXML", &Tutorial::LoadXML);
  Expose("CheckTutorialStatus", &Tutorial::CheckTutorialStatus);
  Expose("ChangeHandAnimation", &Tutorial::ChangeHandAnimation);
  Expose("TutorialDone", &Tutorial::TutorialDone);
  Expose("SaveTutorial", &Tutorial::SaveTutorial);
  Expose("ReturnOriginalPriceIfNeeded", &Tutorial::ReturnOriginalPriceIfNeeded);
  Expose("RegularZombieTutorial", &Tutorial::RegularZombieTutorial);
  Expose("ObstacleSpikesTutorial", &Tutorial::ObstacleSpikesTutorial);
  Expose("RunningZombieTutorial", &Tutorial::RunningZombieTutorial);
  Expose("MightyFingerTutorial", &Tutorial::MightyFingerTutorial);
  Expose("ChildTutorial", &Tutorial::ChildTutorial);
}

void Tutorial::Configure(const Properties& p) {
  tutorialObjectPath_ = p.GetString("tutorialObject", tutorialObjectPath_);
}

// An overlay that is already set wins over the path. Having none is allowed: the overlay helpers
// then do nothing, and the lessons still run.
void Tutorial::Awake() {
  if (!tutorialObject && !tutorialObjectPath_.empty())
    tutorialObject = FindObjectPath(Runtime::Current(), tutorialObjectPath_);
  if (!tutorialObject)
    Log::Warn("Tutorial: no overlay at " + QuotedText(tutorialObjectPath_) +
              "; lessons run without highlight, hand or text");
}

// Clears both lists first, so a second call does not double the nodes. Saved progress is parsed
// before the file because each node takes its completed flag from it. If the file cannot be read,
// the parsed progress stays in memory and the store is left alone.
void Tutorial::LoadXML() {
  tutorialDictionary.clear();
  listOfTutorialNodes.clear();
  PreferenceStore& prefs = Prefs();
  const std::optional<std::string> saved = prefs.FindString(std::string(PrefKeys::kTutorial));
  if (saved) {
    ParsedProgress parsed = ParseProgress(*saved);
    for (const std::string& issue : parsed.issues) Log::Warn("Tutorial: saved progress: " + issue);
    tutorialDictionary = std::move(parsed.dictionary);
  }

  const std::optional<std::string> xml = Assets::LoadText(kFileName);
  if (!xml) {
    // Nothing is written: a string built now would miss every level of the file.
    Log::Error("Tutorial: the tutorial file \"" + std::string(kFileName) +
               "\" cannot be read; no level has lessons");
    return;
  }
  ParsedTutorialFile file = ParseTutorialFile(*xml, std::string(kFileName));
  for (const std::string& issue : file.issues) Log::Warn("Tutorial: " + issue);
  if (!file.readable) return;
  fileRead_ = true;

  // The first item is written as level 1 whatever the file's first id is.
  std::string fresh = "1#False";
  int missing = 0;
  for (size_t i = 0; i < file.nodes.size(); ++i) {
    TutorialNode& node = file.nodes[i];
    if (saved) {
      // A level the saved string does not know (the file grew) starts not done and is
      // written with the next save.
      if (!tutorialDictionary.Contains(node.level)) {
        ++missing;
        tutorialDictionary.Set(node.level, false);
      }
      node.completed = tutorialDictionary.Get(node.level);
    } else {
      // The first item is already in `fresh`, so it is skipped here. Levels 1, 3 and 5 give
      // "1#False_3#False_5#False".
      if (i > 0) fresh.append("_").append(std::to_string(node.level)).append("#False");
      tutorialDictionary.Set(node.level, false);
      node.completed = false;
    }
    // The node is moved away here, so this has to stay its last use in the loop.
    listOfTutorialNodes.push_back(std::move(node));
  }
  if (missing > 0)
    Log::Warn("Tutorial: the saved progress lacks " + std::to_string(missing) +
              " lesson level(s) of the file; they count as not done");
  // Written at once on a first start, so the next start finds a saved string and takes the other
  // branch.
  if (!saved) {
    prefs.SetString(std::string(PrefKeys::kTutorial), fresh);
    prefs.Save();
  }
}

// Takes the first unfinished node of the level as a copy, so the steps CheckTutorialStatus makes
// in currentTutorial do not touch the list. When it returns false, currentTutorial keeps its
// earlier value.
bool Tutorial::CheckIfTutorialLevel(int level) {
  for (const TutorialNode& node : listOfTutorialNodes)
    if (node.level == level && !node.completed) {
      currentTutorial = node;
      return true;
    }
  return false;
}

// Maps the names used in the nodes to the coroutines, built once on first use. A new lesson needs
// an entry here; without one StartLesson reports it as unknown and ends it.
const std::vector<Tutorial::LessonEntry>& Tutorial::Lessons() {
  static const std::vector<LessonEntry> kLessons = {
      {"RegularZombie", &Tutorial::RegularZombie},
      {"ObstacleSpikes", &Tutorial::ObstacleSpikes},
      {"RunningZombie", &Tutorial::RunningZombie},
      {"MightyFinger", &Tutorial::MightyFinger},
      {"Child", &Tutorial::Child},
      {"ZigZagZombie", &Tutorial::ZigZagZombie},
      {"ArmorZombie", &Tutorial::ArmorZombie},
      {"Bomb", &Tutorial::Bomb},
      {"FireTouch", &Tutorial::FireTouch},
      {"SpeedBoost", &Tutorial::SpeedBoost},
      {"SkateZombie", &Tutorial::SkateZombie},
      {"Laser", &Tutorial::Laser},
      {"TrashcanZombie", &Tutorial::TrashcanZombie},
      {"SlowTime", &Tutorial::SlowTime},
      {"ExtraLives", &Tutorial::ExtraLives},
      {"FlyAroundZombie", &Tutorial::FlyAroundZombie},
      {"LevitatingZombie", &Tutorial::LevitatingZombie},
      {"ProtectorZombie", &Tutorial::ProtectorZombie},
      {"Portal", &Tutorial::Portal},
  };
  return kLessons;
}

// Both arguments are ignored: the lesson comes from currentTutorial, so CheckIfTutorialLevel must
// have found a node before.
void Tutorial::ResolveTutorial(int, std::string) {
  StartLesson(currentTutorial.currentUnlockable);
}

// Stops early without a wave loader because the lessons' helpers rely on one; TakeLessonZombie
// uses Manager() without testing it.
void Tutorial::StartLesson(const std::string& name) {
  if (!Manager()) {
    Log::Error("Tutorial: no wave loader in the scene; lesson " + QuotedText(name) +
               " does not start");
    return;
  }
  for (const LessonEntry& entry : Lessons())
    if (entry.name == name) {
      StartCoroutine(name, RunLesson(name, entry.routine));
      return;
    }
  // An unknown lesson must not leave the level waiting. Before the waves it restarts them, inside
  // a wave it resumes that wave, and elsewhere it starts nothing. The choice is made before the
  // call, since LessonCannotGoOn may move currentPlace on to the second lesson.
  const std::string& place = currentTutorial.currentPlace;
  LessonCannotGoOn("there is no lesson " + QuotedText(name),
                   place == kPlaceBeforeStartWaves ? Resume::RestartWaves
                   : place == kPlaceResolveWaves   ? Resume::ResumeWave
                                                   : Resume::Nothing);
}

// `name` is taken by value because the coroutine outlives the caller's string, which may be
// currentUnlockable itself and change on the way. The name is searched for at the end, not popped,
// since a second lesson can start while the first is still listed.
Routine Tutorial::RunLesson(std::string name, Lesson lesson) {
  runningLessons_.push_back(name);
  co_await (this->*lesson)();
  const auto it = std::find(runningLessons_.begin(), runningLessons_.end(), name);
  if (it != runningLessons_.end()) runningLessons_.erase(it);
}

// With two lessons overlapping, this is the one started last. The reference is good only until the
// list changes.
const std::string& Tutorial::RunningLesson() const {
  return runningLessons_.empty() ? kEmpty : runningLessons_.back();
}

// The label keeps its last text after the panel is hidden, so the panel's visibility decides
// first.
std::string Tutorial::ShownText() const {
  GameObject* holder = Overlay(kTextHolder);
  if (!holder || !holder->activeInHierarchy()) return {};
  GameObject* label = Overlay(kText);
  const Text* text = label ? label->GetComponent<Text>() : nullptr;
  return text ? text->text : std::string();
}

// Called when a lesson ends. With "Bomb" followed by "Laser", the first call moves the node on to
// "Laser"; the second finds currentUnlockable different from the first lesson and finishes. A node
// without a second lesson finishes on the first call.
void Tutorial::CheckTutorialStatus() {
  TutorialNode& node = currentTutorial;
  if (node.currentUnlockable != node.unlockable || node.unlockable2.empty()) {
    continueWithWave = true;
    tutorialDone = true;
    return;
  }
  // The name and place change before StartLesson, which reads the place when the lesson is
  // unknown.
  node.currentUnlockable = node.unlockable2;
  node.currentPlace = node.place2;
  // The second lesson starts here only when the first was taught inside a wave. For other pairs
  // just the node moves on, ready for ResolveTutorial. A superpower lesson lets the wave run on
  // beside it, while one resolved in the wave leaves continueWithWave as it was.
  if (node.place == kPlaceResolveWaves &&
      (node.place2 == kPlaceResolveWaves || node.place2 == kPlaceSuperpower)) {
    StartLesson(node.currentUnlockable);
    if (node.place2 == kPlaceSuperpower) continueWithWave = true;
  }
}

// Puts back what a lesson may have changed: the price, the kill guard, the held field, the overlay
// and the controls. The warning comes first, because CheckTutorialStatus may replace the lesson
// name it prints. Nothing here marks the level's lessons as done.
void Tutorial::LessonCannotGoOn(const std::string& why, Resume resume) {
  Log::Warn("Tutorial: level " + std::to_string(currentTutorial.level) + " lesson " +
            QuotedText(currentTutorial.currentUnlockable) + " cannot go on: " + why +
            "; it ends and the level goes on");
  RestorePrice();
  Enemy::preventFromKillingOnTrigger = false;
  if (EnemyManager* manager = Manager()) manager->fieldHeld = false;
  ShowOverlay(kEnemiesBlocker, false);
  ShowOverlay(kColliderClick, false);
  TutorialDone();
  CheckTutorialStatus();
  EnemyManager* manager = Manager();
  if (!manager) return;
  // A resumed wave also needs continueWithWave: CheckTutorialStatus may just have started a second
  // lesson that still holds it. customZombies is the first enemy not yet shown, so after two the
  // wave goes on from index 2.
  if (resume == Resume::RestartWaves) {
    manager->StartWavesAndResetEnemiesNumbers(kRestartDelay);
  } else if (resume == Resume::ResumeWave && continueWithWave) {
    manager->SpawnWaveWithCustomIndex(kResumeDelay, customZombies);
  }
}

// The hand goes to the highlight minus the offset: a highlight at (1, 2, 0) with an offset of
// (0.5, 1, 0) puts it at (0.5, 1, 0).
void Tutorial::SetTutorialElements(Vec3 highlightPosition, Vec3 handHolderOffset,
                                   const std::string& handAnimation,
                                   const std::string& tutorialText, bool colliderActive) {
  MoveOverlay(kHighlight, highlightPosition);
  ShowOverlay(kHighlight, true);
  MoveOverlay(kHandHolder, highlightPosition - handHolderOffset);
  ShowOverlay(kHandHolder, true);
  if (GameObject* hand = Overlay(kHand))
    if (Animator* animator = hand->GetComponent<Animator>()) animator->Play(handAnimation, 0, 0);
  // The cross marks what must not be tapped while the hand says so.
  if (GameObject* cross = Overlay(kDontClickX)) {
    cross->transform().SetPosition(highlightPosition);
    cross->SetActive(handAnimation == kHandDontClick);
  }
  // The panel returns to its usual place on each call, so a lesson that wants it elsewhere has to
  // move it after this call.
  MoveOverlay(kTextHolder, kTextHolderPosition);
  if (GameObject* label = Overlay(kText))
    if (Text* text = label->GetComponent<Text>()) text->text = tutorialText;
  if (GameObject* holder = Overlay(kTextHolder)) {
    holder->SetActive(true);
    if (Animator* animator = holder->GetComponent<Animator>())
      animator->Play(kPopupOpenState, 0, 0);
  }
  // False leaves the tap collider as it is and does not hide it. TutorialDone does not hide it
  // either.
  if (colliderActive) ShowOverlay(kColliderClick, true);
  SetInterfaceControls(false, true);
}

// Only clears the display and unlocks the controls. The enemies blocker is not touched, and the
// tutorialDone flag is set by CheckTutorialStatus, not here.
void Tutorial::TutorialDone() {
  ShowOverlay(kHighlight, false);
  ShowOverlay(kHandHolder, false);
  ShowOverlay(kTextHolder, false);
  ShowOverlay(kDontClickX, false);
  SetInterfaceControls(true, false);
}

// During the "Bomb" lesson, a lock with `exceptTaught` turns off pause, coins, laser and slow time
// but leaves the bomb button as it was, so the player can press it.
void Tutorial::SetInterfaceControls(bool interactable, bool exceptTaught) const {
  CanvasButtons* screens = CanvasButtons::Instance();
  GameObject* root = screens ? &screens->gameObject() : nullptr;
  if (!root) return;
  SetInteractable(root, kButtonPause, interactable);
  SetInteractable(root, kHeaderCoins, interactable);
  for (const SuperpowerControl& c : kSuperpowerControls) {
    if (exceptTaught && currentTutorial.currentUnlockable == c.lesson) continue;
    // A power still running gets its button back when it ends; given back now, it could be
    // bought again for the one effect.
    if (interactable && screens->SuperpowerRunning(c.path)) continue;
    SetInteractable(root, c.path, interactable);
  }
}

// Clears any turn of the hand's holder first, so the new animation plays upright.
void Tutorial::ChangeHandAnimation(const std::string& animationName) {
  if (GameObject* holder = Overlay(kHandHolder)) holder->transform().SetLocalRotation(0);
  if (GameObject* hand = Overlay(kHand))
    if (Animator* animator = hand->GetComponent<Animator>()) animator->Play(animationName);
}

// Marks the whole level, even when it has two lessons, and writes the full dictionary at once. The
// nodes' own completed flags follow at the next LoadXML.
void Tutorial::SaveTutorial(int level) {
  tutorialDictionary.Set(level, true);
  PreferenceStore& prefs = Prefs();
  prefs.SetString(std::string(PrefKeys::kTutorial), ProgressString(tutorialDictionary));
  prefs.Save();
}

// Returns the address of the shared price so that it can be both read and set; an unknown code
// gives nullptr.
int* Tutorial::PriceField(std::string_view code) {
  if (code == "MF") return &GlobalVariables::price_MightyFinger;
  if (code == "FT") return &GlobalVariables::price_FireTouch;
  if (code == "EL") return &GlobalVariables::price_ExtraLives;
  if (code == "BO") return &GlobalVariables::price_Bomb;
  if (code == "LA") return &GlobalVariables::price_Laser;
  if (code == "SL") return &GlobalVariables::price_SlowTime;
  return nullptr;
}

// `field` must not be null and must be the one PriceField gives for `code`, since RestorePrice
// looks it up again by code. Only one price is remembered, so restore it before setting another.
// For "BO" at 50, originalPrice becomes 50 and the price 0 until RestorePrice.
void Tutorial::SetPrice(std::string_view code, int* field) {
  originalPrice = *field;
  powerUpWithChangedPrice = std::string(code);
  *field = 0;
}

// An empty code means no price is changed. Clearing it makes repeated calls harmless, as when a
// lesson restores the price and OnDestroy runs later.
void Tutorial::RestorePrice() {
  if (powerUpWithChangedPrice.empty()) return;
  if (int* field = PriceField(powerUpWithChangedPrice)) *field = originalPrice;
  powerUpWithChangedPrice.clear();
}

void Tutorial::ReturnOriginalPriceIfNeeded() {
  RestorePrice();
}

void Tutorial::OnDestroy() {
  // Every way out of the level ends here (restart, next, home from any screen, quit): a
  // price a lesson set to 0 must not stay 0 for the rest of the run.
  RestorePrice();
}

// The flag reads the other way round from the name: false holds the enemies and true lets them go.
// If the manager's object takes the message, the work is left to that receiver and the rest is
// skipped.
void Tutorial::FreezePresentEnemies(bool enable) {
  EnemyManager* manager = Manager();
  if (!manager) return;
  if (manager->gameObject().SendMessage("FreezePresentEnemiesForTutorial", enable ? 1 : 0)) return;
  manager->fieldHeld = !enable;
  // The count may be negative or larger than the list, so it is bounded on both sides before
  // indexing.
  const size_t count = std::min(manager->spawnedEnemies.size(),
                                static_cast<size_t>(std::max(manager->numberOfSpawnedEnemies, 0)));
  for (size_t i = 0; i < count; ++i) {
    GameObject* zombie = manager->spawnedEnemies[i];
    // Enemies not yet brought in are skipped. allowZMoving is cleared in both directions, so
    // releasing the enemies does not turn it back on.
    if (!zombie->activeSelf()) continue;
    if (Enemy* enemy = EnemyOf(zombie)) {
      enemy->stopMoving = !enable;
      enemy->allowZMoving = false;
    }
    SetColliderEnabled(zombie, enable);
  }
}

// The manager on this object comes before the shared instance. The result can be null, so callers
// test it or rely on StartLesson having done so.
EnemyManager* Tutorial::Manager() const {
  if (EnemyManager* own = gameObject().GetComponent<EnemyManager>()) return own;
  return EnemyManager::Instance();
}

GameObject* Tutorial::Overlay(std::string_view path) const {
  return tutorialObject ? tutorialObject->Find(path) : nullptr;
}

void Tutorial::ShowOverlay(std::string_view path, bool on) const {
  if (GameObject* o = Overlay(path)) o->SetActive(on);
}

// Switches only the collider and leaves the object active, where ShowOverlay would switch the
// whole object.
void Tutorial::SetOverlayColliderEnabled(bool on) const {
  GameObject* o = Overlay(kColliderClick);
  if (Collider2D* c = o ? o->GetComponent<Collider2D>() : nullptr) c->SetEnabled(on);
}

void Tutorial::MoveOverlay(std::string_view path, Vec3 world) const {
  if (GameObject* o = Overlay(path)) o->transform().SetPosition(world);
}

Enemy* Tutorial::EnemyOf(GameObject* zombie) {
  return zombie ? zombie->GetComponent<Enemy>() : nullptr;
}

void Tutorial::SetColliderEnabled(GameObject* zombie, bool on) {
  if (Collider2D* c = zombie ? zombie->GetComponent<Collider2D>() : nullptr) c->SetEnabled(on);
}

// The index just past the current wave's last enemy, which relies on spawnedEnemies holding the
// waves in order. Waves of 3, 4 and 5 enemies with currentWave 1 give 7. The size is cast before
// subtracting, so an empty wave list gives -1 and the loop does not run.
int Tutorial::CurrentWaveEnd() const {
  const EnemyManager* manager = Manager();
  if (!manager) return 0;
  int end = 0;
  const int last = std::min(manager->currentWave, static_cast<int>(manager->waves.size()) - 1);
  for (int w = 0; w <= last; ++w)
    end += ParseWave(manager->waves[static_cast<size_t>(w)]).CountEnemiesFrom(0);
  return std::min(end, static_cast<int>(manager->spawnedEnemies.size()));
}

// On nullptr the lesson has already been ended through LessonCannotGoOn, so the caller must stop
// there. customZombies advances only on success and so keeps pointing at the next enemy to show.
GameObject* Tutorial::TakeLessonZombie(std::string_view what) {
  Manager()->numberOfSpawnedEnemies = 1;
  GameObject* zombie = TakeZombie(customZombies, 0);
  if (!zombie) {
    LessonCannotGoOn("the wave has no " + std::string(what) + " left to show", Resume::ResumeWave);
    return nullptr;
  }
  ++customZombies;
  return zombie;
}

// Refuses an index past the current wave even when the list goes on with later ones.
// spawnEnemyIndex advances so the manager counts this enemy as brought in. Only x changes, and the
// collider stays off until it is switched on again.
GameObject* Tutorial::TakeZombie(int index, float x) {
  EnemyManager* manager = Manager();
  if (!manager || index < 0 || index >= CurrentWaveEnd()) return nullptr;
  GameObject* zombie = manager->spawnedEnemies[static_cast<size_t>(index)];
  zombie->SetActive(true);
  ++manager->spawnEnemyIndex;
  const Vec3 at = zombie->transform().position();
  zombie->transform().SetPosition({x, at.y, at.z});
  SetColliderEnabled(zombie, false);
  return zombie;
}

// This and the four methods below start a fixed lesson whatever currentTutorial holds. The node
// still decides which superpower button stays usable and how a failed lesson goes on.
void Tutorial::RegularZombieTutorial() {
  StartLesson("RegularZombie");
}
void Tutorial::ObstacleSpikesTutorial() {
  StartLesson("ObstacleSpikes");
}
void Tutorial::RunningZombieTutorial() {
  StartLesson("RunningZombie");
}
void Tutorial::MightyFingerTutorial() {
  StartLesson("MightyFinger");
}
void Tutorial::ChildTutorial() {
  StartLesson("Child");
}

}  // namespace ht
