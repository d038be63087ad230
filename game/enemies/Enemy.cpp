/*
 * Moves a zombie down the field and runs the timed behaviour of its kind. Configure and Awake
 * supply settings and components, then Start schedules what the kind needs by Invoke and
 * coroutines. Update only applies the current speeds; the coroutines and delayed calls change
 * those speeds, turn the zigzag's picture and switch the levitating kind between vulnerable and
 * indestructible. They share speed, speedX, the direction timers and flags such as stopMoving and
 * flyAroundLeaving, so a change to one of these affects several routines. The tutorial methods
 * cancel or reschedule the same named calls.
 */
#include "game/enemies/Enemy.h"

#include <array>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/time/Time.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/EnemySound.h"
#include "game/levels/EnemyManager.h"

namespace ht {
namespace {

// Both lookups below search this table. A kind left out of it has an empty name and cannot be
// configured by name or number.
constexpr std::array<std::pair<EnemyType, std::string_view>, 14> kTypeNames{{
    {EnemyType::Regular, "Regular"},
    {EnemyType::Running, "Running"},
    {EnemyType::ZigZag, "ZigZag"},
    {EnemyType::Armor, "Armor"},
    {EnemyType::Liquid, "Liquid"},
    {EnemyType::Levitate, "Levitate"},
    {EnemyType::Driver, "Driver"},
    {EnemyType::Protector, "Protector"},
    {EnemyType::Child, "Child"},
    {EnemyType::FlyAround, "FlyAround"},
    {EnemyType::TutorialRegular, "TutorialRegular"},
    {EnemyType::TutorialLiquid, "TutorialLiquid"},
    {EnemyType::TutorialDriver, "TutorialDriver"},
    {EnemyType::TutorialProtector, "TutorialProtector"},
}};

// Start-up timings, seconds of game time after the zombie enters the field.
constexpr float kShieldDelayForWalkers = 1.25f;
// A zigzag walks straight down for the first of these times, then changes side after each of the
// second.
constexpr float kZigZagStraightSeconds = 3.0f;
constexpr float kZigZagSidePeriod = 1.5f;
constexpr float kLevitatePhaseSeconds = 4.0f;
// Protectors cast their first shield after these delays.
constexpr float kProtectorCastDelay = 3.25f;
constexpr float kTutorialProtectorCastDelay = 3.75f;
// A fly-around stays between the walls for this long before it leaves; the vertical period
// separates its random changes of height.
constexpr float kFlyAroundBoxSeconds = 10.0f;
constexpr float kFlyAroundVerticalPeriod = 3.0f;
constexpr float kFlyAroundFirstVerticalDelay = 1.0f;
constexpr float kNoEarlyForShieldDelay = 2.0f;
// A zombie at a side wall is put back this far inside it.
constexpr float kWallInset = 0.1f;
// The fly-around's top and bottom turning lines; the top one only after its first change.
constexpr float kFlyTop = 9.0f, kFlyTopReturn = 8.75f;
// The return height lies 0.25 inside the line, so a zombie just turned back is not past the line
// at the next check and turned again.
constexpr float kFlyBottom = -9.0f, kFlyBottomReturn = -8.75f;
// Depth drift per second while walking: later zombies are drawn behind earlier ones.
constexpr float kWalkerZDrift = -2.0f;
constexpr float kFlyAroundZDrift = -0.1f;
// Eight equally likely vertical factors of a fly-around's change.
constexpr std::array<float, 8> kFlyVerticalFactors{0, 1, 1.35f, 0, -1, -1.35f, 1, 1};

// How much a speed boost multiplies the speed. Kinds without a case get 1, so a boost leaves their
// pace alone although its flag and sound still apply.
float BoostFactor(EnemyType type) {
  switch (type) {
    case EnemyType::Regular:
      return 2.5f;
    case EnemyType::Running:
    case EnemyType::ZigZag:
    case EnemyType::Liquid:
      return 2.0f;
    case EnemyType::Armor:
    case EnemyType::Levitate:
      return 3.0f;
    case EnemyType::Driver:
      return 2.5f;
    case EnemyType::Protector:
      return 4.5f;
    default:
      return 1.0f;
  }
}

}  // namespace

std::string_view Enemy::TypeName(Type type) {
  for (const auto& [t, name] : kTypeNames)
    if (t == type) return name;
  return {};
}

// Accepts a name from the table or, failing that, the number of a kind listed there. A number
// outside the table gives no result, so no undefined kind can come out of a cast.
std::optional<Enemy::Type> Enemy::TypeFromName(std::string_view name) {
  for (const auto& [t, n] : kTypeNames)
    if (n == name) return t;
  int number = 0;
  if (ParseInt(std::string(name), number))
    for (const auto& [t, n] : kTypeNames)
      if (static_cast<int>(t) == number) return t;
  return std::nullopt;
}

Enemy::Enemy() {
  Expose("StartMovingHorizontal", &Enemy::StartMovingHorizontal);
  Expose("SetAnimationsBasedOnSpeedX", &Enemy::SetAnimationsBasedOnSpeedX);
  Expose("SpeedBoostDetected", &Enemy::SpeedBoostDetected);
  Expose("SetIndestructible", &Enemy::SetIndestructible);
  Expose("SetNormal", &Enemy::SetNormal);
  Expose("RegulateInvokeZigZagForTutorial", &Enemy::RegulateInvokeZigZagForTutorial);
  Expose("RegulateLevitatingEnemyForTutorial", &Enemy::RegulateLevitatingEnemyForTutorial);
  Expose("RegulateFlyAroundEnemy", &Enemy::RegulateFlyAroundEnemy);
  Expose("FlyAroundLeaveInstantly", &Enemy::FlyAroundLeaveInstantly);
  Expose("ClickedMouseDown", &Enemy::ClickedMouseDown);
  Expose("ClickedOnEnemy", &Enemy::ClickedOnEnemy);
  Expose("EnemySetOnFire", &Enemy::EnemySetOnFire);
  Expose("CastShield", &Enemy::CastShield);
  Expose("NoEarlyForShield", &Enemy::NoEarlyForShield);
  Expose("ApplyShieldOnStart", &Enemy::ApplyShieldOnStart);
  Expose("EnableColliderAgain", &Enemy::EnableColliderAgain);
}

void Enemy::Configure(const Properties& p) {
  if (p.Has("enemyType")) {
    const std::string text = p.GetString("enemyType");
    if (const std::optional<Type> type = TypeFromName(text)) {
      enemyType = *type;
    } else {
      // An unknown kind keeps the previous one, and the remaining settings are still read.
      Log::Error(p.Where() + ": enemyType \"" + text + "\" is not a zombie kind; kept " +
                 std::string(TypeName(enemyType)));
    }
  }
  speed = p.GetFloat("speed", speed);
  speedX = p.GetFloat("speedX", speedX);
  health = p.GetInt("health", health);
  changeDirection = p.GetBool("changeDirection", changeDirection);
  changeDirectionY = p.GetBool("changeDirectionY", changeDirectionY);
  shieldPath_ = p.GetString("shield", shieldPath_);
  coinTemplateName_ = p.GetString("coinTemplate", coinTemplateName_);
}

void Enemy::Awake() {
  collider_ = gameObject().GetComponent<Collider2D>();
  audio_ = gameObject().GetComponent<AudioSource>();
  // A shield or coin template assigned beforehand takes precedence over the configured path or
  // name.
  if (!shield && !shieldPath_.empty()) shield = gameObject().Find(shieldPath_);
  // The shield starts hidden whichever way it was obtained.
  if (shield) shield->SetActive(false);
  if (!coinTemplate && !coinTemplateName_.empty()) {
    coinTemplate = Assets::Template(coinTemplateName_);
    if (!coinTemplate)
      Log::Error("\"" + gameObject().name + "\": no coin template \"" + coinTemplateName_ +
                 "\"; it drops no coins");
  }
}

void Enemy::Start() {
  if (IsBasicKind(enemyType)) timeToApplyShieldOnStart = kShieldDelayForWalkers;
  // The sideways speed is saved and then zeroed, so every kind starts without sideways movement
  // until StartMovingHorizontal restores it. This has to precede the switch, whose calls rely on
  // the saved value.
  startSpeedX = speedX;
  speedX = 0;
  switch (enemyType) {
    case Type::ZigZag:
      timeForChangeDirectionX = 0;
      startTimeForChangeDirectionX = kZigZagSidePeriod;
      Invoke("StartMovingHorizontal", kZigZagStraightSeconds);
      break;
    case Type::Levitate:
      if (EnemyManager* manager = EnemyManager::Instance())
        manager->levitatingSounds.push_back({false, audio_});
      // Begins the levitation cycle: vulnerable for 4 seconds, then indestructible for 4, and so
      // on, as SetIndestructible and SetNormal schedule each other.
      Invoke("SetIndestructible", kLevitatePhaseSeconds);
      break;
    case Type::Protector:
      protectorNoLonger = false;
      Invoke("CastShield", kProtectorCastDelay);
      break;
    case Type::TutorialProtector:
      protectorNoLonger = false;
      Invoke("CastShield", kTutorialProtectorCastDelay);
      break;
    case Type::FlyAround:
      flyAroundEnemyTotalDuration = kFlyAroundBoxSeconds;
      flyAroundEnemyCurrentDuration = 0;
      timeForChangeDirectionX = 0;
      timeForChangeDirectionY = 0;
      startTimeForChangeDirectionY = kFlyAroundVerticalPeriod;
      // Later vertical changes are multiples of this starting speed, so they do not build up on
      // one another.
      startSpeedY = speed;
      Invoke("StartMovingHorizontal", 0);
      break;
    default:
      break;
  }
  StartCoroutine(EnemySound());
  // Protectors, the child and the fly-around get neither of these start-up shield calls.
  if (enemyType != Type::Protector && enemyType != Type::Child && enemyType != Type::FlyAround &&
      enemyType != Type::TutorialProtector) {
    Invoke("NoEarlyForShield", kNoEarlyForShieldDelay);
    Invoke("ApplyShieldOnStart", timeToApplyShieldOnStart);
  }
}

void Enemy::Update() {
  // This halts movement only; delayed calls and coroutine timers keep running.
  if (stopMoving) return;
  const float dt = Time::deltaTime();
  if (enemyType == Type::FlyAround) {
    MoveFlyAround(dt);
    return;
  }
  // Here speedX is a proportion of speed: with speed 2 and speedX 0.5 the zombie moves 2 units
  // down and 1 sideways per second. A boost to speed therefore quickens both and keeps the angle.
  transform().Translate(Vec3(speedX * speed, -speed, allowZMoving ? kWalkerZDrift : 0.0f) * dt);
}

// Turns the fly-around at the side walls until it is leaving, then lets it pass through them.
// Unlike for walkers, speedX is its own velocity here, so it keeps moving sideways when speed is
// 0.
void Enemy::MoveFlyAround(float dt) {
  const float x = transform().position().x;
  const float right = EnemyManager::rightBoundForEnemy;
  const float left = EnemyManager::leftBoundForEnemy;
  if (x >= right && !flyAroundLeaving) {
    // Being put back inside the wall keeps the next frame from seeing it past the wall and
    // reversing it again.
    SetX(right - kWallInset);
    speedX = -speedX;
    timeForChangeDirectionX = 0;
  } else if (x <= left && !flyAroundLeaving) {
    SetX(left + kWallInset);
    speedX = -speedX;
    timeForChangeDirectionX = 0;
  } else if (flyAroundLeaving && (x > right || x < left) && !flyAroundFadeOutSound) {
    // The flag makes the fade start once, although the zombie stays outside the walls on later
    // frames.
    flyAroundFadeOutSound = true;
    if (SoundManager* sound = SoundManager::Instance())
      StartCoroutine(SoundManager::FadeOut(sound->flyAroundZombieMoving, 0.01f));
  }
  transform().Translate(Vec3(speedX, -speed, allowZMoving ? kFlyAroundZDrift : 0.0f) * dt);
}

void Enemy::SetX(float x) {
  Vec3 p = transform().position();
  p.x = x;
  transform().SetPosition(p);
}

void Enemy::SetY(float y) {
  Vec3 p = transform().position();
  p.y = y;
  transform().SetPosition(p);
}

void Enemy::StartMovingHorizontal() {
  speedX = startSpeedX;
  if (enemyType == Type::FlyAround) {
    // Started under a name so that RegulateFlyAroundEnemy can stop it.
    StartCoroutine("FlyAroundEnemyMovingAndLeaving", FlyAroundEnemyMovingAndLeaving());
    if (changeDirectionY) StartCoroutine(ChangeDirectionY(kFlyAroundFirstVerticalDelay));
    return;
  }
  if (enemyType != Type::ZigZag) return;
  if (speedX > 0)
    ShowSide(1);
  else if (speedX < 0)
    ShowSide(-1);
  if (changeDirection) StartCoroutine(ChangeDirectionX());
}

// Hides the front view and shows the side view that matches the sign of direction: negative for
// left, positive for right.
void Enemy::ShowSide(int direction) {
  zigZagDirection = direction;
  GameObject& self = gameObject();
  if (GameObject* front = self.Find(kFrontHolderPath)) front->SetActive(false);
  if (GameObject* leftSide = self.Find(kLeftSideHolderPath)) leftSide->SetActive(direction < 0);
  if (GameObject* rightSide = self.Find(kRightSideHolderPath)) rightSide->SetActive(direction > 0);
}

void Enemy::SetAnimationsBasedOnSpeedX() {
  // A sideways speed of exactly 0 leaves the current view in place, and a destroyed zombie is no
  // longer turned.
  if (enemyType != Type::ZigZag || enemyDestroyed) return;
  if (speedX > 0)
    ShowSide(1);
  else if (speedX < 0)
    ShowSide(-1);
}

// Reverses a zigzag whenever its timer reaches 1.5 seconds or it meets a wall. A wall restarts the
// timer: after a bounce at 1.0 seconds, the next timed turn is a full 1.5 seconds later.
Routine Enemy::ChangeDirectionX() {
  for (;;) {
    while (timeForChangeDirectionX < startTimeForChangeDirectionX) {
      if (!stopMoving && startSpeedX != 0) {
        const float x = transform().position().x;
        const bool atRight = x >= EnemyManager::rightBoundForEnemy;
        const bool atLeft = !atRight && x <= EnemyManager::leftBoundForEnemy;
        if (atRight || atLeft) {
          SetX(atRight ? EnemyManager::rightBoundForEnemy - kWallInset
                       : EnemyManager::leftBoundForEnemy + kWallInset);
          timeForChangeDirectionX = 0;
          speedX = -speedX;
          SetAnimationsBasedOnSpeedX();
        }
      }
      timeForChangeDirectionX += Time::deltaTime();
      co_await NextFrame();
    }
    co_await EndOfFrame();
    timeForChangeDirectionX = 0;
    speedX = -speedX;
    SetAnimationsBasedOnSpeedX();
  }
}

// Counts the stay in game time. Setting speed to 0 ends the vertical movement, and the leaving
// flag stops the walls from turning the zombie back.
Routine Enemy::FlyAroundEnemyMovingAndLeaving() {
  while (flyAroundEnemyCurrentDuration < flyAroundEnemyTotalDuration) {
    flyAroundEnemyCurrentDuration += Time::deltaTime();
    co_await NextFrame();
  }
  speed = 0;
  flyAroundLeaving = true;
}

// Gives the fly-around a new vertical speed at intervals. The initial delay applies once, so the
// first change comes about 4 seconds in: 1 second of delay and 3 of the period. Meeting the top or
// bottom line reverses it and restarts the period.
Routine Enemy::ChangeDirectionY(float initialDelay) {
  for (;;) {
    if (flyAroundLeaving) co_return;
    if (initialDelay > 0) co_await WaitForSeconds(initialDelay);
    initialDelay = 0;
    while (timeForChangeDirectionY < startTimeForChangeDirectionY) {
      if (!stopMoving && startSpeedY != 0) {
        const float y = transform().position().y;
        const bool atTop = flyAroundSummonned && y >= kFlyTop;
        const bool atBottom = !atTop && y <= kFlyBottom;
        if (atTop || atBottom) {
          SetY(atTop ? kFlyTopReturn : kFlyBottomReturn);
          speed = -speed;
          timeForChangeDirectionY = 0;
        }
      }
      timeForChangeDirectionY += Time::deltaTime();
      co_await NextFrame();
    }
    co_await EndOfFrame();
    flyAroundSummonned = true;
    timeForChangeDirectionY = 0;
    // Positive speed means downwards, because movement uses -speed. With a start speed of 2, the
    // factor -1.35 makes it rise at 2.7 units per second, and 0 keeps it level.
    const float factor = kFlyVerticalFactors[static_cast<size_t>(
        Random::Range(0, static_cast<int>(kFlyVerticalFactors.size())))];
    // Leaving may have begun during the wait; a new speed now would undo the zero set for the
    // departure.
    if (!flyAroundLeaving) speed = factor * startSpeedY;
  }
}

void Enemy::SetIndestructible() {
  indestructible = true;
  Invoke("SetNormal", kLevitatePhaseSeconds);
  if (Animator* animator = MainAnimator()) animator->SetBool("Indestructible", true);
  // The sound is held back for a destroyed or inactive zombie and when sound is off, but the cycle
  // itself goes on.
  if (!enemyDestroyed && gameObject().activeInHierarchy() && SoundManager::soundOn == 1 && audio_)
    audio_->Play();
}

void Enemy::SetNormal() {
  indestructible = false;
  Invoke("SetIndestructible", kLevitatePhaseSeconds);
  if (Animator* animator = MainAnimator()) animator->SetBool("Indestructible", false);
  if (SoundManager::soundOn == 1 && audio_) audio_->Stop();
}

void Enemy::SpeedBoostDetected() {
  StartCoroutine(ChangeSpeedBySpeedBoost());
}

// Multiplies the speed for boostSpeedDuration seconds of game time, then divides by the same
// factor, which returns a zigzag of speed 1 from 2 to 1. Dividing instead of restoring a saved
// value retains other changes to speed made meanwhile.
Routine Enemy::ChangeSpeedBySpeedBoost() {
  // A boost that comes during another is ignored; it neither stacks nor extends the first.
  if (boostActivated) co_return;
  const float factor = BoostFactor(enemyType);
  boostActivated = true;
  speed *= factor;
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_SpeedBoostActivated();
  float timer = 0;
  while (timer <= boostSpeedDuration) {
    timer += Time::deltaTime();
    co_await NextFrame();
  }
  speed /= factor;
  boostActivated = false;
}

// Plays the start-up voice of the kind after its delay, through the member pointers that VoiceFor
// supplies. A kind without a play function stays silent.
Routine Enemy::EnemySound() {
  const EnemyVoice voice = VoiceFor(enemyType);
  if (!voice.play) co_return;
  co_await WaitForSeconds(voice.delay);
  // The zombie may have been destroyed during the delay, so this is checked again before playing.
  if (enemyDestroyed) co_return;
  SoundManager* sound = SoundManager::Instance();
  if (!sound) co_return;
  if (voice.skipWhilePlaying) {
    // Some voices share a source and are skipped while it is still sounding, which avoids
    // restarting it.
    const AudioSource* source = sound->*voice.source;
    if (source && source->isPlaying()) co_return;
  }
  (sound->*voice.play)();
}

// True holds the zigzag on its straight path by cancelling the pending start; false lets it begin
// half a second later.
void Enemy::RegulateInvokeZigZagForTutorial(bool cancel) {
  if (cancel)
    CancelInvoke("StartMovingHorizontal");
  else
    Invoke("StartMovingHorizontal", 0.5f);
}

void Enemy::RegulateLevitatingEnemyForTutorial() {
  // The pending call is cancelled first, otherwise two cycles of SetIndestructible and SetNormal
  // would run side by side.
  CancelInvoke("SetIndestructible");
  Invoke("SetIndestructible", 0.1f);
}

// True makes the fly-around leave in 3 seconds; false stops the countdown of its stay, so that
// countdown no longer sends it away.
void Enemy::RegulateFlyAroundEnemy(bool condition) {
  if (condition)
    Invoke("FlyAroundLeaveInstantly", 3.0f);
  else
    StopCoroutine("FlyAroundEnemyMovingAndLeaving");
}

// Produces the same state as the end of the timed stay, without waiting for it.
void Enemy::FlyAroundLeaveInstantly() {
  speed = 0;
  flyAroundLeaving = true;
}

Animator* Enemy::MainAnimator() const {
  return HolderAnimator(kAnimationHolderPath);
}

// Gives null when the holder or its Animator is absent, so callers test the result before use.
Animator* Enemy::HolderAnimator(std::string_view holderPath) const {
  GameObject* holder = gameObject().Find(holderPath);
  return holder ? holder->GetComponent<Animator>() : nullptr;
}

}  // namespace ht
