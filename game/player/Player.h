#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Singleton.h"
#include "game/enemies/Gestures.h"

namespace ht {

class Collider2D;
class GameObject;
class ParticleSystem;
class TrailRenderer;

// The finger. Its object, the touch collider (tag "Player"), follows the pointer over the
// field so that zombies feel a slide through their trigger contacts; at a touch's start it
// finds what is under the finger and tells it (a zombie or obstacle is tapped, a coin is
// collected, spikes are touched). It also owns the lives, the switch to game over and the
// class-wide flag that says whether the level's play is running.
class Player : public BehaviourOf<Player>, public Singleton<Player> {
 public:
  // Scene object paths the game scene provides.
  static constexpr std::string_view kLivesHolderPath = "Canvas/Header/LivesHolder";
  static constexpr std::string_view kLivesNumberName = "LivesNumber";
  static constexpr std::string_view kHitPath = "Canvas/Hit";
  static constexpr std::string_view kPowerUpsPopupPath = "Canvas/Popups/PowerUpsPopup";
  static constexpr std::string_view kMightyFingerChild = "MightyFinger";
  static constexpr std::string_view kUnlockPicturePath =
      "Canvas/Popups/UnlockPopup/AnimationHolder/Body/ItemsHolder/Item";
  static constexpr std::string_view kUnlockTextPath =
      "Canvas/Popups/UnlockPopup/AnimationHolder/Body/Text";
  // Seconds of game time between the last life and the game-over screen.
  static constexpr float kGameOverDelay = 0.5f;

  Player();

  // touch="Path", mightyTouch="Path", regularTrail="Path": scene objects of the effects;
  // UnlockedWorlds="sprite ...": the world-unlocked popup's picture after each world.
  void Configure(const Properties& p) override;
  // When the game scene is built: play stops, the lives display is found.
  void Awake() override;
  // Before the first frame: normal time, the spikes' cooldown forgotten, and play started
  // at once when the level was asked for without the power-ups popup.
  void Start() override;
  // Every frame: the pointer.
  void Update() override;
  // The app went to the background: a touch in progress ends there.
  void OnApplicationPause(bool paused) override;

  void SetPowerUps();
  void LoseLife();
  void GameOver();
  void MightyFingerBought();
  // Writes `lives` into the lives label.
  void ShowLives();
  // What the power-ups popup's play button does, with no power-up bought: play starts and
  // the waves come. Used by --quick-start and by a game scene without the popup. Once only.
  void QuickStart();

  // The touch as the zombie side reads it.
  Gesture CurrentGesture() const;

  // True while the level's play runs; touches kill only then.
  static inline bool playingActive = true;

  float posX = 0, posY = 0;
  float startPosX = 0, startPosY = 0;
  float beginningPosX = 0, beginningPosY = 0;
  float startTime = 0;
  float timeClicked = 0;
  float swipingDistanceX = 0, swipingDistanceY = 0;
  bool canKill = true;
  bool swiped = false;
  GameObject* clickedItemTransform = nullptr;
  std::string clickedItem;
  Vec3 tempPosition;
  int lives = 3;
  int starCollected = 0;
  bool playPressed_gameStarted = false;
  GameObject* livesHolder = nullptr;
  Transform* myTransform = nullptr;
  GameObject* touch = nullptr;
  GameObject* mightyTouch = nullptr;
  GameObject* regularTrail = nullptr;
  // The picture the world-unlocked popup shows when world i + 1 ends: the next world's.
  std::vector<std::string> UnlockedWorlds;

  // For the run report: zombies killed by the finger, and whether the level was lost.
  int kills = 0;
  bool gameOverCalled = false;

 private:
  void TouchStart(Vec2 screen);
  void TouchHeld(Vec2 screen);
  void TouchEnd();
  // Ends the touch without a tap effect: play stopped, or the app went away, under it.
  void CancelTouch();
  void ReleaseTouch(bool cancelled);
  void PlaceCollider(Vec2 screen);
  GameObject* ObjectUnder(Vec2 screen) const;
  void DispatchTap(GameObject& hit);
  static void CollectCoin(GameObject& coin);
  void PlayTapEffect();
  void SetTrail(bool on);
  bool QuickStartWanted() const;
  // The world-unlocked popup announces the world after this one: its picture and name.
  void PrepareUnlockPopup() const;

  Collider2D* collider_ = nullptr;
  TrailRenderer* ownTrail_ = nullptr;
  std::string touchPath_ = "TouchEffect";
  std::string mightyTouchPath_ = "MightyTouchEffect";
  std::string regularTrailPath_ = "RegularTrail";
  bool gameOverScheduled_ = false;
  bool touching_ = false;  // a touch began in play and has not ended
};

}  // namespace ht
