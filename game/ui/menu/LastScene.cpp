/*
 * Opens the curtain on start; the first home press plays a sound, records where the menu should
 * open and closes the curtain towards the main menu.
 */
#include "game/ui/menu/LastScene.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/audio/SoundManager.h"
#include "game/state/GlobalVariables.h"
#include "game/ui/menu/LoadingScene.h"
#include "game/ui/menu/SceneCurtain.h"

namespace ht {

LastScene::LastScene() {
  Expose("BtnHome_Click", &LastScene::BtnHome_Click);
}

void LastScene::Start() {
  SceneCurtain::Open(gameObject());
}

void LastScene::BtnHome_Click() {
  if (leaving_) return;
  // Set before anything else, so a repeated press cannot close the curtain twice.
  leaving_ = true;
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_DoorClose();
  GlobalVariables::mainMenuLocation = LoadingScene::kMenuAfterLastScene;
  SceneCurtain::Close(gameObject(), std::string(LoadingScene::kMainMenu));
}

}  // namespace ht
