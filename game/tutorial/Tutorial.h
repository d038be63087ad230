#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ht {

// One tutorial entry: the level it belongs to, its one or two lessons and the strings the
// level is played with while they are not done. Copied whole when picked.
struct TutorialNode {
  int level = 0;  // total level index
  std::string unlockable;
  std::string unlockable2;
  bool completed = false;
  std::string wave1;
  std::string wave2;
  std::string wave3;
  std::string obstacles;
  std::string place;
  std::string place2;
  std::string currentUnlockable;
  std::string currentPlace;
};

// The lesson driver, on the same scene object as EnemyManager. This first form knows no
// tutorial file and runs no lesson, so every level answers "not a tutorial level" and plays
// from the level file; the lessons and the file are built on this interface.
class Tutorial : public BehaviourOf<Tutorial> {
 public:
  // Called by the wave loader at scene start, before it reads its own level file.
  void LoadXML();
  // Picks the level's not yet completed entry into `currentTutorial`; true when there is one.
  bool CheckIfTutorialLevel(int level);
  // The wave scheduler reached a lesson place; starts the lesson waiting there.
  void ResolveTutorial(int level, std::string place);

  std::vector<TutorialNode> listOfTutorialNodes;
  TutorialNode currentTutorial;
  int requiredToKill = 0;  // zombies the running lesson still waits for
  bool tutorialDone = false;
  bool expectingColliderClick = false;
  int customZombies = 0;
  bool continueWithWave = false;
};

}  // namespace ht
