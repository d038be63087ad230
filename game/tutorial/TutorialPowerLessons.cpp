// The lessons without a zombie of their own: field objects, power-ups in the popup before
// the level, and superpowers while the first wave comes.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/game/CanvasButtons.h"

namespace ht {
namespace {

using GV = GlobalVariables;

// Teaches through the overlay and the interface instead of a staged zombie. Field-object lessons
// show a hint, wait for a click and restart the waves. Power-up and superpower lessons change the
// taught item's price, leave its button as the one to press, and wait for a flag raised elsewhere.
// SetPrice must come before the label is written and RestorePrice after the wait, because labels
// are written from the live price.
constexpr Vec3 kForward = {0, 0, 1};
constexpr Vec3 kFieldObjectPlace = {-0.9f, 0.7f, 0};
constexpr float kRestartDelay = 2.0f;

// Both forms get the same button changes, but the taught button must exist in the first, as the
// overlay takes its place from there.
constexpr std::string_view kPopups[] = {"Popups/PowerUpsPopup", "Popups/PowerUpsPopupWatchVideo"};
constexpr std::string_view kPopupPlay = "AnimationHolder/Buttons/ButtonPlay";
constexpr std::string_view kPopupCoins = "AnimationHolder/Body/MoneyHolder/CoinsHolderHolder";
constexpr std::string_view kPriceLabel = "CoinsHolder/CoinsNumber";

struct PowerUpLessonPlan {
  std::string_view button;  // below each popup
  std::string_view code;
  // A pointer to the live price, so reading it after SetPrice gives the lesson's price and after
  // RestorePrice the usual one.
  int* price;
  // The lesson waits for this flag to turn true.
  bool* taken;
  int text;
};
// Rows are picked by position, 0 to 2. Loops tell the taught row from the others by address, so a
// plan must be used by reference, not copied.
const PowerUpLessonPlan kPowerUpLessons[] = {
    {"AnimationHolder/Buttons/ButtonMightyFinger", "MF", &GV::price_MightyFinger,
     &GV::mightyFingerBought, 5},
    {"AnimationHolder/Buttons/ButtonFireTouch", "FT", &GV::price_FireTouch, &GV::fireTouchBought,
     10},
    {"AnimationHolder/Buttons/ButtonExtraLives", "EL", &GV::price_ExtraLives, &GV::extraLivesBought,
     16},
};

struct SuperpowerLessonPlan {
  // Seconds the wave runs before its zombies are frozen and the button is shown.
  float firstWait;
  std::string_view button;  // below the interface root
  // The object hidden for the lesson, so that the usable button takes its place.
  std::string_view locked;
  std::string_view code;
  int* price;
  int text;
};
const SuperpowerLessonPlan kSuperpowerLessons[] = {
    {4.2f, "SuperpowersHolder/ButtonBomb", "SuperpowersHolder/ButtonBombLocked", "BO",
     &GV::price_Bomb, 9},
    {3.8f, "SuperpowersHolder/ButtonLaser", "SuperpowersHolder/ButtonLaserLocked", "LA",
     &GV::price_Laser, 13},
    {4.3f, "SuperpowersHolder/ButtonSlow", "SuperpowersHolder/ButtonSlowLocked", "SL",
     &GV::price_SlowTime, 15},
};

GameObject* InterfaceRoot() {
  CanvasButtons* screens = CanvasButtons::Instance();
  return screens ? &screens->gameObject() : nullptr;
}

// Passes null through, as do the helpers built on it, so a missing screen or button is skipped
// without a test at each call.
GameObject* Below(GameObject* root, std::string_view path) {
  return root ? root->Find(path) : nullptr;
}

void SetInteractable(GameObject* o, bool on) {
  if (Button* b = o ? o->GetComponent<Button>() : nullptr) b->interactable = on;
}

void WriteLabel(GameObject* button, int value) {
  GameObject* o = Below(button, kPriceLabel);
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = std::to_string(value);
}

// Where a button shows on screen, in world units: the middle of its box (its pivot may sit
// on an edge), at its depth.
Vec3 ButtonPlace(const GameObject& button) {
  const Transform& t = button.transform();
  const UiRect* rect = button.GetComponent<UiRect>();
  if (!rect) return t.position();
  // For a corner at {-100, 0} and a size of {200, 80} the middle is {0, 40}, still in the button's
  // own space until TransformPoint.
  const Vec2 middle = rect->rectMin() + rect->rectSize() * 0.5f;
  const Vec3 at = t.TransformPoint({middle.x, middle.y, 0});
  return {at.x, at.y, t.position().z};
}

// `f(popup)` for each of the two popup forms the scene has.
template <class F>
void EachPopup(F&& f) {
  GameObject* root = InterfaceRoot();
  for (std::string_view path : kPopups)
    if (GameObject* popup = Below(root, path)) f(*popup);
}

}  // namespace

Routine Tutorial::FieldObjectLesson(bool speedBoost) {
  // Off for the first 1 + 1 = 2 s, so a tap made before the hint has been up for a second does not
  // count as the answer.
  SetOverlayColliderEnabled(false);
  co_await WaitForSeconds(1);

  if (speedBoost) {
    SetTutorialElements(kFieldObjectPlace, {0, 10.5f, 20}, std::string(kHandClick),
                        TutorialTexts[11], true);
    // Overrides the hand's place after SetTutorialElements has run, so this one holds; the depth
    // is kept.
    if (GameObject* holder = Overlay(kHandHolder)) {
      const Vec3 at = holder->transform().position();
      holder->transform().SetPosition({0, -5.5f, at.z});
    }
  } else {
    SetTutorialElements(kFieldObjectPlace, {0, -0.2f, 1}, std::string(kHandDontClick),
                        TutorialTexts[3], true);
  }
  co_await WaitForSeconds(1);

  SetOverlayColliderEnabled(true);
  co_await WaitUntil([this] { return expectingColliderClick; });

  if (speedBoost) TutorialDone();
  ShowOverlay(kDontClickX, false);
  ShowOverlay(kColliderClick, false);
  if (!speedBoost) TutorialDone();
  CheckTutorialStatus();
  if (EnemyManager* manager = Manager()) manager->StartWavesAndResetEnemiesNumbers(kRestartDelay);
}

Routine Tutorial::ObstacleSpikes() {
  return FieldObjectLesson(false);
}
Routine Tutorial::SpeedBoost() {
  return FieldObjectLesson(true);
}

Routine Tutorial::PowerUpLesson(int which) {
  const PowerUpLessonPlan& plan = kPowerUpLessons[which];
  // Looked up before anything is changed, so a missing button ends the lesson with prices and
  // buttons untouched.
  GameObject* taught =
      Below(InterfaceRoot(), std::string(kPopups[0]) + "/" + std::string(plan.button));
  if (!taught) {
    LessonCannotGoOn("the power-ups popup has no " + std::string(plan.button), Resume::Nothing);
    co_return;
  }
  EachPopup([&](GameObject& popup) { SetInteractable(Below(&popup, plan.button), false); });
  // The label below is written from `*plan.price`, so the price has to change first.
  SetPrice(plan.code, plan.price);
  EachPopup([&](GameObject& popup) {
    for (const PowerUpLessonPlan& other : kPowerUpLessons)
      if (&other != &plan) SetInteractable(Below(&popup, other.button), false);
    SetInteractable(Below(&popup, kPopupPlay), false);
    SetInteractable(Below(&popup, kPopupCoins), false);
    WriteLabel(Below(&popup, plan.button), *plan.price);
  });
  co_await WaitForSeconds(1);

  // The taught button was off for the 1 s of preparation and comes on together with its hint.
  EachPopup([&](GameObject& popup) { SetInteractable(Below(&popup, plan.button), true); });
  SetTutorialElements(ButtonPlace(*taught) - kForward, {-0.5f, 0.5f, 1}, std::string(kHandClick),
                      TutorialTexts[static_cast<size_t>(plan.text)], false);
  {
    // Read after SetTutorialElements, so the text takes the depth the highlight has now; 0 serves
    // when there is no highlight.
    GameObject* highlight = Overlay(kHighlight);
    const float z = highlight ? highlight->transform().position().z : 0;
    MoveOverlay(kTextHolder, {0, -4, z});
  }
  // Captures the pointer itself, so each check reads the flag's current value.
  co_await WaitUntil([taken = plan.taken] { return *taken; });

  // Only after the item was taken, so the purchase itself goes through at the lesson's price.
  RestorePrice();
  TutorialDone();
  EachPopup([&](GameObject& popup) {
    SetInteractable(Below(&popup, kPopupPlay), true);
    SetInteractable(Below(&popup, kPopupCoins), true);
  });
  CheckTutorialStatus();
}

Routine Tutorial::MightyFinger() {
  return PowerUpLesson(0);
}
Routine Tutorial::FireTouch() {
  return PowerUpLesson(1);
}
Routine Tutorial::ExtraLives() {
  return PowerUpLesson(2);
}

Routine Tutorial::SuperpowerLesson(int which) {
  const SuperpowerLessonPlan& plan = kSuperpowerLessons[which];
  ShowOverlay(kEnemiesBlocker, true);
  // A static flag shared by all enemies, so it must be cleared once the lesson ends.
  Enemy::preventFromKillingOnTrigger = true;
  expectingColliderClick = false;
  co_await WaitForSeconds(plan.firstWait);

  GameObject* root = InterfaceRoot();
  GameObject* button = Below(root, plan.button);
  if (!button) {
    LessonCannotGoOn("the interface has no " + std::string(plan.button), Resume::Nothing);
    co_return;
  }
  // The argument reads the other way round from the name: false freezes the zombies, true frees
  // them.
  FreezePresentEnemies(false);
  SetInteractable(button, false);
  if (GameObject* locked = Below(root, plan.locked)) locked->SetActive(false);
  SetPrice(plan.code, plan.price);
  for (const SuperpowerLessonPlan& other : kSuperpowerLessons)
    if (&other != &plan) SetInteractable(Below(root, other.button), false);
  WriteLabel(button, *plan.price);
  // Last of the button changes, when the price and label are already set and the other superpowers
  // are off.
  SetInteractable(button, true);
  SetTutorialElements(ButtonPlace(*button) - kForward, {-0.5f, 0.5f, 1}, std::string(kHandClick),
                      TutorialTexts[static_cast<size_t>(plan.text)], false);
  {
    GameObject* highlight = Overlay(kHighlight);
    const float z = highlight ? highlight->transform().position().z : 0;
    MoveOverlay(kTextHolder, {0, 0, z});
  }
  // Nothing in this routine raises the flag after clearing it at the start, so the wait depends on
  // code elsewhere.
  co_await WaitUntil([this] { return expectingColliderClick; });

  RestorePrice();
  // Written after RestorePrice so the button shows the usual price again. The root is looked up
  // anew because the wait may have been long.
  WriteLabel(Below(InterfaceRoot(), plan.button), *plan.price);
  ShowOverlay(kEnemiesBlocker, false);
  Enemy::preventFromKillingOnTrigger = false;
  TutorialDone();
  CheckTutorialStatus();
}

Routine Tutorial::Bomb() {
  return SuperpowerLesson(0);
}
Routine Tutorial::Laser() {
  return SuperpowerLesson(1);
}
Routine Tutorial::SlowTime() {
  return SuperpowerLesson(2);
}

}  // namespace ht
