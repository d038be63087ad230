#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "game/levels/EnemyCodes.h"

namespace ht {

class Animator;
class AudioSource;
class Collider2D;
class GameObject;

// The behaviour on every pooled zombie (and every child): its kind, how it moves, and how
// taps, slides, fire, blasts and the lines below the field act on it. Movement lives in
// Enemy.cpp, the hit rules in EnemyHits.cpp.
class Enemy : public BehaviourOf<Enemy> {
 public:
  using Type = EnemyType;

  // Child paths the templates provide.
  static constexpr std::string_view kAnimationHolderPath = "ObjectToDisable/AnimationHolder";
  // The child's mark when touching it lost the level.
  static constexpr std::string_view kTouchedRingPath = "TouchedRing";
  static constexpr std::string_view kFrontHolderPath = "ObjectToDisable/FrontHolder";
  static constexpr std::string_view kLeftSideHolderPath = "ObjectToDisable/LeftSideHolder";
  static constexpr std::string_view kRightSideHolderPath = "ObjectToDisable/RightSideHolder";
  static constexpr std::string_view kDefaultShieldPath = "ObjectToDisable/Shield";

  Enemy();

  // enemyType="Regular" (a kind's name) or enemyType="0" (its number). Not "type": the
  // component element uses that for the component's own type name. Also the template
  // values speed, speedX, health, changeDirection, changeDirectionY, and the child path
  // shield="..." and the coin template coinTemplate="Coin".
  void Configure(const Properties& p) override;
  // When first activated (its spawn): finds its collider, visuals and sound.
  void Awake() override;
  // Before its first frame in play: the start-up of its kind.
  void Start() override;
  // Every frame: the movement of its kind.
  void Update() override;
  // Contacts with the finger, fire, blasts, the bottom line and the removal collider.
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerStay2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;

  // Movement.
  void StartMovingHorizontal();
  void SetAnimationsBasedOnSpeedX();
  void SpeedBoostDetected();
  void SetIndestructible();
  void SetNormal();
  // Tutorial controls.
  void RegulateInvokeZigZagForTutorial(bool cancel);
  void RegulateLevitatingEnemyForTutorial();
  void RegulateFlyAroundEnemy(bool condition);
  void FlyAroundLeaveInstantly();

  // Hits.
  void ClickedMouseDown();
  void ClickedOnEnemy();
  void EnemySetOnFire();
  // Shields.
  void CastShield();
  void NoEarlyForShield();
  void ApplyShieldOnStart();
  void EnableColliderAgain();

  Type enemyType = Type::Regular;
  float speed = 1.0f;  // world units per second, downwards
  float speedX = 0.0f;
  int health = 1;
  bool changeDirection = false;
  bool changeDirectionY = false;
  GameObject* shield = nullptr;
  const GameObject* coinTemplate = nullptr;

  bool indestructible = false;
  bool stopMoving = false;
  bool enemyDestroyed = false;
  int zigZagDirection = 0;  // -1 left, 0 front, 1 right
  bool shieldOn = false;
  bool passedBound = false;
  bool allowZMoving = true;
  bool stillEarlyForShield = true;
  bool underFire = false;
  bool triggerEntered = false;
  bool hitWithSwipe = false;
  bool protectorNoLonger = false;
  float timeToApplyShieldOnStart = 0;
  float colliderReenableTime = 5.0f;
  int coinsSpawnRate = 2;
  float boostSpeedDuration = 1.0f;
  bool boostActivated = false;
  float startSpeedX = 0, startSpeedY = 0;
  float timeForChangeDirectionX = 0, startTimeForChangeDirectionX = 0;
  float timeForChangeDirectionY = 0, startTimeForChangeDirectionY = 0;
  float flyAroundEnemyTotalDuration = 10.0f, flyAroundEnemyCurrentDuration = 0;
  bool flyAroundLeaving = false;
  bool flyAroundSummonned = false;
  bool flyAroundFadeOutSound = false;

  // Kills since the last coin drop, across all zombies and levels.
  static inline int coinsCounter = 0;
  // Set by lessons: trigger contacts kill nothing while it holds.
  static inline bool preventFromKillingOnTrigger = false;

  static std::string_view TypeName(Type type);
  static std::optional<Type> TypeFromName(std::string_view name);
  // Walkers of the first seven kinds share shields, burning and the boost table.
  static bool IsBasicKind(Type type) { return static_cast<int>(type) <= 6; }

  Collider2D* collider() const { return collider_; }

 private:
  // Movement routines.
  Routine ChangeDirectionX();
  Routine ChangeDirectionY(float initialDelay);
  Routine FlyAroundEnemyMovingAndLeaving();
  Routine ChangeSpeedBySpeedBoost();
  Routine EnemySound();
  void MoveFlyAround(float dt);
  void SetX(float x);
  void SetY(float y);
  void ShowSide(int direction);

  // Hit rules (EnemyHits.cpp).
  void Kill();
  void ZigZagKill();
  void Burn();
  void BlastKill();
  void Removal();
  void CoinRule();
  void ReportGone();
  void ProtectorLosesPower();
  void HideShield();
  void SwipeContact();
  void LateSwipeContact();
  void ContinuedSwipeContact();
  void RemoveSkate(bool right);
  void RemoveTrashcan();
  void ProtectorHit(bool tutorial);
  void TutorialHand();
  void StopSkaterSound();
  // Plays a death or burn state where this zombie shows it: zig-zags on the holder they
  // face, everyone else on the main holder.
  void PlayDeathState(std::string_view state);
  void PlayState(std::string_view state);
  Animator* MainAnimator() const;
  Animator* HolderAnimator(std::string_view holderPath) const;
  void DisableCollider();

  Collider2D* collider_ = nullptr;
  AudioSource* audio_ = nullptr;
  std::string shieldPath_{kDefaultShieldPath};
  std::string coinTemplateName_;
  bool reported_ = false;  // reached the wave count; a second report is refused
};

}  // namespace ht
