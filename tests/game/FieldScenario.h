#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/enemies/CoinsBag.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/Spikes.h"
#include "game/player/Player.h"
#include "tests/game/Scenario.h"

namespace ht::test {

// The game scene with no waves running: zombies, coins and field objects are placed by
// hand, and the finger is driven through the pointer as the player would.
//
//   FieldScenario field;
//   Enemy& z = field.Place("ZombieRegular", {0, 2});
//   field.Tap({0, 2});
//   EXPECT_TRUE(z.enemyDestroyed);
class FieldScenario {
 public:
  struct Options {
    bool playing = true;  // play runs (as after the power-ups popup's play button)
    bool waves = false;   // the waves start as they would from the command line
    int world = 1, level = 2;
    int screenWidth = 1080, screenHeight = 1920;
  };

  FieldScenario() : FieldScenario(Options{}) {}
  explicit FieldScenario(const Options& options)
      : game(Scenario::Options{.screenWidth = options.screenWidth,
                               .screenHeight = options.screenHeight,
                               .world = options.world,
                               .level = options.level}) {
    Enemy::coinsCounter = 0;
    Enemy::preventFromKillingOnTrigger = false;
    CoinsBag::applicationIsQuitting = false;
    Spikes::loseLifeCooldown = false;
    game.UseLevel("WA#1", "WA#1", "WA#1");
    loaded = game.Load("GameScene");
    if (!loaded) return;
    // A popup stands in the scene, so the player waits for its play button like in the game.
    if (!options.waves)
      if (GameObject* canvas = game.runtime().Find("Canvas");
          canvas && !canvas->Find("Popups/PowerUpsPopup"))
        canvas->AddChild(std::make_unique<GameObject>("Popups"))
            .AddChild(std::make_unique<GameObject>("PowerUpsPopup"));
    game.Frames(1);
    if (options.playing) {
      Player::playingActive = true;
      // As the play button does: the header (lives, coins) shows while play runs.
      if (GameObject* header = game.Find("Canvas/Header")) header->SetActive(true);
    }
  }

  Player& player() { return *Player::Instance(); }
  EnemyManager& manager() { return game.manager(); }

  // A zombie of the template's kind, standing at `at`; its start-up runs in the next frame.
  Enemy& Place(const std::string& templateName, Vec2 at) {
    const GameObject* source = Assets::Template(templateName);
    if (!source) throw std::runtime_error("no template " + templateName);
    GameObject& o = game.runtime().Instantiate(*source, Vec3(at, 0));
    // In the pool, so shields and the report see it as the waves' zombies are seen.
    manager().spawnedEnemies.push_back(&o);
    return *o.GetComponent<Enemy>();
  }
  GameObject& PlaceObject(const std::string& templateName, Vec2 at) {
    const GameObject* source = Assets::Template(templateName);
    if (!source) throw std::runtime_error("no template " + templateName);
    return game.runtime().Instantiate(*source, Vec3(at, source->transform().localPosition().z));
  }

  // The finger, in world units.
  void Down(Vec2 at) { Push(InputEvent::Type::PointerDown, at); }
  void Move(Vec2 at) { Push(InputEvent::Type::PointerMove, at); }
  void Up(Vec2 at) { Push(InputEvent::Type::PointerUp, at); }
  void Tap(Vec2 at) {
    Down(at);
    Up(at);
    game.Frames(1);
  }
  // Down at `from`, `steps` frames of even moves to `to`, then up there.
  void Slide(Vec2 from, Vec2 to, int steps) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
    Up(to);
    game.Frames(1);
  }

  static std::string State(Enemy& enemy, std::string_view holder = Enemy::kAnimationHolderPath) {
    GameObject* o = enemy.gameObject().Find(holder);
    const Animator* animator = o ? o->GetComponent<Animator>() : nullptr;
    return animator ? animator->currentStateName() : "";
  }
  Vec2 Position(const Enemy& enemy) const { return enemy.transform().position().xy(); }

  // Roots of the scene that are active coins.
  int ActiveCoins() {
    int n = 0;
    for (const auto& root : game.runtime().roots())
      if (root->name == "Coin" && root->activeInHierarchy() && !root->IsDestroyed()) ++n;
    return n;
  }

  Scenario game;
  bool loaded = false;

 private:
  void Push(InputEvent::Type type, Vec2 at) { game.PushAt(type, at); }
};

}  // namespace ht::test
