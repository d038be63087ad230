#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/enemies/CoinsBag.h"
#include "game/ui/game/CanvasButtons.h"
#include "platform/common/ButtonFinder.h"
#include "tests/game/Scenario.h"

namespace ht::test {

// The game scene with its screens, driven as a player would: buttons are pressed where a
// finger would press them, through the interface's hit test.
//
//   ScreensScenario level({.world = 1, .level = 4});
//   level.StartPlay();
//   level.Win(3);
class ScreensScenario {
 public:
  static constexpr const char* kPopup = "Canvas/Popups/PowerUpsPopup";
  static constexpr const char* kPlay =
      "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/ButtonPlay";

  struct Options {
    int world = 1, level = 1;
    int money = 0;
    std::string allLevels;  // saved progress; empty: a first start
  };

  ScreensScenario() : ScreensScenario(Options{}) {}
  explicit ScreensScenario(const Options& o)
      : game(Scenario::Options{.world = o.world, .level = o.level}) {
    CoinsBag::applicationIsQuitting = false;
    if (!o.allLevels.empty()) game.store().SetString("AllLevels", o.allLevels);
    game.store().SetInt("Kinta", o.money);
    game.UseLevel("WA#1", "WA#1", "WA#1");
    loaded = game.Load("GameScene");
  }

  CanvasButtons& canvas() { return *CanvasButtons::Instance(); }
  Player& player() { return *Player::Instance(); }
  GameObject* Find(const std::string& path) { return game.Find(path); }
  bool Active(const std::string& path) {
    GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  std::string TextAt(const std::string& path) {
    Text* t = game.Get<Text>(path);
    return t ? t->text : "<no label at " + path + ">";
  }
  bool Interactable(const std::string& path) {
    Button* b = game.Get<Button>(path);
    return b && b->interactable;
  }
  std::string State(const std::string& path) {
    Animator* a = game.Get<Animator>(path);
    return a ? a->currentStateName() : "";
  }

  bool Press(const std::string& path) { return game.PressButton(path); }
  void Back() {
    game.runtime().input().Push({InputEvent::Type::BackKey, {}});
    game.Frames(1);
  }

  bool OpenPopup() {
    return game.RunUntil([&] { return Active(kPopup); }, 5);
  }
  // The popup opens, its play button is pressed and it has closed.
  bool StartPlay() {
    return OpenPopup() && Press(kPlay) && game.RunUntil([&] { return !Active(kPopup); }, 2);
  }
  // The waves are over with `lives` left; true once the screen's buttons work.
  bool Win(int lives) {
    player().lives = lives;
    canvas().ShowLevelCompleted();
    return game.RunUntil([&] { return canvas().canClickOnCompletedButtons; }, 10);
  }

  Scenario game;
  bool loaded = false;
};

}  // namespace ht::test
