#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/AutoPlayer.h"

namespace ht {

class JsonWriter;
class Runtime;

// One level of a campaign as it went.
struct LevelRecord {
  int world = 0, level = 0;
  // "won"; "lost" (the campaign gave up, or a one-level run lost it); "running" (the run
  // ended first).
  std::string outcome = "running";
  int tries = 0;
  int stars = 0;
  int livesLeft = 0;
  int coinsEarned = 0, coinsSpent = 0;
  double seconds = 0;  // game scene time over all tries, seconds of real time
};

// Drives a whole game with the bot's finger, as a new player would: through the splash
// and the menus to world 1 level 1, every level in turn, a lost one retried, to the last
// scene. The bot decides from what the screen shows; the record (lives, coins, stars) is
// measured from the game's state, which is the report's business, not the player's.
class Campaign {
 public:
  // A level lost this many times in a row ends the campaign: the bot cannot win it.
  static constexpr int kMaxTries = 12;
  // A scene that offers no way on for this long ends it too (seconds of real time).
  static constexpr double kStuckSeconds = 120;

  Campaign(const AutoplaySkill& skill, uint64_t seed, bool wholeGame);

  // Before each Runtime::Frame().
  void BeforeFrame(Runtime& runtime);
  // The campaign reached its end (the last scene), or gave up; with a single level
  // (--until-end) the level's outcome showed.
  bool done() const { return done_; }
  const std::vector<LevelRecord>& levels() const { return levels_; }
  void WriteReport(JsonWriter& json) const;

 private:
  void InMenu(Runtime& runtime, double now);
  void InGame(Runtime& runtime, double now);
  void Measure(Runtime& runtime);
  LevelRecord& Current();
  void Finish(const std::string& why);

  AutoPlayer bot_;
  bool wholeGame_;
  bool done_ = false;
  std::string endedBy_;
  std::vector<LevelRecord> levels_;
  std::string lastScene_;
  int64_t sceneFrames_ = 0;
  bool resultSeen_ = false;  // the result of the current try is recorded
  bool stuckLogged_ = false;
  double pressNotBefore_ = 0;
  int lastMoney_ = -1;
  int targetWorld_ = 1, targetLevel_ = 1;
  double noWayOnSince_ = -1;
  double resultSeenAt_ = 0;
};

}  // namespace ht
