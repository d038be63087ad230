/*
 * Gives animation events and delayed calls a set of named entry points, registered in the
 * constructor, and passes each on to the part of the game it concerns. Awake finds the enemy that
 * the zombie events act on; the other events reach the Canvas, the sound manager, the enemy
 * manager, the player or the object's own children. A target that is absent turns the event into
 * no action, in some cases with a warning.
 */
#include "game/enemies/AnimEvents.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"

namespace ht {
namespace {

// The in-game interface takes the bomb and laser buttons' calls until it has its own class.
void TellCanvas(std::string_view operation) {
  // The Canvas is looked up anew for each call, and both a missing Canvas and one without a
  // receiver for the operation end in the warning.
  GameObject* canvas = Runtime::Current().Find(EnemyManager::kCanvasName);
  if (!canvas || !canvas->SendMessage(operation))
    Log::Warn("AnimEvents: nothing on the Canvas answers " + std::string(operation));
}

}  // namespace

AnimEvents::AnimEvents() {
  Expose("StopMoving", &AnimEvents::StopMoving);
  Expose("ContinueMoving", &AnimEvents::ContinueMoving);
  Expose("DestroyEnemy", &AnimEvents::DestroyEnemy);
  Expose("DestroyEnemyWithDelay", &AnimEvents::DestroyEnemyWithDelay);
  Expose("DeactivateBomb", &AnimEvents::DeactivateBomb);
  Expose("TurnOffLaser", &AnimEvents::TurnOffLaser);
  Expose("LaserStart", &AnimEvents::LaserStart);
  Expose("LaserStop", &AnimEvents::LaserStop);
  Expose("WaveTitleExit", &AnimEvents::WaveTitleExit);
  Expose("ReduceLife", &AnimEvents::ReduceLife);
  Expose("DisableObject", &AnimEvents::DisableObject);
  Expose("DisableParentObject", &AnimEvents::DisableParentObject);
  Expose("LoadLevelAfterClosingDoor", &AnimEvents::LoadLevelAfterClosingDoor);
  Expose("Delayche", &AnimEvents::Delayche);
  Expose("DoorDepartingAfterText", &AnimEvents::DoorDepartingAfterText);
}

void AnimEvents::Awake() {
  // An enemy assigned beforehand is kept. Otherwise the search starts at this object itself and
  // climbs, so the nearest Enemy wins.
  if (enemy) return;
  for (GameObject* o = &gameObject(); o && !enemy; o = o->parent())
    enemy = o->GetComponent<Enemy>();
}

void AnimEvents::StopMoving() {
  if (enemy) enemy->stopMoving = true;
}

void AnimEvents::ContinueMoving() {
  // A tutorial protector, once stopped, is not set walking again by this event.
  if (enemy && enemy->enemyType != Enemy::Type::TutorialProtector) enemy->stopMoving = false;
}

void AnimEvents::DestroyEnemy() {
  // The delayed call goes by name, so this string has to match the one exposed in the constructor.
  Invoke("DestroyEnemyWithDelay", kDestroyDelay);
}

void AnimEvents::DestroyEnemyWithDelay() {
  // The zombie's object is only deactivated here, not destroyed.
  if (enemy) enemy->gameObject().SetActive(false);
}

void AnimEvents::DeactivateBomb() {
  // Hiding the parent also makes this object inactive in the hierarchy; the call to the Canvas
  // still follows within the same event.
  if (GameObject* parent = gameObject().parent()) parent->SetActive(false);
  TellCanvas("ActivateButtonBomb");
}

void AnimEvents::TurnOffLaser() {
  if (GameObject* parent = gameObject().parent()) parent->SetActive(false);
  TellCanvas("ActivateButtonLaser");
}

void AnimEvents::LaserStart() {
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_LaserActivated();
}

void AnimEvents::LaserStop() {
  if (SoundManager* sound = SoundManager::Instance()) sound->Stop_LaserActivated();
}

void AnimEvents::WaveTitleExit() {
  if (EnemyManager* manager = EnemyManager::Instance()) {
    manager->ResolveWave();
  } else {
    Log::Warn("wave title ended but the scene has no EnemyManager");
  }
}

void AnimEvents::ReduceLife() {
  if (Player* player = Player::Instance()) {
    // The label takes the player's current count at this moment, so the life must already have
    // been deducted when the event fires.
    GameObject* label = gameObject().Find(Player::kLivesNumberName);
    if (Text* text = label ? label->GetComponent<Text>() : nullptr)
      text->text = std::to_string(player->lives);
  }
}

void AnimEvents::DisableObject() {
  gameObject().SetActive(false);
}

void AnimEvents::DisableParentObject() {
  if (GameObject* parent = gameObject().parent()) parent->SetActive(false);
}

void AnimEvents::LoadLevelAfterClosingDoor() {
  // Normal pace is restored before the load, so that a slowed or stopped game does not carry its
  // time scale into the loading scene.
  if (Time::timeScale() != 1) Time::SetTimeScale(1);
  Runtime::Current().LoadScene(std::string(kLoadingScene));
}

void AnimEvents::PlayDeparting() {
  if (Animator* animator = gameObject().GetComponent<Animator>()) animator->Play(kDepartingState);
}

void AnimEvents::Delayche() {
  // Gives the private PlayDeparting a name that animation events can call.
  PlayDeparting();
}

void AnimEvents::DoorDepartingAfterText() {
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_DoorOpen();
  // The text and image are removed before the departing animation starts, so the curtain moves
  // away without them.
  if (GameObject* label = gameObject().Find("Text"))
    if (Text* text = label->GetComponent<Text>()) text->text.clear();
  if (GameObject* image = gameObject().Find("Image")) image->SetActive(false);
  PlayDeparting();
}

}  // namespace ht
