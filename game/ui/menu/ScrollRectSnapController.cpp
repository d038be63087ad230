/*
 * Makes the strip settle on one item at a time. Awake lays the children out in a single row and
 * records one snap point per item, falling from left to right. Each Update finds the item whose
 * range holds the content's x, decides whether a glide should begin, scales that item and its
 * neighbours by distance, moves the glide on and sets the arrows. The arrow handlers share the
 * glide: StepBy picks the target and sets lerping, and Update does the moving.
 */
#include "game/ui/menu/ScrollRectSnapController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/scene/ObjectPath.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiRect.h"

namespace ht {

ScrollRectSnapController::ScrollRectSnapController() {
  Expose("BackwardButtonPressed", &ScrollRectSnapController::BackwardButtonPressed);
  Expose("ForwardButtonPressed", &ScrollRectSnapController::ForwardButtonPressed);
}

void ScrollRectSnapController::Configure(const Properties& p) {
  cellSizeX = p.GetFloat("cellSizeX", cellSizeX);
  cellSizeY = p.GetFloat("cellSizeY", cellSizeY);
  spacing = p.GetFloat("spacing", spacing);
  // A share of 0 would never reach the target, and one above 1 would overshoot it.
  lerpingSpeed = std::clamp(p.GetFloat("lerpingSpeed", lerpingSpeed), 0.01f, 1.0f);
  focusedElementScale = p.GetFloat("focusedElementScale", focusedElementScale);
  unfocusedElementsScale = p.GetFloat("unfocusedElementsScale", unfocusedElementsScale);
  horizontalList = p.GetBool("horizontalList", horizontalList);
  if (!horizontalList) {
    Log::Warn(p.Where() + ": only the horizontal strip is supported; horizontalList taken as true");
    horizontalList = true;
  }
  backwardPath_ = p.GetString("backwardButton", backwardPath_);
  forwardPath_ = p.GetString("forwardButton", forwardPath_);
}

UiRect* ScrollRectSnapController::content() const {
  return gameObject().GetComponent<UiRect>();
}

ScrollRect* ScrollRectSnapController::scroll() const {
  GameObject* parent = gameObject().parent();
  return parent ? parent->GetComponent<ScrollRect>() : nullptr;
}

float ScrollRectSnapController::ContentX() const {
  const UiRect* rect = content();
  return rect ? rect->anchoredPosition.x : gameObject().transform().localPosition().x;
}

void ScrollRectSnapController::Awake() {
  currentCharacter = 0;
  lerping = false;
  buttonPressed = false;
  const Runtime& rt = Runtime::Current();
  if (!backwardButton && !backwardPath_.empty()) backwardButton = FindObjectPath(rt, backwardPath_);
  if (!forwardButton && !forwardPath_.empty()) forwardButton = FindObjectPath(rt, forwardPath_);

  // A grid with its own cell size overrules the configured one; a grid with a zero size receives
  // it. Either way the members end up holding the size that the snap points are computed from.
  GridLayout* grid = gameObject().GetComponent<GridLayout>();
  if (grid) {
    if (grid->cellSize.x == 0 && grid->cellSize.y == 0) {
      grid->cellSize = {cellSizeX, cellSizeY};
    } else {
      cellSizeX = grid->cellSize.x;
      cellSizeY = grid->cellSize.y;
    }
  }
  if (ScrollRect* area = scroll()) {
    if (UiRect* view = area->gameObject().GetComponent<UiRect>())
      view->SetSize({cellSizeX, cellSizeY});
    area->horizontal = true;
    area->vertical = false;
  }
  if (grid) {
    if (grid->spacing.x == 0 && grid->spacing.y == 0)
      grid->spacing = {spacing, 0};
    else if (grid->spacing.x != 0)
      spacing = grid->spacing.x;
    grid->startAxis = GridLayout::Axis::Vertical;
    grid->constraint = GridLayout::Constraint::FixedRowCount;
    grid->constraintCount = 1;
  }
  // Half the distance between two neighbouring snap points: with cells of 700 and spacing of 150
  // it is 425. IndexAt uses it as the reach of an item, and ScaleItem doubles it to get the full
  // step.
  currentCharCheckTemp = (cellSizeX + spacing) * 0.5f;

  snapPositions.clear();
  listOfCharacters.clear();
  // The children are taken once, hidden ones included, as borrowed pointers. An item added later
  // gets no snap point until Awake runs again.
  for (const auto& child : gameObject().children()) listOfCharacters.push_back(child.get());
  const int n = static_cast<int>(listOfCharacters.size());
  const float width = n * cellSizeX + std::max(n - 1, 0) * spacing;
  if (UiRect* rect = content()) {
    rect->SetSize({width, cellSizeY});
    rect->SetAnchoredPosition({width - 2 * spacing, rect->anchoredPosition.y});
  }
  // Three items of 700 with spacing 150 give a width of 2400, so the first point is 1200 - 350 =
  // 850 and the next ones are 0 and -850. Later items have smaller values because the content
  // moves left to show them.
  float s = width * 0.5f - cellSizeX * 0.5f;
  for (int i = 0; i < n; ++i) {
    snapPositions.push_back(s);
    s -= cellSizeX + spacing;
  }
  for (int i = 0; i < n; ++i) {
    const float k = i == 0 ? focusedElementScale : unfocusedElementsScale;
    listOfCharacters[static_cast<size_t>(i)]->transform().SetLocalScale({k, k, 1});
  }
}

// Neighbouring ranges overlap by one pixel, so a rounding error cannot drop x into a gap between
// them; the lower index wins there. With points 850 and 0 and a reach of 425 the ranges are (424,
// 1275] and (-426, 425], so x = 424.5 gives index 0. Beyond either end the result is -1, and
// callers then keep the current item.
int ScrollRectSnapController::IndexAt(float x) const {
  for (size_t i = 0; i < snapPositions.size(); ++i) {
    const float s = snapPositions[i];
    if (s - currentCharCheckTemp - 1 < x && x <= s + currentCharCheckTemp)
      return static_cast<int>(i);
  }
  return -1;
}

void ScrollRectSnapController::SetCurrentCharacter() {
  if (const int i = IndexAt(ContentX()); i >= 0) currentCharacter = i;
}

void ScrollRectSnapController::SetLerpPositionToClosestSnapPoint() {
  const int i = IndexAt(ContentX());
  if (i < 0) return;
  currentCharacter = i;
  newLerpPosition = {snapPositions[static_cast<size_t>(i)], 0, 0};
  lerping = true;
  // The glide takes over from what is left of the fling.
  if (ScrollRect* area = scroll()) area->StopMovement();
}

// The scale falls in a straight line from focused to unfocused over one full step and stays there.
// With 1 and 0.8 and a step of 850, a distance of 0 gives 1, 425 gives 0.9 and 850 or more gives
// 0.8. A zero step would divide by zero, hence the separate case.
void ScrollRectSnapController::ScaleItem(int index, float distance) {
  if (index < 0 || index >= static_cast<int>(listOfCharacters.size())) return;
  const float f = focusedElementScale, u = unfocusedElementsScale, t = currentCharCheckTemp;
  const float s =
      t == 0 ? u : std::max(u, std::fabs(f - std::fabs(distance) * (f - u) / std::fabs(2 * t)));
  listOfCharacters[static_cast<size_t>(index)]->transform().SetLocalScale({s, s, 1});
}

void ScrollRectSnapController::Update() {
  const int n = static_cast<int>(snapPositions.size());
  // Everything below indexes snapPositions or takes its front and back, which needs at least one
  // item.
  if (n == 0) return;
  // A press anywhere on the screen holds off a new snap, but a glide under way is ended only by a
  // drag of this scroll area. While an arrow's lock lasts, presses are ignored so that they cannot
  // interrupt its step.
  if ((Input::GetMouseButtonDown() || Input::GetMouseButton()) && !buttonPressed) {
    holdingRect = true;
    SetCurrentCharacter();
    newLerpPosition.z = gameObject().transform().localPosition().z;
    // A finger on the strip takes it over from a glide under way.
    if (ScrollRect* area = scroll(); area && area->dragging()) lerping = false;
  }
  if (Input::GetMouseButtonUp()) holdingRect = false;

  ScrollRect* area = scroll();
  // A released strip keeps coasting until its speed drops below kSnapSpeed. At rest this branch is
  // taken again every frame, and the glide it starts on a snap point finishes further down in the
  // same frame. During a glide currentCharacter follows the position, so it may differ from the
  // target for a while; the target itself stays in newLerpPosition.
  if (!lerping && !holdingRect) {
    const float speed = area ? std::fabs(area->velocity.x) : 0;
    if (speed < kSnapSpeed)
      SetLerpPositionToClosestSnapPoint();
    else
      SetCurrentCharacter();
  } else {
    SetCurrentCharacter();
  }

  const float x = ContentX();
  const int c = currentCharacter;
  const float twoT = 2 * currentCharCheckTemp;
  const float d = snapPositions[static_cast<size_t>(c)] - x;
  ScaleItem(c, d);
  // The previous item's snap point lies one step higher and the next one's one step lower, so
  // their distances follow from d without another lookup.
  if (c > 0) ScaleItem(c - 1, d + twoT);
  if (c < n - 1) ScaleItem(c + 1, d - twoT);

  if (lerping) {
    UiRect* rect = content();
    // Each frame covers a share of what is left, which alone would never quite arrive; under one
    // pixel the strip is therefore put exactly on the point. At 0.2, a way of 100 shrinks to 80,
    // then 64, and ends after 21 frames, so the duration depends on the frame rate.
    const float next = x + (newLerpPosition.x - x) * lerpingSpeed;
    if (std::fabs(newLerpPosition.x - next) < 1) {
      if (rect) rect->SetAnchoredPosition({newLerpPosition.x, rect->anchoredPosition.y});
      if (area) area->StopMovement();
      lerping = false;
      for (int i = 0; i < static_cast<int>(listOfCharacters.size()); ++i)
        if (i != c)
          listOfCharacters[static_cast<size_t>(i)]->transform().SetLocalScale(
              {unfocusedElementsScale, unfocusedElementsScale, 1});
    } else if (rect) {
      rect->SetAnchoredPosition({next, rect->anchoredPosition.y});
    }
  }

  // Read again because the glide may just have moved the content. Half a spacing of slack keeps an
  // arrow dimmed near its end: with a last point of -850 and spacing 150, forward works only above
  // -775.
  const float now = ContentX();
  if (now > snapPositions.back() + spacing * 0.5f)
    SetButtonActive(forwardButton);
  else
    SetButtonInactive(forwardButton);
  if (now < snapPositions.front() - spacing * 0.5f)
    SetButtonActive(backwardButton);
  else
    SetButtonInactive(backwardButton);
}

// Steps that would leave the strip are refused before the lock is taken, which also covers an
// empty strip. The lock then swallows further presses for kArrowLockSeconds, until ButtonPressed
// lifts it.
void ScrollRectSnapController::StepBy(int delta) {
  if (buttonPressed) return;
  const int n = static_cast<int>(snapPositions.size());
  if (delta < 0 && currentCharacter < 1) return;
  if (delta > 0 && currentCharacter >= n - 1) return;
  buttonPressed = true;
  currentCharacter += delta;
  const UiRect* rect = content();
  newLerpPosition = {snapPositions[static_cast<size_t>(currentCharacter)],
                     rect ? rect->anchoredPosition.y : 0, 0};
  lerping = true;
  StartCoroutine("ButtonPressed", ButtonPressed());
}

void ScrollRectSnapController::BackwardButtonPressed() {
  StepBy(-1);
}

void ScrollRectSnapController::ForwardButtonPressed() {
  StepBy(1);
}

Routine ScrollRectSnapController::ButtonPressed() {
  co_await WaitForSeconds(kArrowLockSeconds);
  buttonPressed = false;
}

void ScrollRectSnapController::SetButtonActive(GameObject* button) {
  if (!button) return;
  // The tint goes on the first child's image, while the clickable part is the Button on the object
  // itself.
  if (!button->children().empty())
    if (Image* image = button->children().front()->GetComponent<Image>())
      image->color = {1, 1, 1, 1};
  if (Button* b = button->GetComponent<Button>()) b->interactable = true;
}

void ScrollRectSnapController::SetButtonInactive(GameObject* button) {
  if (!button) return;
  if (!button->children().empty())
    if (Image* image = button->children().front()->GetComponent<Image>())
      image->color = {1, 1, 1, kDimmedAlpha};
  if (Button* b = button->GetComponent<Button>()) b->interactable = false;
}

}  // namespace ht
