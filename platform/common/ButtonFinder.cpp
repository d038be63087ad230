/*
 * Turns a button's scene path into the screen pixel where a press would reach it, or into a reason
 * why none can. Checks on the object come first; then the middle of its box is carried from local
 * to world to screen space and put through the interface's hit test. Callers must look at `ok`,
 * since `screen` is also filled in when one of the later checks fails.
 */
#include "platform/common/ButtonFinder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ObjectPath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace ht {
namespace {

std::string PathOf(const GameObject& o) {
  return o.parent() ? PathOf(*o.parent()) + "/" + o.name : o.name;
}

}  // namespace

ButtonPoint FindButtonPoint(Runtime& runtime, std::string_view path) {
  ButtonPoint out;
  GameObject* object = FindObjectPath(runtime, path);
  if (!object) {
    out.why = "no object there";
    return out;
  }
  Button* button = object->GetComponent<Button>();
  UiRect* rect = object->GetComponent<UiRect>();
  const Canvas* canvas = Canvas::Of(*object);
  if (!button || !rect || !canvas) {
    out.why = "not a button on a canvas";
    return out;
  }
  if (!button->isActiveAndEnabled()) {
    out.why = "hidden";
    return out;
  }
  if (!button->interactable) {
    out.why = "not interactable";
    return out;
  }
  // Objects shown since the last frame are not in the hit test yet.
  runtime.ui().Refresh(runtime);
  const Vec2 middle = rect->rectMin() + rect->rectSize() * 0.5f;
  const Vec2 world = DrawContext::LocalToWorld(object->transform()).Apply(middle);
  out.screen = canvas->WorldToScreen().Apply(world);
  // A holder waiting beside the screen still answers the hit test; a finger cannot reach it.
  if (out.screen.x < 0 || out.screen.y < 0 || out.screen.x >= runtime.screenWidth ||
      out.screen.y >= runtime.screenHeight) {
    out.why = "off the screen";
    return out;
  }
  GameObject* hit = runtime.ui().HitTest(out.screen);
  // The hit may be a label or picture inside the button, so the nearest enabled button up the
  // parents decides. Meeting a different button, or a canvas first, means the press would not
  // arrive here.
  for (GameObject* o = hit; o; o = o->parent()) {
    if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) {
      if (b == button) {
        out.ok = true;
        return out;
      }
      break;
    }
    if (o->GetComponent<Canvas>()) break;
  }
  out.why = hit ? "covered by " + PathOf(*hit) : "off the screen";
  return out;
}

}  // namespace ht
