/*
 * Drives a scene's loading curtain at both ends of its life, with LoadingScene's static fields
 * carrying data from one scene to the next. Open shows the message and picture left there, empties
 * those fields and plays the departing animation. Close records the scene to load and plays the
 * arriving animation, or loads the loading scene directly when there is no animator to play it.
 */
#include "game/ui/menu/SceneCurtain.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/menu/LoadingScene.h"

namespace ht {
namespace SceneCurtain {
namespace {

constexpr std::string_view kHolder = "LoadingHolder";

void SetLabel(GameObject& curtain, const std::string& text) {
  if (GameObject* label = curtain.Find("Text"))
    if (Text* t = label->GetComponent<Text>()) t->text = text;
}

}  // namespace

void Open(GameObject& root) {
  GameObject* curtain = root.Find(LoadingScene::kCurtainPath);
  if (!curtain) {
    Log::Warn(root.name + ": no loading curtain at " + std::string(LoadingScene::kCurtainPath));
    return;
  }
  SetLabel(*curtain, LoadingScene::selectedMessageForNextScene);
  if (GameObject* picture = curtain->Find("Image")) {
    if (Image* image = picture->GetComponent<Image>())
      image->sprite = LoadingScene::selectedImageForNextScene;
    picture->SetActive(!LoadingScene::selectedImageForNextScene.empty());
  }
  // Both fields are used up here, so a later Open for which nothing was chosen shows an empty
  // label and hides the picture. The early return above leaves them filled.
  LoadingScene::selectedMessageForNextScene.clear();
  LoadingScene::selectedImageForNextScene.clear();
  if (GameObject* holder = root.Find(kHolder)) holder->SetActive(true);
  if (Animator* animator = curtain->GetComponent<Animator>())
    animator->Play(LoadingScene::kTextDeparting);
}

void Close(GameObject& root, const std::string& scene) {
  LoadingScene::sceneToLoad = scene;
  GameObject* curtain = root.Find(LoadingScene::kCurtainPath);
  Animator* animator = curtain ? curtain->GetComponent<Animator>() : nullptr;
  if (!animator) {
    // Without a curtain the scene must still be left.
    Log::Warn(root.name + ": no loading curtain; loading " + std::string(LoadingScene::kName));
    if (Time::timeScale() != 1) Time::SetTimeScale(1);
    Runtime::Current().LoadScene(std::string(LoadingScene::kName));
    return;
  }
  SetLabel(*curtain, "");
  if (GameObject* picture = curtain->Find("Image")) picture->SetActive(false);
  if (GameObject* holder = root.Find(kHolder)) holder->SetActive(true);
  // This path only starts the animation: unlike the branch above, it neither loads a scene nor
  // touches the time scale.
  animator->Play(LoadingScene::kArriving, 0, 0);
}

}  // namespace SceneCurtain
}  // namespace ht
