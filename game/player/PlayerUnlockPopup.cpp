/*
 * Fills in the world-unlocked popup from the world just ended: its entry of UnlockedWorlds goes
 * into the picture and the next world's number into the label. Picture and label are looked up
 * separately by path, so a scene that lacks one still gets the other, with a warning for what is
 * missing.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/ObjectPath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"

namespace ht {

void Player::PrepareUnlockPopup() const {
  const int world = GlobalVariables::currentWorld;
  // After the last world nothing is unlocked, and the popup never opens.
  if (world < 1 || world >= GlobalVariables::numberOfWorlds) return;
  const Runtime& rt = Runtime::Current();
  GameObject* item = FindObjectPath(rt, kUnlockPicturePath);
  Image* picture = item ? item->GetComponent<Image>() : nullptr;
  // Worlds count from 1 and the pictures from 0: the end of world 1 takes entry 0 while the label
  // reads "WORLD 2". The check above keeps world at 1 or more, so the cast cannot wrap.
  const size_t index = static_cast<size_t>(world - 1);
  if (!picture)
    Log::Warn("Player: no picture at \"" + std::string(kUnlockPicturePath) +
              "\"; the world-unlocked popup keeps its own");
  else if (index >= UnlockedWorlds.size())
    Log::Warn("Player: UnlockedWorlds names no picture for the end of world " +
              std::to_string(world) + "; the world-unlocked popup keeps \"" + picture->sprite +
              "\"");
  else
    picture->sprite = UnlockedWorlds[index];
  GameObject* label = FindObjectPath(rt, kUnlockTextPath);
  if (Text* text = label ? label->GetComponent<Text>() : nullptr)
    text->text = "WORLD " + std::to_string(world + 1);
  else
    Log::Warn("Player: no label at \"" + std::string(kUnlockTextPath) +
              "\"; the world-unlocked popup names no world");
}

}  // namespace ht
