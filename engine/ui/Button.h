#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UiCall.h"

namespace ht {

class Graphic;

// A pressable interface element. The interface phase presses it when the pointer goes
// down on it (it must be the topmost thing there) and clicks it when the pointer comes up
// over it again; a button that is not interactable swallows the press and does nothing.
// Its look follows its state: a tint of its graphic or a swapped sprite.
class Button : public BehaviourOf<Button> {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };

  Button();

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Color normalColor = Color::White();
  Color pressedColor = {0.78f, 0.78f, 0.78f, 1};
  Color disabledColor = {0.78f, 0.78f, 0.78f, 0.5f};
  std::string pressedSprite;  // sprite swap; empty: keep the normal one
  std::string disabledSprite;
  std::string targetGraphic;  // child path of the graphic that shows the state; "": own
  std::vector<UiCall> onClick;

  // Settings: interactable, transition (none, colorTint, spriteSwap), normalColor,
  // pressedColor, disabledColor, pressedSprite, disabledSprite, targetGraphic,
  // onClick ("Object.Operation(arg); ..."), or target + operation [+ argument].
  void Configure(const Properties& p) override;
  bool OnePerObject() const override { return true; }
  void OnDisable() override;

  // What a release over the button does: the scene's calls, then code listeners.
  void Click();
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void SetInteractable(bool on) { interactable = on; }

  // The interface phase reports the pointer: held on this button, and whether it is over it.
  void SetPointer(bool held, bool over);
  bool isPressed() const { return held_ && over_; }
  Graphic* targetGraphicComponent() const;
  // Brings the graphic's tint or sprite in line with the state.
  void RefreshLook();

 private:
  std::vector<std::function<void()>> listeners_;
  bool held_ = false;
  bool over_ = false;
  std::string normalSprite_;
  std::string lastSprite_;
  bool haveNormal_ = false;
};

}  // namespace ht
