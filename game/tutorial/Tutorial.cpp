#include "game/tutorial/Tutorial.h"

#include "engine/core/Log.h"

namespace ht {

void Tutorial::LoadXML() {
  listOfTutorialNodes.clear();
}

bool Tutorial::CheckIfTutorialLevel(int level) {
  for (const TutorialNode& node : listOfTutorialNodes)
    if (node.level == level && !node.completed) {
      currentTutorial = node;
      return true;
    }
  return false;
}

void Tutorial::ResolveTutorial(int level, std::string place) {
  // No lesson exists yet to start here; the level goes on as a plain one would.
  Log::Warn("no tutorial lesson to start for level " + std::to_string(level) + " at \"" + place +
            "\"");
  tutorialDone = true;
}

}  // namespace ht
