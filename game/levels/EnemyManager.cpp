/*
 * Turns a level's wave and obstacle strings into play: it places the field objects, builds a pool
 * of inactive zombies and then wakes them wave by wave. After loading, control runs in a ring:
 * StartWaves announces a wave, ResolveWave answers the end of its title, SpawnWave counts and
 * activates zombies, and CheckSlainEnemies closes the wave and leads back to StartWaves. The steps
 * share currentWave, the spawned and slain counters, and spawnEnemyIndex, which walks the pool.
 * Pool and spawner must read a wave through the same filter, Spawnable, or their orders drift
 * apart. On a tutorial level the lesson can take over at set places.
 */
#include "game/levels/EnemyManager.h"

#include <algorithm>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/enemies/Portal.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"

namespace ht {
namespace {

// Lesson places at which the scheduler hands over to the tutorial driver.
constexpr std::string_view kPlaceBeforeStartWaves = "BeforeStartWaves";
constexpr std::string_view kPlaceResolveWaves = "ResolveWaves";
// Unlike the other two places, this one does not stop the sequence: ResolveWave calls the driver
// and still starts the first wave.
constexpr std::string_view kPlaceSuperpower = "Superpower";
constexpr int kFinalWaveIndex = kWavesPerLevel - 1;
// A damaged string can hold thousands of faults; the log keeps the first few of each.
constexpr size_t kIssuesLoggedPerString = 10;

}  // namespace

// Each slot ties a setting's key to the member that receives its template. The name starts empty,
// and ResolveTemplates leaves a slot without a name alone.
EnemyManager::EnemyManager()
    : templateSlots_{
          {"regularEnemy", &EnemyManager::regularEnemy, {}},
          {"runningEnemy", &EnemyManager::runningEnemy, {}},
          {"zigZagEnemy", &EnemyManager::zigZagEnemy, {}},
          {"armorEnemy", &EnemyManager::armorEnemy, {}},
          {"liquidEnemy", &EnemyManager::liquidEnemy, {}},
          {"driverEnemy", &EnemyManager::driverEnemy, {}},
          {"levitateEnemy", &EnemyManager::levitateEnemy, {}},
          {"protectorEnemy", &EnemyManager::protectorEnemy, {}},
          {"child", &EnemyManager::child, {}},
          {"flyAroundEnemy", &EnemyManager::flyAroundEnemy, {}},
          {"obstacleSpikes", &EnemyManager::obstacleSpikes, {}},
          {"speedBoost", &EnemyManager::speedBoost, {}},
          {"portal", &EnemyManager::portal, {}},
      } {
  Expose("LoadWavesInLevel", &EnemyManager::LoadWavesInLevel);
  Expose("ResolveWave", &EnemyManager::ResolveWave);
  Expose("CheckSlainEnemies", &EnemyManager::CheckSlainEnemies);
  Expose("StartWavesAndResetEnemiesNumbers", &EnemyManager::StartWavesAndResetEnemiesNumbers);
}

// Current values serve as the fallbacks, so a setting that is absent keeps its default, such as
// 0.7 for waveDelay.
void EnemyManager::Configure(const Properties& p) {
  for (TemplateSlot& slot : templateSlots_) slot.name = p.GetString(slot.setting, slot.name);
  firstWaveDelay = p.GetFloat("firstWaveDelay", firstWaveDelay);
  waveDelay = p.GetFloat("waveDelay", waveDelay);
  showZombieTime = p.GetFloat("showZombieTime", showZombieTime);
}

// A field that is already set wins over its configured name. A field can still be null afterwards,
// so code that clones a template has to allow for that.
void EnemyManager::ResolveTemplates() {
  for (const TemplateSlot& slot : templateSlots_) {
    if (this->*slot.field || slot.name.empty()) continue;
    this->*slot.field = Assets::Template(slot.name);
  }
}

std::string EnemyManager::Where() const {
  return "level " + std::to_string(totalLevel);
}

float EnemyManager::CameraAspect() const {
  if (const Camera* camera = Camera::main()) return camera->aspect();
  // No camera awake yet: the screen's own shape narrows the columns the same way.
  const Runtime& runtime = Runtime::Current();
  // Guards the division below; the grid is then built from an aspect of 0.
  if (runtime.screenWidth <= 0 || runtime.screenHeight <= 0) return 0;
  return static_cast<float>(runtime.screenWidth) / static_cast<float>(runtime.screenHeight);
}

// The order matters: LoadXML clones the templates, places obstacles on the grid, sends to the
// canvas and asks the tutorial script for its level, so all four must be set up before it runs.
void EnemyManager::Awake() {
  ResolveTemplates();
  grid = FieldGrid(CameraAspect());
  spawnedEnemies.clear();

  canvas = Runtime::Current().Find(kCanvasName);
  if (!canvas) Log::Error("EnemyManager: the scene has no \"Canvas\"; no wave titles");
  tutorialScript = gameObject().GetComponent<Tutorial>();
  if (tutorialScript) tutorialScript->LoadXML();
  LoadXML();
}

// The side walls are static, so a bound that is not found keeps whatever value it had before.
void EnemyManager::Start() {
  slowTimeActive = false;
  if (GameObject* camera = Runtime::Current().FindWithTag("MainCamera")) {
    if (GameObject* left = camera->Find("LeftBound"))
      leftBoundForEnemy = left->transform().position().x;
    if (GameObject* right = camera->Find("RightBound"))
      rightBoundForEnemy = right->transform().position().x;
  } else {
    Log::Warn("EnemyManager: no camera tagged \"MainCamera\"; fly-around walls stay at " +
              std::to_string(leftBoundForEnemy) + ", " + std::to_string(rightBoundForEnemy));
  }
  numberOfProtectorsInGame = 0;
  shieldOn = false;
  numberOfSpawnedEnemies = 0;
  numberOfSlainEnemies = 0;
}

// A tutorial level takes its waves and obstacles from the lesson node and never opens the level
// file. Both paths then log issues, place field objects and build the pool in the same order.
void EnemyManager::LoadXML() {
  totalLevel = GlobalVariables::TotalLevelIndex();

  if (tutorialScript && tutorialScript->CheckIfTutorialLevel(totalLevel)) {
    const TutorialNode& node = tutorialScript->currentTutorial;
    // Set before ResolveObstacles, which reads it to put the portal at x = 0 instead of in a
    // random column.
    tutorialLevel = totalLevel;
    waves = {node.wave1, node.wave2, node.wave3};
    obstacles = node.obstacles;
    LogWaveIssues();
    ResolveObstacles();
    InstantiateAllEnemies();
    if (canvas) canvas->SendMessage("SetTutorialPresent", 1);
    tutorialUnlockable = node.unlockable + "|" + node.unlockable2;
    return;
  }

  // Emptied first, so an unreadable file or an unresolved level leaves three empty waves. The pool
  // then stays empty and StartWaves refuses to run.
  waves = {};
  obstacles.clear();
  const std::optional<std::string> xml = Assets::LoadText(kLevelFileName);
  if (!xml) {
    Log::Error(Where() + ": the level file \"" + std::string(kLevelFileName) +
               "\" cannot be read; the level has no waves");
  } else {
    std::vector<std::string> diagnostics;
    const std::optional<LevelEntry> entry = ResolveLevel(*xml, totalLevel, diagnostics);
    for (const std::string& line : diagnostics) Log::Warn(line);
    if (entry) {
      waves = entry->waves;
      obstacles = entry->obstacles;
    }
  }
  LogWaveIssues();
  ResolveObstacles();
  InstantiateAllEnemies();
}

void EnemyManager::LogWaveIssues() {
  for (size_t w = 0; w < waves.size(); ++w)
    for (const std::string& line :
         DescribeAll(ParseWave(waves[w]).issues, "mini-wave", kIssuesLoggedPerString))
      Log::Warn(Where() + " wave " + std::to_string(w + 1) + ": " + line);
}

// Items are handled in the order of the string, and that order counts: an earlier item keeps a
// contested cell, and a portal sees only the columns left by the items before it.
void EnemyManager::ResolveObstacles() {
  const ParsedObstacles parsed = ParseObstacles(obstacles);
  for (const std::string& line : DescribeAll(parsed.issues, "item", kIssuesLoggedPerString))
    Log::Warn(Where() + " obstacles: " + line);
  int crowded = 0;  // items on a cell that already holds a field object
  int firstCrowded = 0;

  Runtime& runtime = Runtime::Current();
  for (const ObstacleItem& item : parsed.items) {
    if (item.kind == ObstacleKind::Portal) {
      // Only the field objects placed so far narrow the portal's first column.
      const std::vector<float>& columns = grid.validStartPositionsForPortalX;
      // Stored even if the portal itself is then left out; with several portal items the last
      // delay stays.
      delayForPortalRespawn = item.portalDelay;
      if (!portal) {
        Log::Error(Where() + ": no portal template; the level's portal is left out");
        continue;
      }
      // A tutorial level passes even with no free column, because its portal does not use the
      // list.
      if (columns.empty() && tutorialLevel < 0) {
        Log::Warn(Where() + ": every column of the portal's row is taken; no portal");
        continue;
      }
      const float x =
          tutorialLevel >= 0
              ? 0.0f
              : columns[static_cast<size_t>(Random::Range(0, static_cast<int>(columns.size())))];
      GameObject& placed = runtime.Instantiate(*portal, Vec3(x, FieldGrid::portalStartPosY, 0));
      placed.transform().SetRotation(0);
      if (Portal* behaviour = placed.GetComponent<Portal>())
        behaviour->portalRespawnTime = item.portalDelay;
      portalTransform = &placed.transform();
      portalExists = true;
      continue;
    }
    const GameObject* source = item.kind == ObstacleKind::Spikes ? obstacleSpikes : speedBoost;
    // The cell is asked for before the template is checked, so an item on a taken cell counts as
    // crowded even if its template is missing too.
    const std::optional<Vec2> cell = grid.Place(item);
    if (!cell) {
      // The old count is tested, so only the first crowded item is remembered. Parts count from 0
      // and are logged from 1.
      if (crowded++ == 0) firstCrowded = item.part;
      continue;
    }
    if (!source) {
      Log::Error(Where() + ": no " +
                 (item.kind == ObstacleKind::Spikes ? "spikes" : "speed-boost") +
                 " template; obstacle item " + std::to_string(item.part + 1) + " is left out");
      continue;
    }
    GameObject& placed =
        runtime.Instantiate(*source, Vec3(*cell, source->transform().localPosition().z));
    placed.transform().SetRotation(0);
  }
  if (crowded > 0)
    Log::Warn(Where() + " obstacles: " + std::to_string(crowded) +
              " item(s) on a cell that already holds a field object are skipped (the first is "
              "item " +
              std::to_string(firstCrowded + 1) + ")");
}

const GameObject* EnemyManager::TemplateForCode(std::string_view code) const {
  // An unknown code is mapped to a tutorial kind on purpose: no case handles those, so it falls to
  // the default and gives null, the same answer as a known code without a template.
  switch (EnemyTypeForCode(code).value_or(EnemyType::TutorialRegular)) {
    case EnemyType::Regular:
      return regularEnemy;
    case EnemyType::Running:
      return runningEnemy;
    case EnemyType::ZigZag:
      return zigZagEnemy;
    case EnemyType::Armor:
      return armorEnemy;
    case EnemyType::Liquid:
      return liquidEnemy;
    case EnemyType::Levitate:
      return levitateEnemy;
    case EnemyType::Driver:
      return driverEnemy;
    case EnemyType::Protector:
      return protectorEnemy;
    case EnemyType::Child:
      return child;
    case EnemyType::FlyAround:
      return flyAroundEnemy;
    default:
      return nullptr;
  }
}

// Counts are set to zero instead of items being erased, so mini-wave indexes and pauses stay as
// written and a start index still points at the same mini-wave. With 3 WA and 2 LE and no levitate
// template, the wave counts 3 zombies.
ParsedWave EnemyManager::Spawnable(std::string_view wave) const {
  ParsedWave parsed = ParseWave(wave);
  for (MiniWave& miniWave : parsed.miniWaves)
    for (SpawnItem& item : miniWave.items)
      if (!TemplateForCode(item.code)) item.count = 0;
  return parsed;
}

void EnemyManager::InstantiateAllEnemies() {
  Runtime& runtime = Runtime::Current();
  std::vector<std::string_view> missing;
  for (const std::string& wave : waves) {
    for (const MiniWave& miniWave : ParseWave(wave).miniWaves)
      for (const SpawnItem& item : miniWave.items)
        if (item.count > 0 && !TemplateForCode(item.code) &&
            std::find(missing.begin(), missing.end(), item.code) == missing.end())
          missing.push_back(item.code);
    for (std::string_view code : Spawnable(wave).PoolOrder()) {
      // The dereference relies on Spawnable having zeroed the items without a template, so that
      // the pool order names none of them.
      const GameObject& source = *TemplateForCode(code);
      // Inactive before it joins the scene: its start-up belongs to its spawn.
      std::unique_ptr<GameObject> zombie = source.Clone();
      zombie->SetActive(false);
      const Vec3 at = source.transform().localPosition();
      zombie->transform().SetLocalPosition({at.x, FieldGrid::kSpawnY, at.z});
      spawnedEnemies.push_back(&runtime.AddRoot(std::move(zombie)));
    }
  }
  for (std::string_view code : missing)
    Log::Error(Where() + ": no template for enemy code \"" + std::string(code) +
               "\"; those zombies are left out of the waves");
  // One zombie in one wave is enough; a single empty wave is skipped later by SpawnWave.
  levelPlayable_ = !spawnedEnemies.empty();
  if (!levelPlayable_)
    Log::Error(Where() + " has no enemy to spawn in any wave; it cannot be played");
}

bool EnemyManager::OnUnfinishedTutorialLevel() const {
  return tutorialLevel >= 0 && tutorialScript && !tutorialScript->tutorialDone;
}

// Announces the wave at index currentWave but does not advance it; SpawnWave does that. Values 0
// to 2 lead to a title, and 3, reached once the last wave has begun, leads to the level-completed
// screen.
Routine EnemyManager::StartWaves(float initialDelay) {
  if (OnUnfinishedTutorialLevel() && currentWave == 0 &&
      tutorialScript->currentTutorial.currentPlace == kPlaceBeforeStartWaves) {
    tutorialScript->ResolveTutorial(tutorialLevel, std::string(kPlaceBeforeStartWaves));
    co_return;
  }
  if (!levelPlayable_) {
    Log::Error(Where() + ": nothing to play; the waves do not start");
    co_return;
  }
  if (currentWave < kWavesPerLevel) {
    const std::string title = currentWave == kFinalWaveIndex
                                  ? std::string("FINAL WAVE")
                                  : "WAVE " + std::to_string(currentWave + 1);
    GameObject* label = canvas ? canvas->Find(kWaveTextPath) : nullptr;
    if (Text* text = label ? label->GetComponent<Text>() : nullptr) {
      text->text = title;
    } else if (!titleTextWarned_) {
      titleTextWarned_ = true;
      Log::Warn(Where() + ": no Text at Canvas/" + std::string(kWaveTextPath) +
                " for the wave titles");
    }
    co_await WaitForSeconds(initialDelay);
    ShowWaveTitle();
    co_return;
  }
  // Play stops before the wait, while the completed flag is set only after it, and is set even if
  // nothing on the canvas answers.
  Player::playingActive = false;
  co_await WaitForSeconds(initialDelay);
  levelCompletedCalled = true;
  if (!canvas || !canvas->SendMessage("ShowLevelCompleted"))
    Log::Error(Where() + ": completed, but nothing on the Canvas shows the level-completed screen");
}

void EnemyManager::ShowWaveTitle() {
  // Must come before the fallback below, which calls ResolveWave directly; without the flag that
  // call would be turned away as a repeated title end.
  titlePending_ = true;
  GameObject* holder = canvas ? canvas->Find(kWaveTitleHolderPath) : nullptr;
  GameObject* animated = canvas ? canvas->Find(kWaveTitleAnimatorPath) : nullptr;
  Animator* animator = animated ? animated->GetComponent<Animator>() : nullptr;
  if (holder) holder->SetActive(true);
  if (animator && animator->HasState(kWaveTitleEnterState)) {
    animator->Play(kWaveTitleEnterState, 0, 0);
    return;
  }
  // Without the title the wave must still come, or the level could never end.
  Log::Warn(Where() + ": no \"" + std::string(kWaveTitleEnterState) + "\" animator at Canvas/" +
            std::string(kWaveTitleAnimatorPath) + "; the wave starts without its title");
  ResolveWave();
}

void EnemyManager::LoadWavesInLevel() {
  StartCoroutine(StartWaves(firstWaveDelay));
}

void EnemyManager::ResolveWave() {
  if (!titlePending_) {
    Log::Warn(Where() + ": a wave title ended twice; the wave is spawned once");
    return;
  }
  // Cleared before the lesson checks, so a title end handed to the lesson is used up as well.
  titlePending_ = false;
  if (OnUnfinishedTutorialLevel() && currentWave == 0) {
    const std::string& place = tutorialScript->currentTutorial.currentPlace;
    // The lesson takes over and nothing spawns here; it can start the wave itself through
    // SpawnWaveWithCustomIndex.
    if (place == kPlaceResolveWaves) {
      tutorialScript->ResolveTutorial(tutorialLevel, std::string(kPlaceResolveWaves));
      return;
    }
    if (place == kPlaceSuperpower) {
      tutorialScript->ResolveTutorial(tutorialLevel, std::string(kPlaceSuperpower));
      StartCoroutine(SpawnWave(waves[0], showZombieTime, 0));
      return;
    }
  }
  if (currentWave <= kFinalWaveIndex)
    StartCoroutine(SpawnWave(waves[static_cast<size_t>(currentWave)], showZombieTime, 0));
}

// The wave is taken by value because the coroutine outlives the call that started it. A negative
// start index is treated as 0.
Routine EnemyManager::SpawnWave(std::string wave, float initialDelay, int startIndex) {
  co_await WaitForSeconds(initialDelay);
  // Advanced only after the delay. From here on currentWave is the wave's number counted from 1,
  // and also the index of the next wave.
  ++currentWave;
  // Kept to notice, after a pause, that the game has moved on to another wave.
  const int thisWave = currentWave;
  const ParsedWave parsed = Spawnable(wave);
  const size_t first = startIndex > 0 ? static_cast<size_t>(startIndex) : 0;
  // The whole rest is counted before anything spawns, so the wave cannot end in a pause.
  numberOfSpawnedEnemies += parsed.CountEnemiesFrom(first);
  waveCounted_ = true;
  // Applies only to a wave started from its beginning. CheckWaveEnd ignores a count of 0, so
  // without this skip an empty wave would never end.
  if (first == 0 && numberOfSpawnedEnemies == 0) {
    Log::Warn(Where() + " wave " + std::to_string(currentWave) + " has no enemy; it is skipped");
    StartWavesAndResetEnemiesNumbers(waveDelay);
    co_return;
  }
  for (size_t m = first; m < parsed.miniWaves.size(); ++m) {
    while (fieldHeld) co_await NextFrame();
    const MiniWave& miniWave = parsed.miniWaves[m];
    // Refilled for each mini-wave: columns are distinct within one but may be used again in the
    // next.
    std::vector<float> candidates(grid.spawnPositionsForEnemiesX.begin(),
                                  grid.spawnPositionsForEnemiesX.end());
    for (const SpawnItem& item : miniWave.items) {
      for (int n = 0; n < item.count; ++n) {
        if (candidates.empty() || spawnEnemyIndex < 0 ||
            static_cast<size_t>(spawnEnemyIndex) >= spawnedEnemies.size()) {
          // A lesson took zombies by hand, or the data outgrew the field: this one is not
          // coming, so the wave must not wait for it.
          Log::Warn(Where() + " wave " + std::to_string(currentWave) + " mini-wave " +
                    std::to_string(m + 1) + ": no " +
                    (candidates.empty() ? "free column" : "pooled zombie") +
                    " left; one zombie fewer");
          // Only while the counters are still this wave's: once it has ended they belong
          // to the next one.
          if (!waveCounted_ || currentWave != thisWave) continue;
          // With 5 counted and 4 gone, losing this one makes it 4 of 4. No further zombie would
          // report in, so the wave has to be ended here.
          --numberOfSpawnedEnemies;
          // Counted down to what is already gone (to nothing, when no zombie of the wave
          // was left), the wave is over.
          if (numberOfSlainEnemies >= numberOfSpawnedEnemies)
            StartWavesAndResetEnemiesNumbers(waveDelay);
          continue;
        }
        // The pick is removed after use, so two zombies of a mini-wave cannot share a column.
        // Indexing relies on Range leaving out its upper end.
        const size_t pick =
            static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())));
        SpawnOne(candidates[pick]);
        candidates.erase(candidates.begin() + static_cast<ptrdiff_t>(pick));
      }
    }
    co_await WaitForSeconds(miniWave.pause);
  }
}

// Takes whichever zombie is next in the pool, not one looked up by code, so pool order must equal
// spawn order. The caller checks that the index is in range. The zombie is placed before it is
// activated, so its start-up sees the final position.
void EnemyManager::SpawnOne(float x) {
  GameObject* zombie = spawnedEnemies[static_cast<size_t>(spawnEnemyIndex)];
  ++spawnEnemyIndex;
  const Vec3 at = zombie->transform().position();
  zombie->transform().SetPosition({x, FieldGrid::kSpawnY, at.z});
  zombie->SetActive(true);
}

// Picks the wave at currentWave, which SpawnWave then advances after the delay. The index is a
// mini-wave, so 1 leaves out the first one, and its zombies are not counted.
void EnemyManager::SpawnWaveWithCustomIndex(float delay, int index) {
  if (currentWave < 0 || currentWave > kFinalWaveIndex) {
    Log::Warn(Where() + ": no wave " + std::to_string(currentWave + 1) + " to resume");
    return;
  }
  StartCoroutine(SpawnWave(waves[static_cast<size_t>(currentWave)], delay, index));
}

// The lesson's kill target is lowered before the end check, on every wave of a tutorial level.
void EnemyManager::CheckSlainEnemies() {
  if (tutorialLevel >= 0 && tutorialScript) --tutorialScript->requiredToKill;
  ++numberOfSlainEnemies;
  CheckWaveEnd();
}

void EnemyManager::CheckWaveEnd() {
  // At or past the count: zombies a lesson played by hand can take the tally beyond it.
  if (numberOfSlainEnemies < numberOfSpawnedEnemies || numberOfSpawnedEnemies == 0) return;
  // Before the first wave has begun, a tutorial level's zombies belong to the lesson, so their
  // deaths must not start the next title.
  if (tutorialLevel >= 0 && currentWave == 0) return;
  StartWavesAndResetEnemiesNumbers(waveDelay);
}

// SpawnWave adds to the spawned count, so both counters must return to 0 between waves. Clearing
// waveCounted_ tells a SpawnWave still in its loop that the counters are no longer its own.
void EnemyManager::StartWavesAndResetEnemiesNumbers(float delay) {
  StartCoroutine(StartWaves(delay));
  numberOfSpawnedEnemies = 0;
  numberOfSlainEnemies = 0;
  waveCounted_ = false;
}

}  // namespace ht
