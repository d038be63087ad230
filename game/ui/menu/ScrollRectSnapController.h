#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/time/Routine.h"

namespace ht {

class GameObject;
class ScrollRect;
class UiRect;

// Turns a free scroll area into a snapping carousel. It sits on the scrolled content (the
// parent of the items): after a drag the strip glides to the nearest item, the item in the
// middle is drawn larger than its neighbours, and two arrows step one item back or forward
// and are dimmed at the ends. Positions are the content's anchored x, in reference pixels.
class ScrollRectSnapController : public BehaviourOf<ScrollRectSnapController> {
 public:
  // The scroll area's speed under which a released strip starts its glide.
  static constexpr float kSnapSpeed = 100;
  static constexpr float kArrowLockSeconds = 0.4f;
  static constexpr float kDimmedAlpha = 0.3f;

  std::vector<float> snapPositions;
  float cellSizeX = 700, cellSizeY = 900;  // used when the grid has none
  float spacing = 150;                     // used when the grid has none
  float currentCharCheckTemp = 0;
  Vec3 newLerpPosition;
  bool lerping = false;
  float lerpingSpeed = 0.2f;  // = 0.2 // share of the remaining way covered per frame
  bool holdingRect = false;
  float focusedElementScale = 1, unfocusedElementsScale = 0.8f;
  std::vector<GameObject*> listOfCharacters;
  bool horizontalList = true;
  GameObject* backwardButton = nullptr;
  GameObject* forwardButton = nullptr;
  bool buttonPressed = false;
  int currentCharacter = 0;

  ScrollRectSnapController();
  // cellSizeX, cellSizeY, spacing, lerpingSpeed, focusedElementScale, unfocusedElementsScale,
  // horizontalList, and the scene paths backwardButton, forwardButton.
  void Configure(const Properties& p) override;
  // When created: the strip's shape and its snap points.
  void Awake() override;
  void Update() override;

  void SetCurrentCharacter();
  void SetLerpPositionToClosestSnapPoint();
  void BackwardButtonPressed();
  void ForwardButtonPressed();
  Routine ButtonPressed();
  void SetButtonActive(GameObject* button);
  void SetButtonInactive(GameObject* button);

  float ContentX() const;

 private:
  // The first index whose catch range holds x; -1 when none does.
  int IndexAt(float x) const;
  void ScaleItem(int index, float distance);
  void StepBy(int delta);
  UiRect* content() const;
  ScrollRect* scroll() const;

  std::string backwardPath_, forwardPath_;
};

}  // namespace ht
