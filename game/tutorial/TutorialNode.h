#pragma once

#include <string>

namespace ht {

// One tutorial entry: the level it belongs to, its one or two lessons and the strings the
// level is played with while they are not done. Copied whole when picked.
struct TutorialNode {
  int level = 0;  // total level index; the entry's "id"
  std::string unlockable;
  std::string unlockable2;  // empty: one lesson only
  bool completed = false;
  std::string wave1;
  std::string wave2;
  std::string wave3;
  std::string obstacles;
  std::string place;
  std::string place2;
  std::string currentUnlockable;  // the lesson running now or next
  std::string currentPlace;       // where that lesson starts
};

}  // namespace ht
