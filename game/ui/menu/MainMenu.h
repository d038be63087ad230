#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"

namespace ht {

class GameObject;
class MainSceneCoins;
class Text;

// The main menu's controller. Every screen (home, world selector, level selector, settings,
// popups, the loading curtain) is a child found by path; one shows at a time through its
// "MenuOpen" / "MenuClose" states. It tracks where the player is for the back key, fills the
// selectors from the saved progress, toggles sound and music, offers the rate prompt and
// starts a level.
class MainMenu : public BehaviourOf<MainMenu>, public Singleton<MainMenu> {
 public:
  enum class location { Default = 0, Worlds = 2, Levels = 3, Popup = 4, Transition = 5 };

  static constexpr std::string_view kHome = "HomeScreenHolder";
  static constexpr std::string_view kWorlds = "WorldSelectorHolder";
  static constexpr std::string_view kLevels = "LevelSelectorHolder";
  static constexpr std::string_view kLevelSelectorPicture = "LevelSelectorHolder/WorldPicture";
  static constexpr std::string_view kSettings = "SettingsHolder";
  static constexpr std::string_view kPopups = "PopUps";
  static constexpr std::string_view kRatePopup = "PopUpRate";
  static constexpr std::string_view kWorldStrip =
      "WorldSelectorHolder/AnimationHolder/WorldsHolder/ScrollRect/ScrollObjectHolder";
  static constexpr std::string_view kLevelsHolder =
      "LevelSelectorHolder/AnimationHolder/LevelsHolder";
  // Where the strip stands with world 1, 2 or 3 in the middle.
  static constexpr float kWorldStripX[] = {850, 0, -850};

  location currentLocation = location::Default;
  location previousLocation = location::Default;
  std::string popupNameForEscape;
  MainSceneCoins* mainSceneCoins = nullptr;

  // Link settings. The store page is the prefix followed by the app's identifier.
  std::string socialPageUrl = "https://www.facebook.com/hordetap";
  std::string storePagePrefix = "https://play.google.com/store/apps/details?id=";
  std::string appIdentifier = "com.hordetap.game";
  std::string privacyPolicyUrl = "https://hordetap.github.io/privacy";
  // The picture behind each world's level selector, world 1 first.
  std::vector<std::string> levelSelectorPictures{"bg_world1_graveyard", "bg_world2_city",
                                                 "bg_world3_lava"};

  MainMenu();
  // mainSceneCoins (scene path), socialPageUrl, storePagePrefix, appIdentifier,
  // privacyPolicyUrl, levelSelectorPictures (sprite names, one per world).
  void Configure(const Properties& p) override;
  void Awake() override;
  // Once before the first frame: the start-up steps, in order.
  void Start() override;
  // Every frame: the back key.
  void Update() override;

  void CheckIfVideoIsAvailable();
  void CheckBannerAndReduceComponents();
  void InitWorlds();
  void InitLevels();
  void ClickStart();
  void OpenWorld(int worldNumber);
  void OpenLevel(int levelNumber);
  void BackToMenu();
  void BackToWorlds();
  void ArrowLeft() {}
  void ArrowRight() {}
  void SoundOnOff();
  void MusicOnOff();
  void OpenSettings();
  void CloseSettings();
  void ButtonClicked_WatchVideo();
  void GiveReward();
  void RateApp();
  void OpenPopup(const std::string& popupName);
  void ClosePopup(const std::string& popupName);
  void GoUpLevelsAndHandleNativeAds();
  void OpenSocialPage();
  void RateAppButton();
  void OpenPrivacyPolicy();

  std::string StorePageAddress() const { return storePagePrefix + appIdentifier; }
  // The free-coins video button: child 3 of child 0 of child 0, then "ButtonWatchVideo".
  GameObject* WatchVideoButton() const;

 private:
  GameObject* Child(std::string_view path) const;
  void SetActive(std::string_view path, bool on);
  void OpenHolder(std::string_view path);
  void CloseHolder(std::string_view path);
  void ShowMoneyIn(std::string_view holder);
  void OpenAddress(const std::string& address, const char* what);
  void Click();

  std::string mainSceneCoinsPath_;
};

}  // namespace ht
