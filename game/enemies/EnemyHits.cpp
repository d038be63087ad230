// Enemy: what taps, slides, fire, blasts and the lines below the field do to a zombie.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/Gestures.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"

namespace ht {
namespace {

// Can be null, so the callers below test the result before they play or stop a sound.
SoundManager* Sound() {
  return SoundManager::Instance();
}

bool FireTouchActive() {
  return GlobalVariables::fireTouchBought;
}

// A swipe still reaches these two with Fire Touch on: one ends the game, one costs a life.
bool HitBySwipeDespiteFire(EnemyType type) {
  return type == EnemyType::Child || type == EnemyType::FlyAround;
}

}  // namespace

// Sorts a contact by the other object's tag; at most one branch runs. The camera's collider
// removes the zombie, "Bound" only schedules its collider to come back on, and fire, finger and
// blasts go to their own hit rules.
void Enemy::OnTriggerEnter2D(Collider2D& other) {
  const GameObject& o = other.gameObject();
  if (o.CompareTag("MainCamera")) {
    Removal();
  } else if (o.CompareTag("Bound")) {
    // Invoke takes the method by name, so renaming EnableColliderAgain means changing this string
    // too. The delay is 5 by default.
    Invoke("EnableColliderAgain", colliderReenableTime);
  } else if (o.CompareTag("Fire")) {
    if (preventFromKillingOnTrigger) return;
    // Set before the burn is tried, so OnTriggerStay2D does not try again on every step of the
    // same contact.
    underFire = true;
    EnemySetOnFire();
  } else if (o.CompareTag("Player")) {
    SwipeContact();
  } else if (o.CompareTag("Bomb") || o.CompareTag("Laser")) {
    BlastKill();
  }
}

void Enemy::OnTriggerStay2D(Collider2D& other) {
  const GameObject& o = other.gameObject();
  if (o.CompareTag("Fire")) {
    // A levitating zombie already inside the fire can still catch light once it is touchable. It
    // gets one try, until a swipe contact clears underFire again.
    if (FireTouchActive() && enemyType == Type::Levitate && !indestructible && !underFire &&
        !passedBound) {
      underFire = true;
      EnemySetOnFire();
    }
  } else if (o.CompareTag("Player")) {
    // With Fire Touch on, a finger held on a zombie does nothing here; the "Fire" contacts do the
    // work.
    if (!FireTouchActive()) ContinuedSwipeContact();
  }
}

void Enemy::OnTriggerExit2D(Collider2D& other) {
  if (other.gameObject().CompareTag("Player")) LateSwipeContact();
}

void Enemy::EnableColliderAgain() {
  // The delayed call can arrive after the zombie has died; the enemyDestroyed test keeps a dead
  // one from being touchable again.
  if (collider_ && !enemyDestroyed) collider_->SetEnabled(true);
}

void Enemy::ClickedMouseDown() {
  // A new press is a new hit: clearing the flag lets the held and late swipe rules act on this
  // zombie again.
  hitWithSwipe = false;
  ClickedOnEnemy();
}

// Shared by taps and swipes. A shielded, untouchable, dead or already passed zombie ignores the
// hit, as do all zombies while the player may not kill. What remains depends on the kind and, for
// skates, trash cans and the tutorial walker, on the current gesture.
void Enemy::ClickedOnEnemy() {
  Player* player = Player::Instance();
  if (!player || !player->canKill || !Player::playingActive || enemyDestroyed || indestructible ||
      shieldOn || passedBound)
    return;
  const Gesture g = player->CurrentGesture();
  switch (enemyType) {
    case Type::Regular:
    case Type::Running:
    case Type::Levitate:
      Kill();
      break;
    case Type::ZigZag:
      ZigZagKill();
      break;
    case Type::Armor:
      // Armour yields to taps only; a swipe does nothing, not even at health 1. With health 2 the
      // first tap removes the armour and the second kills.
      if (player->swiped) return;
      if (health == 1) {
        Kill();
      } else {
        stopMoving = true;
        PlayState("EnemyArmoredRemove");
        if (SoundManager* s = Sound()) s->Play_RemoveArmor();
        --health;
      }
      break;
    case Type::Liquid:
    case Type::TutorialLiquid: {
      const bool tutorial = enemyType == Type::TutorialLiquid;
      // Once the skate is gone any gesture kills. Until then only a sideways one counts, and
      // anything else leaves the zombie as it was.
      if (health == 1) {
        Kill();
      } else if (tutorial ? TutorialSkateRight(g) : SidewaysRight(g)) {
        RemoveSkate(true);
        if (tutorial) TutorialHand();
      } else if (tutorial ? TutorialSkateLeft(g) : SidewaysLeft(g)) {
        RemoveSkate(false);
        if (tutorial) TutorialHand();
      }
      break;
    }
    case Type::Driver:
    case Type::TutorialDriver: {
      const bool tutorial = enemyType == Type::TutorialDriver;
      if (health == 1) {
        Kill();
      } else if (tutorial ? TutorialUpward(g) : Upward(g)) {
        RemoveTrashcan();
        if (tutorial) TutorialHand();
      }
      break;
    }
    case Type::Protector:
    case Type::TutorialProtector:
      ProtectorHit(enemyType == Type::TutorialProtector);
      break;
    case Type::Child:
      if (SoundManager* s = Sound()) s->Play_ChildKilled();
      // The player sees which child it was: the field freezes with the game over.
      if (GameObject* ring = gameObject().Find(kTouchedRingPath)) ring->SetActive(true);
      player->GameOver();
      break;
    case Type::FlyAround:
      // Hitting this kind costs a life; the zombie itself is neither killed nor reported gone
      // here.
      player->LoseLife();
      break;
    case Type::TutorialRegular:
      if (TutorialSideways(g)) Kill();
      break;
  }
}

void Enemy::SwipeContact() {
  if (preventFromKillingOnTrigger) return;
  underFire = false;
  const Player* player = Player::Instance();
  if (!player || !player->swiped || enemyDestroyed) return;
  if (FireTouchActive() && !HitBySwipeDespiteFire(enemyType)) return;
  // Cleared before the hit because RemoveSkate and RemoveTrashcan set it again during it. Clearing
  // it afterwards would let the same slide take off the skate and then kill.
  hitWithSwipe = false;
  // Tells LateSwipeContact that the entry was already handled, even if ClickedOnEnemy then refuses
  // the hit.
  triggerEntered = true;
  ClickedOnEnemy();
}

// Catches a swipe whose entry did not count, for example because the player's swiped flag was not
// yet set when the finger came in.
void Enemy::LateSwipeContact() {
  if (triggerEntered || preventFromKillingOnTrigger) return;
  underFire = false;
  const Player* player = Player::Instance();
  if (!player || !player->swiped || hitWithSwipe) return;
  if (FireTouchActive() && !HitBySwipeDespiteFire(enemyType)) return;
  ClickedOnEnemy();
}

// Runs while the finger stays on the zombie, so a gesture that takes shape only after entry still
// works. hitWithSwipe ends it after one removal.
void Enemy::ContinuedSwipeContact() {
  if (preventFromKillingOnTrigger || hitWithSwipe || indestructible || shieldOn || passedBound)
    return;
  const Player* player = Player::Instance();
  if (!player) return;
  const Gesture g = player->CurrentGesture();
  switch (enemyType) {
    case Type::Liquid:
    case Type::TutorialLiquid:
      if (health == 1) {
        Kill();
      } else if (SidewaysRight(g, true) || SidewaysLeft(g, true)) {
        RemoveSkate(SidewaysRight(g, true));
        if (enemyType == Type::TutorialLiquid) TutorialHand();
      }
      break;
    case Type::Driver:
    case Type::TutorialDriver:
      if (health == 1) {
        Kill();
      } else if (Upward(g, true)) {
        RemoveTrashcan();
        if (enemyType == Type::TutorialDriver) TutorialHand();
      }
      break;
    case Type::TutorialRegular:
      if (TutorialSidewaysHeld(g)) Kill();
      break;
    default:
      break;
  }
}

// Takes the skate off: health 2 becomes 1, so the next hit kills, and speed halves, for example
// from 1.0 to 0.5. Setting hitWithSwipe keeps the rest of this slide from being that next hit.
void Enemy::RemoveSkate(bool right) {
  stopMoving = true;
  PlayState(right ? "EnemySkateLeftToRightRemove" : "EnemySkateRightToLeftRemove");
  StopSkaterSound();
  if (SoundManager* s = Sound()) s->Play_RemoveSkate();
  speed *= 0.5f;
  --health;
  hitWithSwipe = true;
}

void Enemy::RemoveTrashcan() {
  stopMoving = true;
  PlayState("EnemyTrashRemove");
  if (SoundManager* s = Sound()) s->Play_RemoveTrashcan();
  --health;
  hitWithSwipe = true;
}

// With health 3 the first hit plays the first removal, the second plays the last one and ends the
// shielding, and the third kills. The power has to go at health 2, because Kill does not touch the
// protector count.
void Enemy::ProtectorHit(bool tutorial) {
  if (health == 1) {
    Kill();
    return;
  }
  const bool lastLayer = health == 2;
  if (lastLayer) {
    ProtectorLosesPower();
    if (tutorial)
      if (EnemyManager* manager = EnemyManager::Instance())
        if (manager->tutorialScript) --manager->tutorialScript->requiredToKill;
  }
  stopMoving = true;
  PlayState(lastLayer ? "EnemyProtectorRemove2" : "EnemyProtectorRemove1");
  if (SoundManager* s = Sound()) s->Play_ZombieProtectorHit();
  --health;
}

// A protector whose layers are down, or that dies or leaves with them on, stops shielding.
void Enemy::ProtectorLosesPower() {
  // The shields are shared: they fall only when the last counted protector is gone. Call this once
  // per protector; the burn, blast and removal rules test health >= 2 because at health 1
  // ProtectorHit has already called it.
  if (EnemyManager* manager = EnemyManager::Instance()) {
    --manager->numberOfProtectorsInGame;
    if (manager->numberOfProtectorsInGame <= 0) manager->RemoveShield();
  }
  // Makes any later CastShield by this zombie return at once, so it cannot enter the count again.
  protectorNoLonger = true;
}

void Enemy::TutorialHand() {
  EnemyManager* manager = EnemyManager::Instance();
  if (manager && manager->tutorialScript)
    manager->tutorialScript->gameObject().SendMessage("ChangeHandAnimation",
                                                      std::string("TutorialHandClick"));
}

void Enemy::StopSkaterSound() {
  if (SoundManager* s = Sound()) s->Stop_SkaterZombieMoving();
}

// Death by tap or swipe. It is the same as ZigZagKill except that the animation plays on the main
// holder.
void Enemy::Kill() {
  stopMoving = true;
  enemyDestroyed = true;
  CoinRule();
  ReportGone();
  PlayState("Destroy");
  if (SoundManager* s = Sound()) s->Play_ZombieKilled();
  DisableCollider();
  if (Player* player = Player::Instance()) ++player->kills;
}

void Enemy::ZigZagKill() {
  stopMoving = true;
  enemyDestroyed = true;
  CoinRule();
  ReportGone();
  // A zig-zag has one holder per facing, so the death must play on the one it shows now.
  PlayDeathState("Destroy");
  if (SoundManager* s = Sound()) s->Play_ZombieKilled();
  DisableCollider();
  if (Player* player = Player::Instance()) ++player->kills;
}

// Burns the walkers and protectors. shieldOn is not tested, so a shield does not stop fire, and
// player->kills is not raised as it is in Kill. Other kinds do not burn but still lose their
// bubble below.
void Enemy::EnemySetOnFire() {
  if (!Player::playingActive) return;
  // Untouchable (a ghost's phase, a portal's crossing): fire passes it by and leaves its
  // shield and its phase alone, as taps and slides do.
  if (indestructible && !passedBound && !enemyDestroyed) return;
  if (!indestructible && !passedBound && !enemyDestroyed) {
    if (IsBasicKind(enemyType)) {
      DisableCollider();
      stopMoving = true;
      if (enemyType == Type::Liquid) StopSkaterSound();
      PlayDeathState("Burn");
      if (SoundManager* s = Sound()) s->Play_ZombieBurning();
      enemyDestroyed = true;
      CoinRule();
      ReportGone();
    } else if (enemyType == Type::Protector || enemyType == Type::TutorialProtector) {
      DisableCollider();
      stopMoving = true;
      PlayState("Burn");
      if (SoundManager* s = Sound()) s->Play_ZombieBurning();
      enemyDestroyed = true;
      CoinRule();
      ReportGone();
      if (health >= 2)
        ProtectorLosesPower();
      else
        protectorNoLonger = true;
    }
  }
  // The bubble goes with what it stands for: a zombie shown unshielded is not still counted
  // shielded.
  if (shield && shield->activeSelf()) {
    shield->SetActive(false);
    shieldOn = false;
  }
}

// Bomb and laser hit harder than fingers: neither a shield nor indestructible holds them off.
// Children and zombies past the line are spared.
void Enemy::BlastKill() {
  if (preventFromKillingOnTrigger || enemyType == Type::Child || passedBound || enemyDestroyed)
    return;
  DisableCollider();
  stopMoving = true;
  enemyDestroyed = true;
  CoinRule();
  ReportGone();
  HideShield();
  SoundManager* s = Sound();
  switch (enemyType) {
    case Type::FlyAround:
      PlayState("Destroy");
      if (s) s->Stop_FlyAroundZombieMoving();
      // Leaves early because this kind plays "Destroy" and silences its loop instead of burning.
      return;
    case Type::Liquid:
    case Type::TutorialLiquid:
      StopSkaterSound();
      break;
    default:
      break;
  }
  PlayDeathState("Burn");
  if (s) s->Play_ZombieBurning();
  if (enemyType == Type::Protector) {
    if (health >= 2)
      ProtectorLosesPower();
    else
      protectorNoLonger = true;
  }
}

void Enemy::Removal() {
  if (enemyType == Type::Protector) {
    if (health >= 2)
      ProtectorLosesPower();
    else
      protectorNoLonger = true;
  }
  // A skater leaving on its board would leave its rolling loop playing for ever.
  if ((enemyType == Type::Liquid || enemyType == Type::TutorialLiquid) && health >= 2)
    StopSkaterSound();
  underFire = false;
  gameObject().SetActive(false);
  // Harmless for a zombie already killed and reported, since ReportGone accepts only the first
  // report.
  ReportGone();
}

// Drops a coin on every coinsSpawnRate-th death, counted across all zombies. With a rate of 2 the
// first death makes the counter 1 and drops nothing; the second makes it 2, resets it to 0 and
// drops one.
void Enemy::CoinRule() {
  ++coinsCounter;
  if (coinsCounter != coinsSpawnRate) return;
  coinsCounter = 0;
  if (!coinTemplate) {
    Log::Warn("\"" + gameObject().name + "\" has no coin template; its coin is not dropped");
    return;
  }
  // The coin appears where the zombie died but keeps its template's depth.
  const Vec3 at = transform().position();
  GameObject& coin = Runtime::Current().Instantiate(
      *coinTemplate, Vec3(at.x, at.y, coinTemplate->transform().localPosition().z));
  coin.transform().SetRotation(0);
}

void Enemy::ReportGone() {
  // The wave's count relies on one report per zombie, whatever ends it.
  if (reported_) return;
  reported_ = true;
  if (EnemyManager* manager = EnemyManager::Instance()) manager->CheckSlainEnemies();
}

void Enemy::HideShield() {
  if (shield && shield->activeSelf()) shield->SetActive(false);
}

void Enemy::CastShield() {
  // A cast arriving after the power is lost is dropped; otherwise the count would rise with no
  // later fall to match it, and the shields would stay up.
  if (protectorNoLonger) return;
  EnemyManager* manager = EnemyManager::Instance();
  if (!manager) return;
  ++manager->numberOfProtectorsInGame;
  manager->CastShield();
  if (SoundManager* s = Sound()) s->Play_CastShield();
}

void Enemy::NoEarlyForShield() {
  stillEarlyForShield = false;
}

// Gives a zombie the shield at its start if a protector is already in play. shieldOn is set even
// without a bubble object, so it still blocks taps.
void Enemy::ApplyShieldOnStart() {
  const EnemyManager* manager = EnemyManager::Instance();
  if (!manager || manager->numberOfProtectorsInGame <= 0) return;
  shieldOn = true;
  if (shield) shield->SetActive(true);
}

void Enemy::PlayState(std::string_view state) {
  if (Animator* animator = MainAnimator()) animator->Play(state, 0, 0);
}

void Enemy::PlayDeathState(std::string_view state) {
  if (enemyType != Type::ZigZag) {
    PlayState(state);
    return;
  }
  std::string_view holder;
  if (zigZagDirection == -1) {
    holder = kLeftSideHolderPath;
  } else if (zigZagDirection == 1) {
    holder = kRightSideHolderPath;
  } else if (zigZagDirection == 0) {
    holder = kFrontHolderPath;
    // Facing front, it may have a sideways walk pending, which must not begin during the death
    // animation.
    CancelInvoke("StartMovingHorizontal");
  } else {
    return;
  }
  if (Animator* animator = HolderAnimator(std::string(holder) + "/AnimationHolder"))
    animator->Play(state, 0, 0);
}

void Enemy::DisableCollider() {
  if (collider_) collider_->SetEnabled(false);
}

}  // namespace ht
