#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ht {

class GameObject;
class Runtime;

// An operation bound to an interface event in a scene file: "Path/To/Object.Operation",
// with an optional argument in brackets ("MainMenu.OpenWorld(2)", "MainMenu.ClosePopup(
// PopUpRate)"). A number becomes an int or a float, anything else a string. The object
// is found when the call is made, by scene path from a root or, for a bare name, anywhere
// in the scene (inactive objects too).
struct UiCall {
  std::string path;
  std::string operation;
  MessageArg arg;

  // Calls separated by ';'. A malformed one is logged with `where` and left out.
  static std::vector<UiCall> ParseList(const std::string& text, const std::string& where);
  // One call from its parts ("" argument: none).
  static UiCall Make(std::string path, std::string operation, const std::string& argument);

  // Sends the operation to every behaviour of the object that has it; false (logged once
  // per call) when the object is missing or nothing answers.
  bool Invoke(Runtime& runtime) const;
  std::string ToString() const;

  static GameObject* FindTarget(const Runtime& runtime, const std::string& path);
};

}  // namespace ht
