/*
 * Fills the shared ComponentRegistry with the engine's component types under text names and gives
 * the headless report a way to read labels. The benchmarks call RegisterEngineComponents before
 * they load a scene, so the types are registered by the time the loader runs. The registry is
 * handed the quoted names, so renaming a C++ class alone leaves its registered name as it was.
 */
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/JsonWriter.h"
#include "engine/scene/RunReport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace ht {

void RegisterEngineComponents() {
  [[maybe_unused]] ComponentRegistry& r = ComponentRegistry::Get();
  // One line per component type, e.g. r.Register<BoxCollider2D>("BoxCollider2D");
  r.Register<Camera>("Camera");
  r.Register<BoxCollider2D>("BoxCollider2D");
  r.Register<CircleCollider2D>("CircleCollider2D");
  r.Register<EdgeCollider2D>("EdgeCollider2D");
  r.Register<Animator>("Animator");
  r.Register<AudioSource>("AudioSource");
  r.Register<SpriteRenderer>("SpriteRenderer");
  r.Register<ParticleSystem>("ParticleSystem");
  r.Register<TrailRenderer>("TrailRenderer");
  r.Register<LineRenderer>("LineRenderer");
  r.Register<Canvas>("Canvas");
  r.Register<UiRect>("UiRect");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  r.Register<ScrollRect>("ScrollRect");

  // A queried object's label reads back in the headless report.
  RunReport::AddObjectFields("text", [](const GameObject& o, JsonWriter& json) {
    // An object without a Text adds no field, so a missing "text" means no label, while an empty
    // string means a label with nothing in it.
    if (const Text* t = o.GetComponent<Text>()) json.Field("text", t->text);
  });
  r.Register<GridLayout>("GridLayout");
}

}  // namespace ht
