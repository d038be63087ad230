#include "game/player/Player.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/LaunchRequest.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/CoinsBag.h"
#include "game/enemies/Spikes.h"
#include "game/levels/EnemyManager.h"
#include "game/player/FireTouchPool.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"

namespace ht {
namespace {

// The touch collider sits this far in front of the camera; the point query looks at depth 0.
constexpr float kColliderDepth = 50.0f;
// One frame's travel that makes a touch a slide; downward travel never does.
constexpr float kSwipeStep = 0.05f;
// Within the flick time, this much travel from the start makes a slide too.
constexpr float kSwipeFlickSideways = 0.7f;
// Both flick limits are measured from the touch's beginning, while kSwipeStep applies to the
// travel since the previous held frame.
constexpr float kSwipeFlickUpward = 1.0f;
// A release this soon and this near its start shows the tap effect.
constexpr float kTapEffectSeconds = 0.2f;
constexpr float kTapEffectReach = 0.5f;
// Colliders on this layer (the zombies' detectors) are not found under the finger.
constexpr int kIgnoreRaycastLayer = 2;

GameObject* FindScenePath(std::string_view path) {
  if (path.empty()) return nullptr;
  const size_t slash = path.find('/');
  // Only the first segment is searched for in the whole scene: "A/B/C" finds "A" and then asks it
  // for "B/C". Without a slash the whole path is the root's name.
  GameObject* root = Runtime::Current().Find(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

}  // namespace

Player::Player() {
  Expose("SetPowerUps", &Player::SetPowerUps);
  Expose("LoseLife", &Player::LoseLife);
  Expose("GameOver", &Player::GameOver);
  Expose("MightyFingerBought", &Player::MightyFingerBought);
  Expose("QuickStart", &Player::QuickStart);
}

void Player::Configure(const Properties& p) {
  touchPath_ = p.GetString("touch", touchPath_);
  mightyTouchPath_ = p.GetString("mightyTouch", mightyTouchPath_);
  regularTrailPath_ = p.GetString("regularTrail", regularTrailPath_);
  if (p.Has("UnlockedWorlds")) {
    UnlockedWorlds.clear();
    std::istringstream names(p.GetString("UnlockedWorlds"));
    for (std::string name; names >> name;) UnlockedWorlds.push_back(name);
  }
}

void Player::Awake() {
  playingActive = false;
  myTransform = &transform();
  collider_ = gameObject().GetComponent<Collider2D>();
  ownTrail_ = gameObject().GetComponent<TrailRenderer>();
  livesHolder = FindScenePath(kLivesHolderPath);
  if (!livesHolder)
    Log::Warn("Player: no \"" + std::string(kLivesHolderPath) + "\"; the lives are not shown");
  regularTrail = FindScenePath(regularTrailPath_);
  PrepareUnlockPopup();
  // The Fire Touch pool ("FireTouchPool"), the field background of the world and the
  // world-unlocked popup are prepared here once the in-game screens and Fire Touch exist.
  Input::SetMultiTouchEnabled(false);
  // Between touches the finger is nowhere: a zombie walking into its last place is not hit.
  if (collider_) collider_->SetEnabled(false);
  SetTrail(false);
}

void Player::Start() {
  // Looked up here: the effects may stand after the player in the scene.
  touch = FindScenePath(touchPath_);
  mightyTouch = FindScenePath(mightyTouchPath_);
  // GameOver leaves the time scale at 0; without this line a scene entered afterwards would stay
  // frozen.
  Time::SetTimeScale(1);
  Spikes::loseLifeCooldown = false;
  ShowLives();
  if (QuickStartWanted() && !playPressed_gameStarted)
    QuickStart();  // the canvas may have begun play
}

bool Player::QuickStartWanted() const {
  // A launch request that asks for a quick start decides at once; otherwise the answer depends on
  // whether the popup exists.
  if (const LaunchRequest* request = Runtime::Current().GetService<LaunchRequest>())
    if (request->quickStart) return true;
  // Until the game scene has a power-ups popup nothing else can start the waves.
  return FindScenePath(kPowerUpsPopupPath) == nullptr;
}

void Player::QuickStart() {
  if (playPressed_gameStarted) return;  // play has begun: a second start would double the waves
  // Purchases are applied before the waves load, so the lives are settled and shown by the time
  // touches begin to count.
  SetPowerUps();
  if (EnemyManager* manager = EnemyManager::Instance()) manager->LoadWavesInLevel();
  playingActive = true;
  playPressed_gameStarted = true;
}

Gesture Player::CurrentGesture() const {
  Gesture g;
  // These two hold the travel of the last held frame only; the travel of the whole touch is the
  // difference between pos and begin.
  g.dx = swipingDistanceX;
  g.dy = swipingDistanceY;
  g.posX = posX;
  g.posY = posY;
  g.beginX = beginningPosX;
  g.beginY = beginningPosY;
  g.flick = Time::time() - timeClicked < gesture::kFlickSeconds;
  return g;
}

void Player::Update() {
  const bool pointerFree = !Input::IsInterfaceSelected();
  const Vec2 screen = Input::mousePosition();
  if (!playingActive) {
    // Play stopped under the finger (pause, last life, game over, last wave): its touch
    // ends now, or its release, never seen while play is stopped, would leave it armed.
    if (touching_) CancelTouch();
    if (!Input::GetMouseButtonDown() || !pointerFree) return;
    clickedItemTransform = ObjectUnder(screen);
    if (clickedItemTransform && clickedItemTransform->CompareTag("Coin") && Time::timeScale() != 0)
      CollectCoin(*clickedItemTransform);
    return;
  }
  if (Input::GetMouseButtonDown() && pointerFree) {
    TouchStart(screen);
  } else if (Input::GetMouseButton() && pointerFree) {
    // Only a touch that began in play: one held through a pause was ended there.
    if (touching_) TouchHeld(screen);
  } else if (Input::GetMouseButtonUp() && pointerFree) {
    if (touching_) TouchEnd();
  }
}

void Player::OnApplicationPause(bool paused) {
  // The finger that was down is gone by the time the app comes back.
  if (paused && touching_) CancelTouch();
}

void Player::PlaceCollider(Vec2 screen) {
  tempPosition = Vec3(screen.x, screen.y, kColliderDepth);
  if (const Camera* camera = Camera::main())
    myTransform->SetPosition(camera->ScreenToWorldPoint(tempPosition));
}

GameObject* Player::ObjectUnder(Vec2 screen) const {
  const Camera* camera = Camera::main();
  if (!camera) return nullptr;
  const Vec3 world = camera->ScreenToWorldPoint(Vec3(screen.x, screen.y, 0));
  for (Collider2D* c : Runtime::Current().physics().OverlapPointAll(world.xy())) {
    // The player's own collider sits at the finger and would otherwise be found as the thing
    // touched. The first other collider in the query's order wins.
    if (c == collider_ || c->gameObject().layer == kIgnoreRaycastLayer) continue;
    return &c->gameObject();
  }
  return nullptr;
}

void Player::TouchStart(Vec2 screen) {
  PlaceCollider(screen);
  // The finger jumped here: a trail carried on from the last touch would streak across.
  if (GameObject* mighty = gameObject().Find(kMightyFingerChild))
    if (TrailRenderer* trail = mighty->GetComponent<TrailRenderer>()) trail->Clear();
  const Vec3 at = myTransform->position();
  beginningPosX = startPosX = posX = at.x;
  beginningPosY = startPosY = posY = at.y;
  startTime = Time::time();
  clickedItemTransform = ObjectUnder(screen);
  canKill = true;
  timeClicked = Time::time();
  touching_ = true;
  if (collider_) collider_->SetEnabled(true);
  if (clickedItemTransform) DispatchTap(*clickedItemTransform);
}

void Player::DispatchTap(GameObject& hit) {
  // Matched by name and before the tags are looked at, so an object can get this message and
  // ClickedMouseDown from the same tap.
  if (hit.name.find("Spikes") != std::string::npos) hit.SendMessage("HandleSpike");
  clickedItem = hit.tag;
  if (!swiped) {
    // Once Fire Touch is bought, a tap sends an enemy no click message; obstacles and friends
    // still get theirs.
    const bool tappable = clickedItem == "Obstacle" || clickedItem == "Friend" ||
                          (clickedItem == "Enemy" && !GlobalVariables::fireTouchBought);
    if (tappable) {
      hit.SendMessage("ClickedMouseDown");
      return;
    }
  }
  if (hit.CompareTag("Coin")) {
    CollectCoin(hit);
  } else if (hit.name == "ColliderClick") {
    if (EnemyManager* manager = EnemyManager::Instance())
      if (manager->tutorialScript) manager->tutorialScript->expectingColliderClick = true;
  }
}

void Player::CollectCoin(GameObject& coin) {
  if (CoinsBag* bag = CoinsBag::Instance()) bag->AddCoinsToBag();
  coin.SendMessage("CoinClicked");
}

void Player::TouchHeld(Vec2 screen) {
  PlaceCollider(screen);
  const Vec3 at = myTransform->position();
  posX = at.x;
  posY = at.y;
  // startPos still holds the previous frame's place at this point, which makes this one frame's
  // travel. It is moved up at the end of the method for the same reason.
  swipingDistanceX = posX - startPosX;
  swipingDistanceY = posY - startPosY;
  const bool early = Time::time() - timeClicked < gesture::kFlickSeconds;
  // Going from y 1.00 to 1.06 in a frame is a slide, going to 0.94 is not. A sideways drag of 0.04
  // a frame stays under the step limit, but reaches 0.72 after 18 frames and counts if the flick
  // time has not run out.
  const bool slide = swipingDistanceX > kSwipeStep || swipingDistanceX < -kSwipeStep ||
                     swipingDistanceY > kSwipeStep ||
                     (early && (std::fabs(posX - beginningPosX) > kSwipeFlickSideways ||
                                posY - beginningPosY > kSwipeFlickUpward));
  if (slide) {
    // The trail is switched on at the first slide frame only; swiped then stays set until the
    // touch ends.
    if (!swiped) SetTrail(true);
    swiped = true;
  }
  // Must come after posX and posY are updated, since the pool compares them with the touch's
  // beginning.
  if (FireTouchPool* fire = FireTouchPool::Instance()) fire->TouchHeld(*this);
  startPosX = posX;
  startPosY = posY;
}

void Player::TouchEnd() {
  const Vec3 at = myTransform->position();
  if (Time::time() - startTime <= kTapEffectSeconds &&
      std::fabs(at.x - beginningPosX) <= kTapEffectReach &&
      std::fabs(at.y - beginningPosY) <= kTapEffectReach)
    PlayTapEffect();
  ReleaseTouch(false);
}

void Player::CancelTouch() {
  ReleaseTouch(true);
}

void Player::ReleaseTouch(bool cancelled) {
  canKill = false;
  swiped = false;
  swipingDistanceX = swipingDistanceY = 0;
  touching_ = false;
  if (FireTouchPool* fire = FireTouchPool::Instance()) {
    if (cancelled)
      fire->TouchCancelled();
    else
      fire->TouchReleased(*this);
  }
  SetTrail(false);
  if (collider_) collider_->SetEnabled(false);
}

void Player::PlayTapEffect() {
  GameObject* effect = GlobalVariables::mightyFingerBought ? mightyTouch : touch;
  if (!effect) return;
  effect->transform().SetPosition(Vec3(myTransform->position().xy(), 0));
  if (!effect->activeSelf()) effect->SetActive(true);
  // The sparkles and the ripple under them (a child system).
  std::vector<ParticleSystem*> systems;
  effect->GetComponentsInChildren<ParticleSystem>(systems);
  for (ParticleSystem* particles : systems) {
    particles->Stop();
    particles->Play();
  }
}

void Player::SetTrail(bool on) {
  if (regularTrail && regularTrail->activeSelf() != on) regularTrail->SetActive(on);
}

void Player::SetPowerUps() {
  // Sets the count to 5 rather than adding to it, so a repeated call gives no further lives.
  if (GlobalVariables::extraLivesBought) lives = 5;
  ShowLives();
}

void Player::ShowLives() {
  GameObject* label = livesHolder ? livesHolder->Find(kLivesNumberName) : nullptr;
  if (Text* text = label ? label->GetComponent<Text>() : nullptr)
    text->text = std::to_string(lives);
}

void Player::LoseLife() {
  // With one life left, the hit stops play at once and schedules the end, and the count then drops
  // to 0. A further hit finds 0, so it neither schedules again nor takes the count below zero.
  if (lives == 1 && !gameOverScheduled_) {
    playingActive = false;
    gameOverScheduled_ = true;
    Invoke("GameOver", kGameOverDelay);
  }
  if (lives > 0) --lives;
  if (GameObject* hit = FindScenePath(kHitPath))
    if (Animator* animator = hit->GetComponent<Animator>()) animator->Play("PlayerHit", 0, 0);
  if (livesHolder)
    if (Animator* animator = livesHolder->GetComponent<Animator>())
      animator->Play("HeartLost", 0, 0);
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_LoseLife();
}

void Player::GameOver() {
  if (ownTrail_) ownTrail_->SetEnabled(false);
  // Repeated here because the method is exposed by name and can be reached without LoseLife having
  // cleared the flag.
  playingActive = false;
  Time::SetTimeScale(0);
  gameOverCalled = true;
  GameObject* canvas = Runtime::Current().Find(EnemyManager::kCanvasName);
  // The warning covers both a missing canvas and a canvas on which the message reports no success.
  if (!canvas || !canvas->SendMessage("GameOver"))
    Log::Warn("Player: game over, but nothing on the Canvas shows the game-over screen");
}

void Player::MightyFingerBought() {
  // The child's own trail takes over from this one, and TouchStart clears it at each new touch.
  if (ownTrail_) ownTrail_->SetEnabled(false);
  if (GameObject* mighty = gameObject().Find(kMightyFingerChild)) mighty->SetActive(true);
}

}  // namespace ht
