/*
 * Looks up an animator and the timer once in Awake, then on each enable plays the idle state that
 * matches the timer's canCollectReward. If either is missing, the animator is left as it is.
 */
#include "game/ui/menu/TimeRewardAnimatorHandler.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/scene/ObjectPath.h"
#include "game/ui/menu/TimerTickMainScene.h"

namespace ht {

void TimeRewardAnimatorHandler::Configure(const Properties& p) {
  timerPath_ = p.GetString("timerTickMainScene", timerPath_);
}

void TimeRewardAnimatorHandler::Awake() {
  if (!gameObject().children().empty())
    _animator = gameObject().children().front()->GetComponent<Animator>();
  // The box may carry its animator itself, so that its collect event reaches the timer.
  if (!_animator) _animator = gameObject().GetComponent<Animator>();
  if (!timerTickMainScene && !timerPath_.empty())
    if (GameObject* o = FindObjectPath(Runtime::Current(), timerPath_))
      timerTickMainScene = o->GetComponent<TimerTickMainScene>();
}

// The flag is read only at this moment; a change while the box stays visible is not followed here.
void TimeRewardAnimatorHandler::OnEnable() {
  if (!_animator || !timerTickMainScene) return;
  _animator->Play(timerTickMainScene->canCollectReward ? kCanCollect : kTimerTicking);
}

}  // namespace ht
