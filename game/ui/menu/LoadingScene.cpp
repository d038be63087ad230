/*
 * Shows one random tip on the curtain and, after a fixed wait, loads the scene named in
 * sceneToLoad. Configure supplies the pictures, Awake chooses the tip and fills the curtain, and
 * Start plays the text's arrival and begins the timed load. One index selects both text and
 * picture, so the two lists must keep the same order.
 */
#include "game/ui/menu/LoadingScene.h"

#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ht {

// Neighbouring literals without a comma join into one tip. Too few entries would still compile and
// leave empty tips at the end.
const std::array<std::string_view, LoadingScene::kTipCount> LoadingScene::messages = {
    "Tap on the zombie to kill it. Slide over multiple zombies to kill them all at the same time",
    "First destroy Armor Zombie's armor, then tap to kill it.",
    "Zombie Runner is very fast. Quickly tap or slide to kill it!",
    "Beware, Zig-Zag Zombie changes direction.",
    "Slide to remove Skater Zombie from the skate, then tap or slide to kill it.",
    "Slide upwards to remove the trash can, then tap or slide to kill it.",
    "Kill the Levitating Zombie while on the ground.",
    "Zombie Protector casts shields on others, tap it repeatedly to weaken it and remove the "
    "shields.",
    "The child is your friend, don't tap on it because you'll lose.",
    "Don't touch the Flying Zombie, it'll go away.",
    "Don't tap on spikes, they will harm you.",
    "Speed Boost field speeds up zombies for a short period of time.",
    "Portal teleports zombies near you.",
    "Mighty finger protects you from the spikes.",
    "Slide with fire touch activated to burn everything.",
    "Get Extra Lives powerup for 2 extra lives on that level.",
    "Use Laser superpower to burn zombies when they are near you.",
    "Use bomb superpower to destroy all zombies on the screen.",
    "Use Slow Time superpower to slow down all zombies temporarily.",
    "Tap on the coin to collect it before it disappears.",
};

LoadingScene::LoadingScene() = default;

void LoadingScene::Configure(const Properties& p) {
  // Without the key, the pictures already in the list stay.
  if (!p.Has("sprites")) return;
  std::istringstream in(p.GetString("sprites"));
  sprites.clear();
  // Names are split at whitespace, so none may contain a space, and names beyond kTipCount are
  // ignored.
  for (std::string name; in >> name && sprites.size() < kTipCount;) sprites.push_back(name);
  if (sprites.size() < kTipCount)
    Log::Warn(p.Where() + ": " + std::to_string(sprites.size()) + " tip pictures for " +
              std::to_string(kTipCount) + " tips; the rest show none");
}

void LoadingScene::Awake() {
  const int r = Random::Range(0, static_cast<int>(kTipCount));
  selectedMessageForNextScene = std::string(messages[static_cast<size_t>(r)]);
  // With 12 pictures, r = 11 shows the last one and r = 12 gets an empty name instead of reading
  // past the end.
  selectedImageForNextScene =
      static_cast<size_t>(r) < sprites.size() ? sprites[static_cast<size_t>(r)] : "";
  GameObject* curtain = gameObject().Find(kCurtainPath);
  if (!curtain) {
    Log::Warn("LoadingScene: no curtain at " + std::string(kCurtainPath) +
              "; the tip is not shown");
    return;
  }
  if (GameObject* label = curtain->Find("Text"))
    if (Text* text = label->GetComponent<Text>()) text->text = selectedMessageForNextScene;
  if (GameObject* picture = curtain->Find("Image")) {
    // A tip without a picture hides the image object, so no blank frame or earlier picture remains
    // beside the text.
    picture->SetActive(!selectedImageForNextScene.empty());
    if (Image* image = picture->GetComponent<Image>()) image->sprite = selectedImageForNextScene;
  }
}

void LoadingScene::Start() {
  if (GameObject* curtain = gameObject().Find(kCurtainPath))
    if (Animator* animator = curtain->GetComponent<Animator>()) animator->Play(kTextArriving, 0, 0);
  StartCoroutine("LoadGameScene", LoadGameScene());
}

// The scene name is read after the wait, so a change made while the tip is showing still counts.
Routine LoadingScene::LoadGameScene() {
  co_await WaitForSeconds(kTipSeconds);
  // The name is set by game code, never by outside data, but a scene that is not there must
  // not leave the player on the tip for good.
  if (!Assets::HasScene(sceneToLoad)) {
    Log::Error("LoadingScene: no scene \"" + sceneToLoad + "\"; loading " + std::string(kMainMenu));
    sceneToLoad = std::string(kMainMenu);
  }
  Runtime::Current().LoadScene(sceneToLoad);
}

}  // namespace ht
