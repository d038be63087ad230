#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/common/AutoPlayer.h"
#include "platform/common/SoakChecks.h"

namespace ht {

class JsonWriter;
class Runtime;

// The soak's driver: random taps, slides, back keys, app pauses and button presses in
// whatever scene is showing, menus included, through the same input queue as a finger.
// It checks the invariants (SoakChecks) after every frame.
class Monkey {
 public:
  Monkey(uint64_t seed, int64_t events) : random_(seed), wanted_(events) {}

  void BeforeFrame(Runtime& runtime);
  void AfterFrame(Runtime& runtime);
  // The app was closed (a back key on the home screen) and opened again: a new runtime
  // whose frames count from 0.
  void Relaunched();
  bool done() const { return sent_ >= wanted_ && finger_.Free(lastFrame_); }
  const SoakChecks& checks() const { return checks_; }
  int64_t sent() const { return sent_; }
  void WriteReport(JsonWriter& json) const;

 private:
  // False when it chose to wait instead (nothing to press yet on the way to a level).
  bool SendOne(Runtime& runtime, int64_t frame, bool inPlay);
  Vec2 AnyPoint(const Runtime& runtime);

  BotRandom random_;
  int64_t wanted_;
  int64_t sent_ = 0;
  int64_t inPlay_ = 0;  // events sent while a level was in play
  Finger finger_;
  SoakChecks checks_;
  int64_t nextAt_ = 0, lastFrame_ = 0, resumeAt_ = -1;
  std::map<std::string, int64_t> kinds_;   // events by kind
  std::map<std::string, int64_t> scenes_;  // scene entries by name
  std::string lastScene_;
  bool wander_ = false;  // this visit of the menus takes no way back to a level
  int64_t frames_ = 0, relaunches_ = 0;
};

}  // namespace ht
