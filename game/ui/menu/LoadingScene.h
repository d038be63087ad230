#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/time/Routine.h"

namespace ht {

// The short scene between two others: it shows a random gameplay tip on its curtain and,
// 2.75 s later, loads `sceneToLoad`. Whoever leaves a scene sets `sceneToLoad` and closes
// its own curtain; the target scene's start-up takes the tip over from the two statics.
class LoadingScene : public BehaviourOf<LoadingScene> {
 public:
  static constexpr std::string_view kName = "LoadingScene";
  static constexpr std::string_view kGameScene = "GameScene";
  static constexpr std::string_view kMainMenu = "MainMenu";
  static constexpr std::string_view kLastScene = "LastScene";
  // The curtain's animator states ("LoadingHolder/AnimationHolder").
  static constexpr std::string_view kArriving = "LoadingTransitionArriving";
  static constexpr std::string_view kTextArriving = "LoadingTransitionTextArriving";
  static constexpr std::string_view kTextDeparting = "LoadingTransitionTextDeparting";
  static constexpr std::string_view kDeparting = "LoadingTransitionDeparting";
  static constexpr std::string_view kCurtainPath = "LoadingHolder/AnimationHolder";
  // mainMenuLocation values set on the way to the menu.
  static constexpr int kMenuOnLevelSelector = 3;
  static constexpr int kMenuAfterLastScene = 4;
  static constexpr float kTipSeconds = 2.75f;
  static constexpr size_t kTipCount = 20;

  static inline std::string sceneToLoad = "GameScene";
  static inline std::string selectedMessageForNextScene;
  static inline std::string selectedImageForNextScene;  // a sprite name; empty: none
  static const std::array<std::string_view, kTipCount> messages;

  LoadingScene();

  // sprites="name name ...": one picture per tip, in the tips' order.
  void Configure(const Properties& p) override;
  // When the scene is created: the tip is chosen and put on the curtain.
  void Awake() override;
  // Before the first frame: the tip comes in, and the wait for the target begins.
  void Start() override;

  Routine LoadGameScene();

  std::vector<std::string> sprites;
};

}  // namespace ht
