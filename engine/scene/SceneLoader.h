#pragma once

#include <string>

namespace ht {

class Runtime;

// Builds the scene <root>/scenes/<name>.xml into `runtime`; usable as its SceneBuilder.
// The whole tree is built inside one batch, so Awake runs once everything exists, in tree
// order. A root marked persistent="true" is kept across loads and is built only when no
// root object of that name is live yet: the objects created once (game state, sound,
// services) survive, and loading their first scene again does not make a second set.
// False (logged) when the scene file is missing, refused or not a <Scene>.
bool LoadScene(Runtime& runtime, const std::string& name);

}  // namespace ht
