/*
 * Runs the game scene's screens: the power-up popup, pause, game over, level completed and world
 * unlocked. Start resets the per-level state and opens the curtain, then play, pause and the end
 * screens follow from button operations, the back key or messages sent by name. Which screen has
 * control is held in `currentLocation` together with the flags for a lost level, a won level and a
 * scene being left, and most handlers test these first so that a late or repeated press does
 * nothing. A won level is written to the save before its star sequence starts. Leaving goes
 * through CloseCurtain, which blocks further exits.
 */
#include "game/ui/game/CanvasButtons.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/scene/LaunchRequest.h"
#include "engine/store/PreferenceStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/CoinsBag.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/services/AdsManager.h"
#include "game/state/GlobalVariables.h"
#include "game/state/PrefKeys.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/game/CoinsBagWinScreen.h"
#include "game/ui/game/LevelServices.h"
#include "game/ui/menu/LoadingScene.h"
#include "game/ui/menu/SceneCurtain.h"

namespace ht {
namespace {

// The button and header paths are relative to a popup and are joined to its path or looked up from
// its object. `kStarsHolder` is a full path from this object, as Child expects.
constexpr std::string_view kVideoButton = "AnimationHolder/Buttons/ButtonWatchVideo";
constexpr std::string_view kHeaderText = "AnimationHolder/Header/Text";
constexpr std::string_view kPopupOpen = "PopupOpen";
constexpr std::string_view kPopupClose = "PopupClose";
constexpr std::string_view kStarExplosion = "StarExplosion";
constexpr std::string_view kStarsHolder = "Popups/LevelCompletedPopup/AnimationHolder/StarsHolder";

// Can be null, so callers test the result before using it.
SoundManager* Sound() {
  return SoundManager::Instance();
}

// Operations of the other level controllers that are reached by name: a missing one is
// logged once, so a screen never waits on a call that nobody answers without a word.
void Tell(GameObject* target, std::string_view operation, const MessageArg& arg = {}) {
  // A null target ends in the same warning as a message nobody answers. The list of warned names
  // is static and keyed by operation alone, so a name is logged once per run, whichever object
  // failed to answer it.
  if (target && target->SendMessage(operation, arg)) return;
  static std::vector<std::string> warned;
  const std::string key(operation);
  if (std::find(warned.begin(), warned.end(), key) != warned.end()) return;
  warned.push_back(key);
  Log::Warn("CanvasButtons: nothing answers " + key + " yet; skipped");
}

// Null without an enemy manager, which Tell accepts and logs.
GameObject* ManagerObject() {
  EnemyManager* manager = EnemyManager::Instance();
  return manager ? &manager->gameObject() : nullptr;
}

}  // namespace

// The strings are the contract here, not the method names: Start itself asks for
// "ShowPowerUpsPopup" by string, so a changed string has to be changed wherever it is sent.
CanvasButtons::CanvasButtons() {
  Expose("GameOver", &CanvasButtons::GameOver);
  Expose("ShowLevelCompleted", &CanvasButtons::ShowLevelCompleted);
  Expose("StopAllLoopingSounds", &CanvasButtons::StopAllLoopingSounds);
  Expose("GiveRewardDoubleCoins", &CanvasButtons::GiveRewardDoubleCoins);
  Expose("PauseClick", &CanvasButtons::PauseClick);
  Expose("Pause_Resume", &CanvasButtons::Pause_Resume);
  Expose("Pause_Restart", &CanvasButtons::Pause_Restart);
  Expose("Pause_Home", &CanvasButtons::Pause_Home);
  Expose("GameOver_Restart", &CanvasButtons::GameOver_Restart);
  Expose("GameOver_Home", &CanvasButtons::GameOver_Home);
  Expose("LevelCompleted_Next", &CanvasButtons::LevelCompleted_Next);
  Expose("LevelCompleted_Restart", &CanvasButtons::LevelCompleted_Restart);
  Expose("LevelCompleted_Home", &CanvasButtons::LevelCompleted_Home);
  Expose("ButtonClicked_WatchVideoDoubleCoins",
         &CanvasButtons::ButtonClicked_WatchVideoDoubleCoins);
  Expose("CloseUnlockWorld", &CanvasButtons::CloseUnlockWorld);
  Expose("CheckPowerUpTutorial", &CanvasButtons::CheckPowerUpTutorial);
  Expose("CheckLockedPowerUpsAndSuperPowers", &CanvasButtons::CheckLockedPowerUpsAndSuperPowers);
  Expose("ShowPowerUpsPopup", &CanvasButtons::ShowPowerUpsPopup);
  Expose("Play", &CanvasButtons::Play);
  Expose("BuyMightyFinger", &CanvasButtons::BuyMightyFinger);
  Expose("BuyFireTouch", &CanvasButtons::BuyFireTouch);
  Expose("BuyExtraLives", &CanvasButtons::BuyExtraLives);
  Expose("SetPowerIcon", &CanvasButtons::SetPowerIcon);
  Expose("BombClick", &CanvasButtons::BombClick);
  Expose("LaserClick", &CanvasButtons::LaserClick);
  Expose("SlowTimeClick", &CanvasButtons::SlowTimeClick);
  Expose("ActivateButtonBomb", &CanvasButtons::ActivateButtonBomb);
  Expose("ActivateButtonLaser", &CanvasButtons::ActivateButtonLaser);
  Expose("ActivateButtonSlowTime", &CanvasButtons::ActivateButtonSlowTime);
  Expose("DeactivateLaser", &CanvasButtons::DeactivateLaser);
}

// Each current value is passed as the fallback, so a property left out of the scene keeps its
// default. Only paths are stored here; Awake turns them into objects, so this has to run first.
void CanvasButtons::Configure(const Properties& p) {
  coinsBagPath_ = p.GetString("coinsBagWinScreen", coinsBagPath_);
  powerHolderPaths_[0] = p.GetString("powerHolder1", powerHolderPaths_[0]);
  powerHolderPaths_[1] = p.GetString("powerHolder2", powerHolderPaths_[1]);
  powerHolderPaths_[2] = p.GetString("powerHolder3", powerHolderPaths_[2]);
  mightyFingerIcon = p.GetString("mightyFingerIcon", mightyFingerIcon);
  fireTouchIcon = p.GetString("fireTouchIcon", fireTouchIcon);
  extraLivesIcon = p.GetString("extraLivesIcon", extraLivesIcon);
  bombAnimatorPath_ = p.GetString("inGamePowerUpBombAnimator", bombAnimatorPath_);
  laserAnimatorPath_ = p.GetString("inGamePowerUpLaserAnimator", laserAnimatorPath_);
  slowAnimatorPath_ = p.GetString("inGamePowerUpSlowAnimator", slowAnimatorPath_);
  bombPath_ = p.GetString("bomb", bombPath_);
  laserPath_ = p.GetString("laser", laserPath_);
}

// An empty path means "not configured" and gives null instead of being handed to Find.
GameObject* CanvasButtons::Child(std::string_view path) const {
  return path.empty() ? nullptr : gameObject().Find(path);
}

// A null root, a missing object and an object without a Text all end in the one warning below, so
// callers may pass a popup pointer that was never found.
void CanvasButtons::SetText(GameObject* root, std::string_view path,
                            const std::string& text) const {
  GameObject* o = root ? root->Find(path) : nullptr;
  if (Text* label = o ? o->GetComponent<Text>() : nullptr) {
    label->text = text;
    return;
  }
  Log::Warn("CanvasButtons: no label at " + (root ? root->name + "/" : std::string()) +
            std::string(path));
}

void CanvasButtons::SetText(std::string_view path, const std::string& text) const {
  SetText(&gameObject(), path, text);
}

// Unlike SetText, a missing object is passed over without a log line.
void CanvasButtons::SetActive(std::string_view path, bool on) const {
  if (GameObject* o = Child(path)) o->SetActive(on);
}

// The two zeros ask for the state from its beginning, so an effect that has already played is
// shown again.
void CanvasButtons::PlayFromStart(GameObject* object, std::string_view state) {
  if (Animator* animator = object ? object->GetComponent<Animator>() : nullptr)
    animator->Play(state, 0, 0);
}

// A popup object and its animator are looked up on each call, so this works for popups that Awake
// does not cache.
void CanvasButtons::PlayPopup(std::string_view path, std::string_view state, bool fromStart) const {
  GameObject* popup = Child(path);
  Animator* animator = popup ? popup->GetComponent<Animator>() : nullptr;
  if (!animator) {
    Log::Warn("CanvasButtons: no popup animator at " + std::string(path));
    // A closing popup with nothing to animate it still has to go.
    if (popup && state == kPopupClose) popup->SetActive(false);
    return;
  }
  // Openings pass true, so a popup opened more than once, such as pause, runs its opening from the
  // beginning each time.
  if (fromStart)
    animator->Play(state, 0, 0);
  else
    animator->Play(state);
}

// Turns the configured paths into pointers once. Whatever is not found stays null, and the code
// using these pointers has to allow for that.
void CanvasButtons::Awake() {
  currentPowerUpPopup = Child(kPowerUpsPopup);
  currentPowerUpPopupWatchVideo = Child(kPowerUpsPopupWatchVideo);
  if (GameObject* bag = Child(coinsBagPath_))
    coinsBagWinScreen = bag->GetComponent<CoinsBagWinScreen>();
  // Pairs the three separate members with the path array by position: `powerHolder1` takes
  // `powerHolderPaths_[0]`, and so on.
  GameObject** holders[] = {&powerHolder1, &powerHolder2, &powerHolder3};
  for (int i = 0; i < 3; ++i) *holders[i] = Child(powerHolderPaths_[i]);
  auto animatorAt = [&](const std::string& path) {
    GameObject* o = Child(path);
    return o ? o->GetComponent<Animator>() : nullptr;
  };
  inGamePowerUpBombAnimator = animatorAt(bombAnimatorPath_);
  inGamePowerUpLaserAnimator = animatorAt(laserAnimatorPath_);
  inGamePowerUpSlowAnimator = animatorAt(slowAnimatorPath_);
}

// False both when there is no video service and when the service has nothing ready. The answer can
// change during a level, so HideVideoButton asks again instead of using the value Start stored.
bool CanvasButtons::RewardVideoAvailable() {
  auto* videos = Runtime::Current().GetService<RewardedVideoService>();
  return videos && videos->IsAvailable();
}

void CanvasButtons::Start() {
  // The header needs no pinning by hand: it is anchored to the canvas's top edge, which is
  // the top of the view (on a letterboxed screen the window's top edge is not).
  if (SoundManager* sound = Sound()) {
    // The menu music is stopped only if it is playing, before the gameplay music starts, so the
    // two do not overlap.
    if (sound->menuMusic && sound->menuMusic->isPlaying()) sound->Stop_MenuMusic();
    sound->Play_GameplayMusic();
  }
  // The level loader marks a tutorial level; it may not have told us.
  if (EnemyManager* manager = EnemyManager::Instance())
    if (tutorialPresent == 0 && manager->tutorialLevel >= 0) tutorialPresent = 1;

  // The level's power-ups are cleared before any are applied: cleared after, the ones
  // applied when a video is available would be lost while their buttons show them taken.
  canClickOnCompletedButtons = false;
  openPopupUnlockedWorld = false;
  // These flags are static and outlive this object, so without the reset a purchase from the
  // previous level would still count in this one.
  GlobalVariables::mightyFingerBought = false;
  GlobalVariables::fireTouchBought = false;
  GlobalVariables::extraLivesBought = false;

  watchVideoAvailable = RewardVideoAvailable();
  // The taught power-up is known before any button is prepared, video or not: prepared
  // first, it would be applied at once and its lesson would end before it began.
  CheckPowerUpTutorial();
  // The counterpart is the call after OpenCurtain with the opposite test: with a video ready the
  // buttons are prepared before the curtain opens, without one afterwards.
  if (watchVideoAvailable) CheckLockedPowerUpsAndSuperPowers();

  SetActive(kHeader, false);
  SetActive(kSuperpowersHolder, false);
  const LaunchRequest* request = Runtime::Current().GetService<LaunchRequest>();
  const bool quickStart = request && request->quickStart;
  // Without a launch request this is an ordinary start and the popup appears after its delay. With
  // a quick start it is never scheduled, because Play is called at the end of this method.
  if (!quickStart) Invoke("ShowPowerUpsPopup", kPowerUpsPopupDelay);

  OpenCurtain();

  if (!watchVideoAvailable) CheckLockedPowerUpsAndSuperPowers();
  WriteLevelTitles();
  // StopAllLoopingSounds clears this flag when a level ends or is left from pause, so each level
  // has to set it again.
  if (SoundManager* sound = Sound()) sound->soundsAllowed = true;
  InitialiseAnalytics();

  // --quick-start: the popup's play button, with nothing bought.
  if (quickStart) Play();
}

void CanvasButtons::WriteLevelTitles() {
  // Levels count from 1 across worlds: with 20 levels per world, level 12 of world 2 gives 12 + 20
  // * 2 - 20 = 32. In world 1 the two world terms cancel and n is the level's own number.
  const int n = GlobalVariables::currentLevel + kLevelsPerWorld * GlobalVariables::currentWorld -
                kLevelsPerWorld;
  // As the level selector names it: in world 1 the total index is the level's own number;
  // later worlds say theirs ("Level 2-12", not "Level 32").
  const std::string title = GlobalVariables::currentWorld <= 1
                                ? "Level " + std::to_string(n)
                                : "Level " + std::to_string(GlobalVariables::currentWorld) + "-" +
                                      std::to_string(GlobalVariables::currentLevel);
  SetText(std::string(kGameOverPopup) + "/" + std::string(kHeaderText), title);
  SetText(std::string(kLevelCompletedPopup) + "/" + std::string(kHeaderText), title);
  // Both versions of the power-up popup get the title, so it is right whichever one is shown. They
  // go by the pointers cached in Awake; a null one is only logged.
  SetText(currentPowerUpPopup, kHeaderText, title);
  SetText(currentPowerUpPopupWatchVideo, kHeaderText, title);
  SetText(std::string(kPausePopup) + "/AnimationHolder/Text", title);
}

// Always returns a usable object: without a runtime or a registered service, events go to the
// recorder, so callers need no null test.
AnalyticsService& CanvasButtons::Analytics() {
  if (Runtime* rt = Runtime::CurrentOrNull())
    if (auto* service = rt->GetService<AnalyticsService>()) return *service;
  return RecordedAnalytics();
}

// A function-local static, made on first use and kept until the program ends, so the returned
// reference stays valid across scenes.
RecordingAnalytics& CanvasButtons::RecordedAnalytics() {
  static RecordingAnalytics recorder;
  return recorder;
}

// Start runs for each level while the service may live longer, so a service that is already
// initialised is left alone.
void CanvasButtons::InitialiseAnalytics() {
  AnalyticsService& analytics = Analytics();
  if (analytics.IsInitialized()) {
    Log::Info("YES IT INITIALIZED");
  } else {
    Log::Info("IS NOT INITIALIZED");
    analytics.Initialize();
  }
}

void CanvasButtons::OpenCurtain() {
  SceneCurtain::Open(gameObject());
}

// The flag is set before the curtain moves and nothing here clears it. The first exit therefore
// wins, and further exits, pausing and the back key are ignored while the curtain closes.
void CanvasButtons::CloseCurtain(const std::string& scene) {
  leaving_ = true;
  SceneCurtain::Close(gameObject(), scene);
}

void CanvasButtons::Update() {
  if (!Input::GetBackKeyUp() || leaving_) return;
  // An ad gets the key first; if it takes it, the screen underneath must not react to the same
  // press.
  if (AdsManager* ads = AdsManager::Instance(); ads && ads->TakeBackKey()) return;
  switch (currentLocation) {
    // Also the location under the power-up popup and the end screens. Both end screens clear
    // `playingActive`, so the back key cannot open pause over them.
    case location::Default:
      if (Player::playingActive) PauseClick();
      break;
    case location::Pause:
      Pause_Resume();
      break;
    case location::WorldUnlocked:
      CloseUnlockWorld();
      break;
    // The key is deliberately without effect at this location.
    case location::Tutorial:
      break;
  }
}

// Pauses only when the application goes to the background during play. Coming back does nothing,
// so the player finds the pause popup and resumes by hand. If the level is already paused,
// PauseClick returns at once.
void CanvasButtons::OnApplicationPause(bool paused) {
  const Player* player = Player::Instance();
  if (paused && Player::playingActive && player && player->playPressed_gameStarted) PauseClick();
}

void CanvasButtons::PauseClick() {
  // The pause button stays on screen under the end screens: pausing there would let the
  // resume button restart a finished level.
  if (leaving_ || gameOverShown_ || levelCompletedShown_ || currentLocation == location::Pause)
    return;
  SoundManager* sound = Sound();
  if (sound) sound->Play_ButtonClick();
  Player::playingActive = false;
  // Stops scaled time. Pause_Resume has to choose the right scale again, since the old one is not
  // stored.
  Time::SetTimeScale(0);
  SetActive(kPausePopup, true);
  PlayPopup(kPausePopup, kPopupOpen, true);
  currentLocation = location::Pause;
  if (sound) sound->PauseLoopingSounds();
  // The levitating sounds are stopped through the enemy manager's object, apart from the loops the
  // sound manager pauses. Pause_Resume sends the matching continue message.
  Tell(ManagerObject(), "StopAllLevitatingSounds");
}

void CanvasButtons::Pause_Resume() {
  // The location test makes a second press on the closing popup harmless: by then the location is
  // Default, and the sounds and time scale are not touched again.
  if (leaving_ || currentLocation != location::Pause) return;
  SoundManager* sound = Sound();
  if (sound) sound->Play_ButtonClick();
  Player::playingActive = true;
  PlayPopup(kPausePopup, kPopupClose, false);
  const EnemyManager* manager = EnemyManager::Instance();
  // A level paused during slow time goes back to the slow scale. Setting 1 in every case would run
  // the game at full speed while `slowTimeActive` still says it is slowed.
  Time::SetTimeScale(manager && manager->slowTimeActive ? kSlowTimeScale : 1);
  currentLocation = location::Default;
  if (sound) sound->ResumeLoopingSounds();
  Tell(ManagerObject(), "ContinueAllLevitatingSounds");
}

// The shared way out for restart and home. They differ only in the scene they name and in the menu
// location that home sets beforehand.
void CanvasButtons::LeaveFromPause(const std::string& scene) {
  if (leaving_) return;
  EnemyManager* manager = EnemyManager::Instance();
  // A lesson may have set a price to 0, so the original is put back before the curtain closes on
  // the scene.
  if (manager && manager->tutorialScript)
    Tell(&manager->tutorialScript->gameObject(), "ReturnOriginalPriceIfNeeded");
  StopAllLoopingSounds();
  Tell(ManagerObject(), "CancelShouldContinueOnContinuousSounds");
  if (SoundManager* sound = Sound()) sound->Play_DoorClose();
  PlayPopup(kPausePopup, kPopupClose, false);
  CloseCurtain(scene);
}

void CanvasButtons::Pause_Restart() {
  LeaveFromPause(std::string(LoadingScene::kGameScene));
}

void CanvasButtons::Pause_Home() {
  // Tested here as well as in LeaveFromPause, because the menu location is written in between:
  // pressing home after restart must not change where the menu opens later.
  if (leaving_) return;
  GlobalVariables::mainMenuLocation = LoadingScene::kMenuOnLevelSelector;
  LeaveFromPause(std::string(LoadingScene::kMainMenu));
}

// Stops no sounds, since GameOver already did so before showing the popup.
void CanvasButtons::LeaveFromGameOver(const std::string& scene) {
  if (leaving_) return;
  if (SoundManager* sound = Sound()) sound->Play_DoorClose();
  PlayPopup(kGameOverPopup, kPopupClose, false);
  CloseCurtain(scene);
}

void CanvasButtons::GameOver_Restart() {
  LeaveFromGameOver(std::string(LoadingScene::kGameScene));
}

void CanvasButtons::GameOver_Home() {
  // As in Pause_Home, a press that comes too late must not change the menu location.
  if (leaving_) return;
  GlobalVariables::mainMenuLocation = LoadingScene::kMenuOnLevelSelector;
  LeaveFromGameOver(std::string(LoadingScene::kMainMenu));
}

void CanvasButtons::LevelCompleted_Restart() {
  // The level-completed buttons stay dead until ActivateStars has finished, so the player cannot
  // leave in the middle of the star sequence.
  if (!canClickOnCompletedButtons || leaving_) return;
  if (SoundManager* sound = Sound()) sound->Play_DoorClose();
  CloseCurtain(std::string(LoadingScene::kGameScene));
}

void CanvasButtons::LevelCompleted_Home() {
  if (!canClickOnCompletedButtons || leaving_) return;
  if (SoundManager* sound = Sound()) sound->Play_DoorClose();
  GlobalVariables::mainMenuLocation = LoadingScene::kMenuOnLevelSelector;
  CloseCurtain(std::string(LoadingScene::kMainMenu));
}

void CanvasButtons::LevelCompleted_Next() {
  if (!canClickOnCompletedButtons || leaving_) return;
  const int index = GlobalVariables::TotalLevelIndex();
  // The index counts from 1, so it equals the list's size on the last level. With 60 entries,
  // index 60 goes to the last scene and index 59 moves on to the next level. On the last level the
  // level and world stay unchanged.
  if (index >= static_cast<int>(GlobalVariables::levels.size())) {
    CloseCurtain(std::string(LoadingScene::kLastScene));
    return;
  }
  if (SoundManager* sound = Sound()) sound->Play_DoorClose();
  ++GlobalVariables::currentLevel;
  // Past a world's last level the count wraps: level 20 of world 1 becomes 21, which is over 20,
  // and so turns into level 1 of world 2.
  if (GlobalVariables::currentLevel > kLevelsPerWorld) {
    GlobalVariables::currentLevel = 1;
    ++GlobalVariables::currentWorld;
  }
  CloseCurtain(std::string(LoadingScene::kGameScene));
}

void CanvasButtons::StopAllLoopingSounds() {
  if (SoundManager* sound = Sound()) {
    // Stays false until the next level's Start sets it to true.
    sound->soundsAllowed = false;
    // A source may be null, so this tests the pointer as well as the playing state before a stop
    // is called.
    auto playing = [](const AudioSource* s) { return s && s->isPlaying(); };
    if (playing(sound->skaterZombieMoving)) sound->Stop_SkaterZombieMoving();
    if (playing(sound->flyAroundZombieMoving)) sound->Stop_FlyAroundZombieMoving();
    if (playing(sound->laserActivated)) sound->Stop_LaserActivated();
    if (playing(sound->levitatingZombieMoving)) sound->Stop_LevitatingZombieMoving();
    if (playing(sound->gameplayMusic)) sound->Stop_GameplayMusic();
    if (playing(sound->fireTouchActive)) sound->fireTouchActive->Stop();
  }
  Tell(ManagerObject(), "StopAllLevitatingSounds");
}

// Only ever hides the button and never shows it again. ActivateStars calls it before the popup is
// switched on, so a button that would do nothing is not seen.
void CanvasButtons::HideVideoButton(std::string_view popup) {
  if (RewardVideoAvailable()) return;
  SetActive(std::string(popup) + "/" + std::string(kVideoButton), false);
}

void CanvasButtons::GameOver() {
  // Whichever end comes first decides the level: a loss after a win, or a second loss, is ignored.
  if (gameOverShown_ || levelCompletedShown_) return;
  gameOverShown_ = true;
  // A video after a lost level grants nothing, so its button would do nothing when pressed:
  // it stays hidden whether or not a video is ready.
  SetActive(std::string(kGameOverPopup) + "/" + std::string(kVideoButton), false);
  Player::playingActive = false;
  StopAllLoopingSounds();
  if (SoundManager* sound = Sound()) {
    sound->Stop_GameplayMusic();
    sound->Play_LevelFailed();
  }
  // Why: a touched child ends the level with lives left; otherwise they ran out.
  const Player* player = Player::Instance();
  // With 2 lives left the cause is the touched child; with 0 lives, or with no player object, it
  // is running out of lives. The text and picture are set before the popup becomes active, so it
  // opens with the right cause.
  const bool childTouched = player && player->lives > 0;
  SetText(std::string(kGameOverPopup) + "/" + std::string(kLossCauseText),
          std::string(childTouched ? kChildTouchedCause : kOutOfLivesCause));
  if (GameObject* picture = Child(std::string(kGameOverPopup) + "/" + std::string(kLossPicture)))
    if (Image* image = picture->GetComponent<Image>())
      image->sprite = childTouched ? "child_walk1" : "heart_empty";
  SetActive(kGameOverPopup, true);
  PlayPopup(kGameOverPopup, kPopupOpen, true);
}

void CanvasButtons::ShowLevelCompleted() {
  // Once per level: a second call would pay the coins again.
  if (levelCompletedShown_ || gameOverShown_) return;
  levelCompletedShown_ = true;
  Log::Info("LEVEL COMPLETED START");
  Analytics().LogEvent("Level Achieved", {{"Level", GlobalVariables::TotalLevelIndex()}});
  Log::Info("LEVEL COMPLETED END");

  Player::playingActive = false;
  StopAllLoopingSounds();
  if (SoundManager* sound = Sound()) sound->Stop_GameplayMusic();

  Player* player = Player::Instance();
  const int lives = player ? player->lives : 0;
  // 3 or more lives give 3 stars, 2 lives give 2, and anything lower, including no player, gives
  // 1: a won level always earns at least one star.
  const int stars = lives > 2 ? 3 : lives > 1 ? 2 : 1;
  // Has to be set before UpdateLevels, which reads the star count from the player, as
  // ActivateStars and CompletedStars do later.
  if (player) player->starCollected = stars;

  // The stars, the next level opened, the level's coins and its lesson go into the save in
  // one write, before the screen shows any of them: the star sequence only shows the coins
  // arriving, so quitting, a crash or a kill during its waits loses nothing it has told.
  UpdateLevels();
  GlobalVariables::StageMoney(CoinsBag::numberOfCollectedCoins);
  EnemyManager* manager = EnemyManager::Instance();
  if (tutorialPresent > 0 && manager && manager->tutorialScript)
    Tell(&manager->tutorialScript->gameObject(), "SaveTutorial", manager->tutorialLevel);
  Runtime::Current().prefs().Save();

  // A level won during slow time returns to normal speed, while a stopped clock stays stopped. The
  // star sequence waits in real time and runs either way.
  if (Time::timeScale() != 0) Time::SetTimeScale(1);
  StartCoroutine("ActivateStars", ActivateStars());
}

// Records the best result for the level and opens the next one. It only stages the change; the
// caller saves it.
void CanvasButtons::UpdateLevels() {
  const Player* player = Player::Instance();
  const int stars = player ? player->starCollected : 1;
  const int i = GlobalVariables::TotalLevelIndex();
  int saved = 0;
  // The total index counts from 1 and the entries from 0, so this level is at i - 1 and the next
  // level at i.
  const std::string& entry = GlobalVariables::LevelEntryAt(i - 1);
  if (!ParseInt(entry, saved)) {
    Log::Warn("progress entry " + std::to_string(i) + " \"" + entry + "\" is not a number");
    // An unreadable entry counts as no stars, so the result just earned replaces it.
    saved = 0;
  }
  // A result never lowers an earlier one: 3 stars over a saved 2 are written, 1 star over a saved
  // 3 changes nothing. The return also skips the unlocking below.
  if (saved >= stars) return;
  GlobalVariables::SetLevelEntryAt(i - 1, std::to_string(stars));
  if (i < static_cast<int>(GlobalVariables::levels.size())) {
    // "-1" marks a locked level and "0" one that is open without stars. Only this change from
    // locked to open can announce a new world, and only after a world's last level, so replaying
    // that level does not announce it again.
    if (GlobalVariables::LevelEntryAt(i) == "-1") {
      GlobalVariables::SetLevelEntryAt(i, "0");
      if (GlobalVariables::currentLevel == kLevelsPerWorld) openPopupUnlockedWorld = true;
    }
  }
  GlobalVariables::StageAllLevels();  // saved with the level's coins
}

// Shows what ShowLevelCompleted has already recorded. Its waits use real time, so they pass even
// while the time scale is 0.
Routine CanvasButtons::ActivateStars() {
  HideVideoButton(kLevelCompletedPopup);
  co_await WaitForSecondsRealtime(kStarsFirstWait);
  if (SoundManager* sound = Sound()) sound->Play_LevelCompleted();
  SetActive(kLevelCompletedPopup, true);
  PlayPopup(kLevelCompletedPopup, kPopupOpen, true);
  co_await WaitForSecondsRealtime(kPopupOpenWait);

  GlobalVariables::ShowMoneyInLabel();  // paid and saved with the stars
  const Player* player = Player::Instance();
  const int stars = player ? player->starCollected : 1;
  // Lights one star per step: with 2 stars, holders 1 and 2 play their sound and explosion, and
  // the third is left as it was.
  for (int n = 1; n <= 3 && n <= stars; ++n) {
    if (SoundManager* sound = Sound()) {
      if (n == 1) sound->Play_ActivateStar1();
      if (n == 2) sound->Play_ActivateStar2();
      if (n == 3) sound->Play_ActivateStar3();
    }
    // The object inside each holder is called "Star1" whatever the holder's number, so n = 2
    // switches on "Star2Holder/Star1".
    const std::string holder = std::string(kStarsHolder) + "/Star" + std::to_string(n) + "Holder";
    SetActive(holder + "/Star1", true);
    PlayFromStart(Child(holder), kStarExplosion);
    co_await WaitForSecondsRealtime(kStarStepWait);
  }
  if (openPopupUnlockedWorld) {
    if (SoundManager* sound = Sound()) sound->Play_WorldUnlocked();
    SetActive(kUnlockPopup, true);
    PlayPopup(kUnlockPopup, kPopupOpen, true);
    // From here the back key closes this popup, and OpenScreenName reports it instead of the
    // completed screen beneath.
    currentLocation = location::WorldUnlocked;
    ++GlobalVariables::numberOfUnlockedWorlds;
    co_await WaitForSecondsRealtime(kStarStepWait);
  }
  // Set last, after the stars and any world popup, which is what opens the level-completed buttons
  // to presses.
  canClickOnCompletedButtons = true;
}

// Passes the reward to the coin bag found in Awake; without one, nothing is paid here and the log
// says so.
void CanvasButtons::GiveRewardDoubleCoins() {
  if (coinsBagWinScreen)
    coinsBagWinScreen->GiveRewardDoubleCoins();
  else
    Log::Warn("CanvasButtons: no coin bag on the level-completed screen; no reward shown");
}

// Only asks for the video. The doubling is a separate operation, GiveRewardDoubleCoins, so the
// press alone pays nothing.
void CanvasButtons::ButtonClicked_WatchVideoDoubleCoins() {
  if (SoundManager* sound = Sound()) sound->Play_ButtonClick();
  if (auto* videos = Runtime::Current().GetService<RewardedVideoService>())
    videos->Show(RewardedVideoService::Type::LevelCompleted);
  else
    Log::Warn("CanvasButtons: no rewarded-video service; the double-coins video is not shown");
}

void CanvasButtons::CloseUnlockWorld() {
  if (SoundManager* sound = Sound()) sound->Play_ButtonClick();
  PlayPopup(kUnlockPopup, kPopupClose, true);
  // Back at Default the level is already won and `playingActive` is false, so the back key does
  // nothing more on the completed screen.
  currentLocation = location::Default;
}

// The order of the tests matters because several can hold at once: the world popup lies over the
// completed screen, and a paused or finished level has also been started. "powerups" is what
// remains before play is pressed.
const char* CanvasButtons::OpenScreenName() const {
  if (currentLocation == location::WorldUnlocked) return "worldunlocked";
  if (levelCompletedShown_) return "completed";
  if (gameOverShown_) return "gameover";
  if (currentLocation == location::Pause) return "pause";
  const Player* player = Player::Instance();
  if (player && player->playPressed_gameStarted) return "play";
  return "powerups";
}

// 0 means the level has not been won, since a win gives at least 1 star.
int CanvasButtons::CompletedStars() const {
  const Player* player = Player::Instance();
  return levelCompletedShown_ && player ? player->starCollected : 0;
}

}  // namespace ht
