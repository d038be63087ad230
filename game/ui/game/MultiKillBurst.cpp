/*
 * Counts the zombies that die during one touch and shows the total beside the finger once it is
 * high enough. A press resets the count and notes the zombies already dead; while the finger is
 * held and swiping, Update adds each newly dead one to the same list so that it counts once. Show
 * writes and places the words and restarts left_, and Update hides them when that runs out.
 */
#include "game/ui/game/MultiKillBurst.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"

namespace ht {
namespace {

constexpr const char* kWordsPath = "Words";
// Above and left of the fingertip, where the finger does not hide it (reference pixels).
constexpr Vec2 kFromFinger = {-40, 150};

// An object without an Enemy component counts as alive, so it never adds to a burst.
bool Dead(const GameObject& zombie) {
  const Enemy* enemy = zombie.GetComponent<Enemy>();
  return enemy && enemy->enemyDestroyed;
}

}  // namespace

void MultiKillBurst::Configure(const Properties& p) {
  // A setting below 2 is raised to 2, so a single kill never counts as a multiple.
  leastKills = std::max(2, p.GetInt("leastKills", leastKills));
  showSeconds = p.GetFloat("showSeconds", showSeconds);
}

void MultiKillBurst::Update() {
  if (left_ > 0) {
    left_ -= Time::unscaledDeltaTime();
    if (left_ <= 0) Hide();
  }
  const EnemyManager* manager = EnemyManager::Instance();
  if (!manager) return;
  // Bodies can still be in spawnedEnemies when a new touch begins. With two of them lying there
  // and three fresh kills, the burst reads 3, not 5.
  if (Input::GetMouseButtonDown()) {
    kills_ = 0;
    dead_.clear();
    for (const GameObject* zombie : manager->spawnedEnemies)
      if (zombie && Dead(*zombie)) dead_.push_back(zombie);
  }
  const Player* player = Player::Instance();
  if (!Input::GetMouseButton() || !player || !player->swiped || !Player::playingActive) return;
  const int before = kills_;
  for (const GameObject* zombie : manager->spawnedEnemies) {
    if (!zombie || !Dead(*zombie)) continue;
    // The pointers in dead_ are only compared with the manager's list, never followed, so the list
    // does not need its zombies to stay alive.
    if (std::find(dead_.begin(), dead_.end(), zombie) != dead_.end()) continue;
    dead_.push_back(zombie);
    ++kills_;
  }
  // Shown only on a frame that added a kill, so holding the finger still does not extend the
  // display. With a threshold of 3, the third kill opens it and a fourth rewrites it and restarts
  // the time.
  if (kills_ > before && kills_ >= leastKills) Show(kills_);
}

void MultiKillBurst::Show(int kills) {
  GameObject* words = gameObject().Find(kWordsPath);
  if (!words) return;
  if (Text* text = words->GetComponentInChildren<Text>(true))
    text->text = "\u00d7" + std::to_string(kills) + "!";
  // By the finger: its screen point in the canvas's reference pixels.
  const Canvas* canvas = Canvas::Of(gameObject());
  const Camera* camera = Camera::main();
  UiRect* rect = words->GetComponent<UiRect>();
  if (canvas && camera && rect && canvas->scaleFactor() > 0) {
    const PixelRect view = camera->ViewportRect();
    const Vec2 finger = Input::mousePosition();
    const Vec2 size = canvas->size();
    Vec2 at{(finger.x - view.x) / canvas->scaleFactor() + kFromFinger.x,
            (finger.y - view.y) / canvas->scaleFactor() + kFromFinger.y};
    // Whole on the screen, whatever the finger's corner.
    const Vec2 half = rect->rectSize() * 0.5f;
    // On a 1080 wide canvas, words 300 wide keep their centre between 150 and 930, so a finger at
    // x = 20 gives -20 and then 150. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp does not allow, when the words are wider than the canvas.
    at.x = std::clamp(at.x, half.x, std::max(half.x, size.x - half.x));
    at.y = std::clamp(at.y, half.y, std::max(half.y, size.y - half.y));
    rect->SetAnchoredPosition(at);
  }
  if (!words->activeSelf()) words->SetActive(true);
  left_ = showSeconds;
}

void MultiKillBurst::Hide() {
  if (GameObject* words = gameObject().Find(kWordsPath); words && words->activeSelf())
    words->SetActive(false);
}

}  // namespace ht
