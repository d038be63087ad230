/*
 * Runs the menu scene, whose screens are child objects found by path; moving on plays a closing
 * animation on one and an opening animation on the next. currentLocation tells Update what the
 * back key should do, while GlobalVariables::mainMenuLocation tells Start which screen to show
 * first. Start prepares music, icons, layout and world locks before it chooses that screen.
 * Picking a world stores it and fills the level grid from the saved entries; picking a level
 * stores its number and closes the curtain towards the game scene. Missing children are skipped,
 * so a partial scene still runs.
 */
#include "game/ui/menu/MainMenu.h"

#include <algorithm>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/SoundManager.h"
#include "game/services/AdsManager.h"
#include "game/state/GlobalVariables.h"
#include "game/state/PrefKeys.h"
#include "game/ui/menu/LoadingScene.h"
#include "game/ui/menu/MainSceneCoins.h"
#include "game/ui/menu/Rate.h"
#include "game/ui/menu/SceneCurtain.h"

namespace ht {
namespace {

constexpr std::string_view kMenuOpen = "MenuOpen";
constexpr std::string_view kMenuClose = "MenuClose";
constexpr std::string_view kMenuShown = "MenuShown";
constexpr std::string_view kHomeMusicOff =
    "HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonMusic/MusicIconOff";
constexpr std::string_view kHomeSoundOff =
    "HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonSound/SoundIconOff";
constexpr std::string_view kSettingsMusicOff =
    "SettingsHolder/AnimationHolder/ButtonMusic/MusicIconOff";
constexpr std::string_view kSettingsSoundOff =
    "SettingsHolder/AnimationHolder/ButtonSound/SoundIconOff";
constexpr std::string_view kWorldsCoins =
    "WorldSelectorHolder/AnimationHolder/Header/CoinsHolderHolder/CoinsNumber";
constexpr std::string_view kLevelsCoins =
    "LevelSelectorHolder/AnimationHolder/Header/CoinsHolderHolder/CoinsNumber";
constexpr float kWorldsHolderY = -1.028571f;
// The level grid: rows top to bottom, columns left to right (reference pixels).
constexpr float kRowY[] = {219, 19, -181, -381, -581};
constexpr float kColumnX[] = {282, -276, -90, 96};  // by level number mod 4

// Can be null, so callers test it first and the menu works without sound.
SoundManager* Sound() {
  return SoundManager::Instance();
}

PreferenceStore& Prefs() {
  return Runtime::Current().prefs();
}

}  // namespace

// The strings are the names these methods are called by from outside, so a renamed method must
// keep its string.
MainMenu::MainMenu() {
  Expose("ClickStart", &MainMenu::ClickStart);
  Expose("OpenWorld", &MainMenu::OpenWorld);
  Expose("OpenLevel", &MainMenu::OpenLevel);
  Expose("BackToMenu", &MainMenu::BackToMenu);
  Expose("BackToWorlds", &MainMenu::BackToWorlds);
  Expose("ArrowLeft", &MainMenu::ArrowLeft);
  Expose("ArrowRight", &MainMenu::ArrowRight);
  Expose("SoundOnOff", &MainMenu::SoundOnOff);
  Expose("MusicOnOff", &MainMenu::MusicOnOff);
  Expose("OpenSettings", &MainMenu::OpenSettings);
  Expose("CloseSettings", &MainMenu::CloseSettings);
  Expose("ButtonClicked_WatchVideo", &MainMenu::ButtonClicked_WatchVideo);
  Expose("GiveReward", &MainMenu::GiveReward);
  Expose("RateApp", &MainMenu::RateApp);
  Expose("ClosePopup", &MainMenu::ClosePopup);
  Expose("GoUpLevelsAndHandleNativeAds", &MainMenu::GoUpLevelsAndHandleNativeAds);
  Expose("OpenSocialPage", &MainMenu::OpenSocialPage);
  Expose("RateAppButton", &MainMenu::RateAppButton);
  Expose("OpenPrivacyPolicy", &MainMenu::OpenPrivacyPolicy);
  Expose("CheckIfVideoIsAvailable", &MainMenu::CheckIfVideoIsAvailable);
}

void MainMenu::Configure(const Properties& p) {
  mainSceneCoinsPath_ = p.GetString("mainSceneCoins", mainSceneCoinsPath_);
  socialPageUrl = p.GetString("socialPageUrl", socialPageUrl);
  storePagePrefix = p.GetString("storePagePrefix", storePagePrefix);
  appIdentifier = p.GetString("appIdentifier", appIdentifier);
  privacyPolicyUrl = p.GetString("privacyPolicyUrl", privacyPolicyUrl);
  if (p.Has("levelSelectorPictures")) {
    std::vector<std::string> names;
    std::istringstream list(p.GetString("levelSelectorPictures"));
    for (std::string name; list >> name;) names.push_back(name);
    // The names are collected in a local list first, so a blank setting leaves the earlier
    // pictures in place.
    if (names.empty())
      Log::Warn(p.Where() + ": levelSelectorPictures names no sprite");
    else
      levelSelectorPictures = std::move(names);
  }
}

// If the counter is not found, mainSceneCoins stays null and GiveReward pays the coins directly.
void MainMenu::Awake() {
  if (!mainSceneCoinsPath_.empty())
    if (GameObject* o = FindObjectPath(Runtime::Current(), mainSceneCoinsPath_))
      mainSceneCoins = o->GetComponent<MainSceneCoins>();
}

GameObject* MainMenu::Child(std::string_view path) const {
  return gameObject().Find(path);
}

void MainMenu::SetActive(std::string_view path, bool on) {
  if (GameObject* o = Child(path); o && o->activeSelf() != on) o->SetActive(on);
}

// Switches the object on before playing, because a screen may still be inactive the first time it
// is opened.
void MainMenu::OpenHolder(std::string_view path) {
  GameObject* o = Child(path);
  if (!o) return;
  if (!o->activeSelf()) o->SetActive(true);
  if (Animator* a = o->GetComponent<Animator>()) a->Play(kMenuOpen, 0, 0);
}

// Only plays the closing animation; the object itself stays active, so a closed screen is out of
// view and not switched off.
void MainMenu::CloseHolder(std::string_view path) {
  if (GameObject* o = Child(path))
    if (Animator* a = o->GetComponent<Animator>()) a->Play(kMenuClose, 0, 0);
}

// Also makes this label the shared GlobalVariables::moneyText, so the counter of the screen opened
// last is the registered one. Without a Text at the path, the previous label stays registered.
void MainMenu::ShowMoneyIn(std::string_view path) {
  GameObject* o = Child(path);
  Text* text = o ? o->GetComponent<Text>() : nullptr;
  if (!text) return;
  GlobalVariables::moneyText = text;
  text->text = std::to_string(GlobalVariables::money);
}

void MainMenu::Click() {
  if (SoundManager* sound = Sound()) sound->Play_ButtonClick();
}

// Goes down by position: first child, its first child, then that one's fourth child, where the
// button is looked up by name. Reordering those children in the scene makes this return null, and
// the callers then leave the button alone.
GameObject* MainMenu::WatchVideoButton() const {
  const Transform* t = &gameObject().transform();
  for (int index : {0, 0, 3}) {
    if (!t || index >= t->childCount()) return nullptr;
    t = t->GetChild(index);
  }
  const Transform* button = t ? t->Find("ButtonWatchVideo") : nullptr;
  return button ? &button->gameObject() : nullptr;
}

void MainMenu::Start() {
  CheckIfVideoIsAvailable();
  CheckBannerAndReduceComponents();
  if (SoundManager* sound = Sound()) {
    if (sound->gameplayMusic && sound->gameplayMusic->isPlaying()) sound->Stop_GameplayMusic();
    sound->Play_MenuMusic();
  }
  // The settings screen's icons too: it shows the same switches.
  if (SoundManager::musicOn == 0) {
    SetActive(kHomeMusicOff, true);
    SetActive(kSettingsMusicOff, true);
  }
  if (SoundManager::soundOn == 0) {
    SetActive(kHomeSoundOff, true);
    SetActive(kSettingsSoundOff, true);
  }
  // World locks and grid positions do not depend on the first screen, so they are set for every
  // route; the level buttons' state depends on currentWorld and is filled in by InitLevels when
  // the levels are shown.
  InitWorlds();
  GoUpLevelsAndHandleNativeAds();
  // 3 returns straight to the level grid and 4 comes from the last scene; both open the curtain
  // that was closed on the way here. Other values stay on the home screen. The rating offer is
  // considered on the home routes only, not when returning to the levels.
  switch (GlobalVariables::mainMenuLocation) {
    case 3:
      SetActive(kHome, false);
      SetActive(kLevels, true);
      // The holders wait off screen until opened; this one is in front from the start.
      if (GameObject* levels = Child(kLevels))
        if (Animator* a = levels->GetComponent<Animator>(); a && a->HasState(kMenuShown))
          a->Play(kMenuShown, 0, 0);
      SceneCurtain::Open(gameObject());
      InitLevels();
      ShowMoneyIn(kLevelsCoins);
      currentLocation = location::Levels;
      break;
    case 4:
      SceneCurtain::Open(gameObject());
      RateApp();
      break;
    default:
      RateApp();
      break;
  }
}

// No ads manager counts as no video. This only ever hides the button and does not bring it back
// when a video turns up later.
void MainMenu::CheckIfVideoIsAvailable() {
  AdsManager* ads = AdsManager::Instance();
  if (ads && ads->IsVideoRewardAvailable()) return;
  if (GameObject* button = WatchVideoButton()) button->SetActive(false);
}

void MainMenu::CheckBannerAndReduceComponents() {
  Camera* camera = Camera::main();
  if (!camera) return;
  // The world height of the screen's top edge, so both headers sit there whatever the screen's
  // shape; their x and z are kept.
  const float top =
      camera->ScreenToWorldPoint({0, static_cast<float>(Runtime::Current().screenHeight), 10}).y;
  for (std::string_view path :
       {"WorldSelectorHolder/AnimationHolder/Header", "LevelSelectorHolder/AnimationHolder/Header"})
    if (GameObject* header = Child(path)) {
      Vec3 at = header->transform().position();
      at.y = top;
      header->transform().SetPosition(at);
    }
  if (GameObject* strip = Child("WorldSelectorHolder/AnimationHolder/WorldsHolder")) {
    Vec3 at = strip->transform().position();
    at.y = kWorldsHolderY;
    strip->transform().SetPosition(at);
  }
}

void MainMenu::InitWorlds() {
  GameObject* strip = Child(kWorldStrip);
  if (!strip) return;
  // Capped at the number of worlds that exist, so a larger unlocked count adds no lookups. For i =
  // 2 the loop shows "World2Holder/World2" and hides "World2Holder/World2Locked". Worlds above the
  // count stay as the scene has them.
  const int unlocked =
      std::min(GlobalVariables::numberOfUnlockedWorlds, GlobalVariables::numberOfWorlds);
  for (int i = 1; i <= unlocked; ++i) {
    const std::string world = "World" + std::to_string(i);
    if (GameObject* button = strip->Find(world + "Holder/" + world);
        button && !button->activeSelf())
      button->SetActive(true);
    if (GameObject* lock = strip->Find(world + "Holder/" + world + "Locked");
        lock && lock->activeSelf())
      lock->SetActive(false);
  }
}

void MainMenu::InitLevels() {
  if (GameObject* title = Child("LevelSelectorHolder/AnimationHolder/WorldText"))
    if (Text* text = title->GetComponent<Text>())
      text->text = "WORLD " + std::to_string(GlobalVariables::currentWorld);
  // The world's own ground behind its levels; a world without one keeps the last shown.
  const size_t world = static_cast<size_t>(std::max(GlobalVariables::currentWorld, 1) - 1);
  // The world number is raised to at least 1 before the subtraction, so world 0 takes the first
  // picture and no negative value is cast to size_t.
  if (world < levelSelectorPictures.size())
    if (GameObject* picture = Child(kLevelSelectorPicture))
      if (Image* image = picture->GetComponent<Image>())
        image->sprite = levelSelectorPictures[world];
  GameObject* holder = Child(kLevelsHolder);
  if (!holder) return;
  const int n = GlobalVariables::numberOfLevels;
  auto set = [](GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
  };
  for (int i = 0; i < n; ++i) {
    GameObject* button = holder->Find("Level" + std::to_string(i + 1));
    if (!button) continue;
    // Entries of all worlds lie in one row, counted from 0. With 20 levels per world, the third
    // level of world 2 is 20 * 1 + 2 = 22.
    const std::string& entry =
        GlobalVariables::LevelEntryAt(n * (GlobalVariables::currentWorld - 1) + i);
    int v = 0;
    // An entry that is not a number leaves its button as it was.
    if (!ParseNumber(entry, v)) continue;
    GameObject* locked = button->Find("Locked");
    GameObject* stars = button->Find("StarsHolder");
    // -1 is locked, 0 is open without stars, and 1 to 3 is the number of stars. An entry of 2
    // shows the holder with Star2 on and Star3 off; the first star has no switch of its own here
    // and comes with the holder. Other numbers change nothing.
    if (v == -1 || v == 0) {
      set(locked, v == -1);
      set(stars, false);
    } else if (v >= 1 && v <= 3) {
      set(locked, false);
      set(stars, true);
      set(button->Find("StarsHolder/Star2"), v >= 2);
      set(button->Find("StarsHolder/Star3"), v == 3);
    }
  }
}

void MainMenu::ClickStart() {
  Click();
  CloseHolder(kHome);
  OpenHolder(kWorlds);
  // Remembered outside this object as well: 1 is home, 2 the worlds and 3 the levels, in step with
  // currentLocation.
  GlobalVariables::mainMenuLocation = 2;
  currentLocation = location::Worlds;
  ShowMoneyIn(kWorldsCoins);
}

void MainMenu::OpenWorld(int worldNumber) {
  // A negative number stands for a locked world: it gets the locked sound and the screen stays.
  // Zero and numbers past the last world only log a warning.
  if (worldNumber < 0) {
    if (SoundManager* sound = Sound()) sound->Play_LockedWorldClick();
    return;
  }
  if (worldNumber < 1 || worldNumber > GlobalVariables::numberOfWorlds) {
    Log::Warn("MainMenu: there is no world " + std::to_string(worldNumber) +
              "; staying on the worlds");
    return;
  }
  Click();
  CloseHolder(kWorlds);
  OpenHolder(kLevels);
  if (GameObject* o = Child("LevelSelectorHolder/AnimationHolder"))
    if (Animator* a = o->GetComponent<Animator>()) a->Play("LevelSelectArriving", 0, 0);
  // Must be set before InitLevels, which takes the title, the picture and the level entries from
  // it.
  GlobalVariables::currentWorld = worldNumber;
  InitLevels();
  GlobalVariables::mainMenuLocation = 3;
  currentLocation = location::Levels;
  ShowMoneyIn(kLevelsCoins);
}

void MainMenu::OpenLevel(int levelNumber) {
  // Once a level is chosen the curtain is closing, and a second press must not change currentLevel
  // or start another close.
  if (currentLocation == location::Transition) return;
  if (levelNumber < 1 || levelNumber > GlobalVariables::numberOfLevels) {
    Log::Warn("MainMenu: there is no level " + std::to_string(levelNumber));
    return;
  }
  // The pressed button tells whether it is locked; its name is the fallback (no pointer).
  GameObject* pressed = Runtime::Current().ui().currentSelectedGameObject();
  // A selected object without a "Locked" child is not a level button, so the button is then found
  // by its number.
  if (!pressed || !pressed->Find("Locked"))
    pressed = Child(std::string(kLevelsHolder) + "/Level" + std::to_string(levelNumber));
  GameObject* locked = pressed ? pressed->Find("Locked") : nullptr;
  if (locked && locked->activeSelf()) {
    if (SoundManager* sound = Sound()) sound->Play_LockedWorldClick();
    return;
  }
  if (SoundManager* sound = Sound()) {
    sound->Stop_MenuMusic();
    sound->Play_DoorClose();
  }
  // The number within the world, from 1; together with currentWorld it identifies the level, so it
  // is stored before the curtain starts to close.
  GlobalVariables::currentLevel = levelNumber;
  SceneCurtain::Close(gameObject(), std::string(LoadingScene::kGameScene));
  // Blocks further level presses and makes Update ignore the back key until the scene changes.
  currentLocation = location::Transition;
}

void MainMenu::BackToMenu() {
  Click();
  CloseHolder(kWorlds);
  if (GameObject* home = Child(kHome)) {
    home->SetActive(true);
    if (Animator* a = home->GetComponent<Animator>()) a->Play(kMenuOpen, 0, 0);
  }
  GlobalVariables::mainMenuLocation = 1;
  currentLocation = location::Default;
  // Comes after currentLocation is set: the offer may open a popup, and OpenPopup saves the
  // current location as the one to return to. Called earlier, closing the popup would lead back to
  // the worlds.
  RateApp();
}

void MainMenu::BackToWorlds() {
  Click();
  const int world = GlobalVariables::currentWorld;
  // Moves the strip to the position kept for the world just left. Only worlds 1 to 3 are looked up
  // in kWorldStripX; for any other the strip stays where it is.
  if (world >= 1 && world <= 3)
    if (GameObject* strip = Child(kWorldStrip))
      if (UiRect* rect = strip->GetComponent<UiRect>())
        rect->SetAnchoredPosition({kWorldStripX[world - 1], 0});
  CloseHolder(kLevels);
  OpenHolder(kWorlds);
  GlobalVariables::mainMenuLocation = 2;
  currentLocation = location::Worlds;
  ShowMoneyIn(kWorldsCoins);
}

void MainMenu::OpenSettings() {
  Click();
  CloseHolder(kHome);
  SetActive(kSettings, true);
}

void MainMenu::CloseSettings() {
  Click();
  CloseHolder(kSettings);
  OpenHolder(kHome);
}

// Home and settings each have their own icon, so both are switched together. The click is played
// only when turning the sound on, after the flag is set. The new value is saved at once.
void MainMenu::SoundOnOff() {
  if (SoundManager::soundOn == 1) {
    SoundManager::soundOn = 0;
    SetActive(kSettingsSoundOff, true);
    SetActive(kHomeSoundOff, true);
  } else {
    SoundManager::soundOn = 1;
    Click();
    SetActive(kSettingsSoundOff, false);
    SetActive(kHomeSoundOff, false);
  }
  Prefs().SetInt(std::string(PrefKeys::kSoundOn), SoundManager::soundOn);
  Prefs().Save();
}

void MainMenu::MusicOnOff() {
  if (SoundManager::musicOn == 1) {
    // Stopped before the flag is cleared, and in the other branch started after it is set, so
    // musicOn reads 1 during both calls.
    if (SoundManager* sound = Sound()) sound->Stop_MenuMusic();
    SoundManager::musicOn = 0;
    SetActive(kSettingsMusicOff, true);
    SetActive(kHomeMusicOff, true);
  } else {
    SoundManager::musicOn = 1;
    Click();
    if (SoundManager* sound = Sound()) sound->Play_MenuMusic();
    SetActive(kSettingsMusicOff, false);
    SetActive(kHomeMusicOff, false);
  }
  Prefs().SetInt(std::string(PrefKeys::kMusicOn), SoundManager::musicOn);
  Prefs().Save();
}

void MainMenu::ButtonClicked_WatchVideo() {
  if (AdsManager* ads = AdsManager::Instance())
    ads->ShowVideoReward(AdsManager::RewardVideoType::FreeCoins);
}

void MainMenu::GiveReward() {
  if (mainSceneCoins) {
    mainSceneCoins->GiveRewardFreeCoins();
  } else {
    // The video was watched: the coins are owed whether or not a counter shows them.
    Log::Warn("MainMenu: no coin counter to show the free coins; paid without it");
    GlobalVariables::UpdateMoney(GlobalVariables::freeCoinsReward, true);
  }
  // Checked again after paying, so the button goes away if no further video is ready.
  CheckIfVideoIsAvailable();
}

void MainMenu::RateApp() {
  PreferenceStore& prefs = Prefs();
  const std::string startedKey(PrefKeys::kAppStartedNumber);
  Rate::appStartedNumber = prefs.GetInt(startedKey, 0);
  Rate::alreadyRated = prefs.GetInt(std::string(PrefKeys::kAlreadyRated), 0);
  // Offers on start counts 5, 10, 15 and so on; the test for more than 0 is needed because 0 % 5
  // is 0 as well. A player who has rated, or a set interstitialHasShown, rules it out.
  const bool offer = Rate::alreadyRated == 0 && Rate::appStartedNumber % 5 == 0 &&
                     Rate::appStartedNumber > 0 && !GlobalVariables::interstitialHasShown;
  if (offer) {
    const std::string path = std::string(kPopups) + "/" + std::string(kRatePopup);
    if (GameObject* popup = Child(path)) {
      popup->SetActive(true);
      if (Animator* a = popup->GetComponent<Animator>()) a->Play("PopupOpen", 0, 0);
      // Set only when the popup was found, so a scene without one does not use up the offer.
      GlobalVariables::interstitialHasShown = true;
      OpenPopup(std::string(kRatePopup));
    }
  }
  prefs.SetInt(startedKey, Rate::appStartedNumber);
  prefs.Save();
}

void MainMenu::OpenPopup(const std::string& popupName) {
  // If one popup opens over another, the earlier location is kept; otherwise closing would return
  // to Popup and the back key would never get past it.
  if (currentLocation != location::Popup) previousLocation = currentLocation;
  currentLocation = location::Popup;
  popupNameForEscape = popupName;
}

void MainMenu::ClosePopup(const std::string& popupName) {
  Click();
  if (GameObject* popup = Child(std::string(kPopups) + "/" + popupName))
    if (Animator* a = popup->GetComponent<Animator>()) a->Play("PopupClose", 0, 0);
  // Checked because a popup can be closed without having been opened through OpenPopup, and
  // previousLocation would then be out of date.
  if (currentLocation == location::Popup) currentLocation = previousLocation;
  popupNameForEscape.clear();
  if (popupName == kRatePopup) GlobalVariables::interstitialHasShown = true;
}

void MainMenu::Update() {
  if (!Input::GetBackKeyUp()) return;
  // Under a video the key is the video's: quitting would lose the video and its reward.
  if (AdsManager* ads = AdsManager::Instance(); ads && ads->TakeBackKey()) return;
  // Each release of the key goes one step back: levels to worlds, worlds to home, home out of the
  // game. A popup closes first and uncovers the screen it was opened from.
  switch (currentLocation) {
    case location::Default:
      Runtime::Current().Quit();
      break;
    case location::Worlds:
      BackToMenu();
      break;
    case location::Levels:
      BackToWorlds();
      break;
    case location::Popup:
      ClosePopup(popupNameForEscape);
      break;
    case location::Transition:
      break;
  }
}

// Places the level buttons by number in a grid of five rows and four columns, replacing the
// positions set in the scene. It runs from Start and can also be called by name; repeating it
// gives the same result.
void MainMenu::GoUpLevelsAndHandleNativeAds() {
  GameObject* holder = Child(kLevelsHolder);
  if (!holder) return;
  holder->transform().SetLocalScale({1, 1, 1});
  for (int n = 1; n <= GlobalVariables::numberOfLevels; ++n) {
    GameObject* button = holder->Find("Level" + std::to_string(n));
    if (!button) continue;
    const int k = n - 1;
    Vec3 at = button->transform().localPosition();
    at.z = 0;
    // kRowY has five rows of four, so 20 is the limit of the table; later buttons keep their own x
    // and y. Level 6 has k = 5, so row 1 (y = 19) and 6 % 4 = 2 (x = -90). Level 4 gives 4 % 4 =
    // 0, which is why the rightmost column, 282, comes first in kColumnX.
    if (k < 20) {
      at.y = kRowY[k / 4];
      at.x = kColumnX[n % 4];
    }
    if (UiRect* rect = button->GetComponent<UiRect>()) rect->SetAnchoredPosition({at.x, at.y});
    button->transform().SetLocalPosition(at);
  }
}

// The opener is an optional service; without one the press only logs a warning, and that is the
// one use of the second argument.
void MainMenu::OpenAddress(const std::string& address, const char* what) {
  UrlOpener* opener = Runtime::Current().GetService<UrlOpener>();
  if (!opener) {
    Log::Warn(std::string("MainMenu: no way to open the ") + what + " here");
    return;
  }
  opener->OpenURL(address);
}

void MainMenu::OpenSocialPage() {
  OpenAddress(socialPageUrl, "social page");
}

void MainMenu::RateAppButton() {
  OpenAddress(StorePageAddress(), "store page");
}

void MainMenu::OpenPrivacyPolicy() {
  OpenAddress(privacyPolicyUrl, "privacy policy");
}

}  // namespace ht
