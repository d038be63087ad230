#pragma once

#include <string>

namespace ht {

class GameObject;

// The loading curtain of a scene: its "LoadingHolder" child, found below `root`.
namespace SceneCurtain {

// A scene's start-up: the tip the loading scene chose leaves, and the curtain opens.
void Open(GameObject& root);
// Leaving: `scene` is loaded after the loading scene once the curtain has closed. The
// caller plays its door sound first (or not).
void Close(GameObject& root, const std::string& scene);

}  // namespace SceneCurtain
}  // namespace ht
