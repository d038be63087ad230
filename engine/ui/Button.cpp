/*
 * Keeps a button's pointer state, runs its click handlers and sets the look of its target graphic.
 * Configure fills the settings, SetPointer only stores what the pointer does, and RefreshLook
 * turns settings and state into a tint and a sprite, so a change shows only after RefreshLook has
 * run.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace ht {

Button::Button() {
  Expose("SetInteractable", &Button::SetInteractable);
  Expose("Click", &Button::Click);
}

// Current values serve as the defaults, so an absent property keeps what was set before. An
// unknown transition is reported and also leaves the old one.
void Button::Configure(const Properties& p) {
  interactable = p.GetBool("interactable", interactable);
  if (p.Has("transition")) {
    const std::string t = p.GetString("transition");
    if (t == "none")
      transition = Transition::None;
    else if (t == "colorTint")
      transition = Transition::ColorTint;
    else if (t == "spriteSwap")
      transition = Transition::SpriteSwap;
    else
      Log::Warn(p.Where() + ": transition \"" + t + "\" is not none, colorTint or spriteSwap");
  }
  normalColor = p.GetColor("normalColor", normalColor);
  pressedColor = p.GetColor("pressedColor", pressedColor);
  disabledColor = p.GetColor("disabledColor", disabledColor);
  pressedSprite = p.GetString("pressedSprite", pressedSprite);
  disabledSprite = p.GetString("disabledSprite", disabledSprite);
  targetGraphic = p.GetString("targetGraphic", targetGraphic);
  // The list replaces earlier handlers, so it is read before the single target and operation pair,
  // which is appended and runs last.
  if (p.Has("onClick")) onClick = UiCall::ParseList(p.GetString("onClick"), p.Where());
  if (p.Has("target") || p.Has("operation")) {
    const std::string target = p.GetString("target"), op = p.GetString("operation");
    const std::string arg = p.GetString("argument");
    if (target.empty() || op.empty())
      Log::Warn(p.Where() + ": a button handler needs both target and operation; ignored");
    else
      onClick.push_back(UiCall::Make(target, op, arg));
  }
}

// Pointer state is dropped so that the button does not look pressed when it is enabled again.
void Button::OnDisable() {
  held_ = over_ = false;
  RefreshLook();
}

// Configured calls run before listeners; without a runtime only the listeners run. The
// interactable flag is not consulted here.
void Button::Click() {
  if (!HasOwner()) return;
  Runtime* rt = gameObject().runtime();
  if (rt)
    for (const UiCall& call : onClick) call.Invoke(*rt);
  // A listener may add or clear listeners.
  const std::vector<std::function<void()>> listeners = listeners_;
  // Walking the copy means a listener added during this click first runs at the next one, and one
  // removed meanwhile still runs now.
  for (const auto& l : listeners) Guarded("a click listener", l);
}

void Button::SetPointer(bool held, bool over) {
  held_ = held;
  over_ = over;
}

// An empty path means the button's own object. A path that finds nothing gives null, and
// RefreshLook then changes nothing.
Graphic* Button::targetGraphicComponent() const {
  if (!HasOwner()) return nullptr;
  GameObject* o = &gameObject();
  if (!targetGraphic.empty()) {
    Transform* t = gameObject().transform().Find(targetGraphic);
    o = t ? &t->gameObject() : nullptr;
  }
  return o ? o->GetComponent<Graphic>() : nullptr;
}

void Button::RefreshLook() {
  Graphic* g = targetGraphicComponent();
  if (!g) return;
  const bool disabled = !interactable;
  const bool pressed = !disabled && isPressed();
  if (transition == Transition::ColorTint)
    g->tint = disabled ? disabledColor : (pressed ? pressedColor : normalColor);
  else
    g->tint = Color::White();
  auto* image = ComponentCast<Image>(g);
  if (!image) return;
  // A sprite set from outside (code, an animation) becomes the new normal one.
  if (!haveNormal_ || image->sprite != lastSprite_) {
    // With normal sprite A and pressed sprite B, pressing writes B and remembers it; the next
    // refresh sees B unchanged and keeps A as normal. If code sets C, it differs from the
    // remembered sprite and becomes the normal one.
    normalSprite_ = image->sprite;
    haveNormal_ = true;
  }
  std::string want = normalSprite_;
  if (transition == Transition::SpriteSwap) {
    // A state without a sprite of its own falls back to the normal one.
    if (disabled && !disabledSprite.empty()) want = disabledSprite;
    if (pressed && !pressedSprite.empty()) want = pressedSprite;
  }
  image->sprite = want;
  lastSprite_ = want;
}

}  // namespace ht
