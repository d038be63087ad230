#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/enemies/CoinsBag.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/Spikes.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/game/CanvasButtons.h"
#include "platform/common/ButtonFinder.h"
#include "tests/game/Scenario.h"

namespace ht::test {

// One tutorial entry as the file writes it.
struct LessonEntry {
  int id = 1;
  std::string lesson = "";
  std::string lesson2 = "";
  std::string wave1 = "WA#1", wave2 = "WA#1", wave3 = "WA#1";
  std::string obstacles = "";
  std::string place = "ResolveWaves";
  std::string place2 = "";
};

inline std::string TutorialFile(const std::vector<LessonEntry>& entries) {
  std::string xml = "<Tutorials>";
  for (const LessonEntry& e : entries)
    xml += "<T id=\"" + std::to_string(e.id) + "\"><a>" + e.lesson + "</a><b>" + e.lesson2 +
           "</b><c>" + e.wave1 + "</c><d>" + e.wave2 + "</d><e>" + e.wave3 + "</e><f>" +
           e.obstacles + "</f><g>" + e.place + "</g><h>" + e.place2 + "</h></T>";
  return xml + "</Tutorials>";
}

// The game scene on a lesson level: the level file plays one walker a wave, the tutorial
// file is the test's, and the finger and buttons are driven as a player would.
//
//   TutorialScenario level({.id = 2, .lesson = "RunningZombie", .wave1 = "RU#1__WA#1"});
//   level.StartPlay();
class TutorialScenario {
 public:
  static constexpr const char* kPopup = "Canvas/Popups/PowerUpsPopup";
  static constexpr const char* kPlay =
      "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/ButtonPlay";
  static constexpr const char* kOverlay = "TutorialHolder";
  // A spot of the field clear of the interface, the lessons' zombies and their coins.
  static constexpr Vec2 kElsewhere = {3.3f, -2.5f};

  struct Options {
    std::vector<LessonEntry> entries = {};
    std::string saved = "";  // the saved progress string; empty: a first start
    int money = 0;
    bool rawFile = false;  // `file` is the tutorial file as is
    std::string file = "";
  };

  explicit TutorialScenario(const LessonEntry& entry) : TutorialScenario(Options{{entry}}) {}
  explicit TutorialScenario(const Options& o) : game(ScenarioOptions(o)) {
    Enemy::coinsCounter = 0;
    Enemy::preventFromKillingOnTrigger = false;
    CoinsBag::applicationIsQuitting = false;
    Spikes::loseLifeCooldown = false;
    if (!o.saved.empty()) game.store().SetString("Tutorial", o.saved);
    game.store().SetInt("Kinta", o.money);
    game.UseLevel("WA#1", "WA#1", "WA#1");
    std::ofstream(std::filesystem::path(Assets::Root()) / "xml" / "Tutorial.xml", std::ios::binary)
        << (o.rawFile ? o.file : TutorialFile(o.entries));
    loaded = game.Load("GameScene");
  }

  Tutorial& tutorial() { return *game.manager().tutorialScript; }
  EnemyManager& manager() { return game.manager(); }
  CanvasButtons& canvas() { return *CanvasButtons::Instance(); }
  Player& player() { return *Player::Instance(); }
  bool Active(const std::string& path) {
    GameObject* o = game.Find(path);
    return o && o->activeInHierarchy();
  }
  bool Interactable(const std::string& path) {
    Button* b = game.Get<Button>(path);
    return b && b->interactable;
  }
  std::string TextAt(const std::string& path) {
    Text* t = game.Get<Text>(path);
    return t ? t->text : "<no label at " + path + ">";
  }
  Enemy& Zombie(size_t poolIndex) {
    return *manager().spawnedEnemies.at(poolIndex)->GetComponent<Enemy>();
  }
  Vec2 Position(const Enemy& e) const { return e.transform().position().xy(); }
  bool Gone(const Enemy& e) const { return e.enemyDestroyed || !e.gameObject().activeSelf(); }

  bool Press(const std::string& path) { return game.PressButton(path); }
  bool OpenPopup() {
    return game.RunUntil([&] { return Active(kPopup); }, 5);
  }
  bool StartPlay() {
    return OpenPopup() && Press(kPlay) && game.RunUntil([&] { return !Active(kPopup); }, 2);
  }
  // Runs until the overlay shows a text; false if none within `seconds`.
  bool UntilText(double seconds = 15) {
    return game.RunUntil([&] { return !tutorial().ShownText().empty(); }, seconds);
  }
  bool UntilNoLesson(double seconds = 15) {
    return game.RunUntil([&] { return tutorial().RunningLesson().empty(); }, seconds);
  }

  // The finger, in world units; each event in its own frame.
  void Down(Vec2 at) { Push(InputEvent::Type::PointerDown, at); }
  void Move(Vec2 at) { Push(InputEvent::Type::PointerMove, at); }
  void Up(Vec2 at) { Push(InputEvent::Type::PointerUp, at); }
  void Tap(Vec2 at) {
    Down(at);
    Up(at);
    game.Frames(1);
  }
  void Slide(Vec2 from, Vec2 to, int steps = 6) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
    Up(to);
    game.Frames(1);
  }

  Scenario game;
  bool loaded = false;

 private:
  static Scenario::Options ScenarioOptions(const Options& o) {
    Scenario::Options s;
    const int id = o.entries.empty() ? 1 : o.entries.front().id;
    s.world = (id - 1) / 20 + 1;
    s.level = (id - 1) % 20 + 1;
    return s;
  }
  void Push(InputEvent::Type type, Vec2 at) { game.PushAt(type, at); }
};

}  // namespace ht::test
