#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "platform/common/FieldView.h"

namespace ht {

class Runtime;

// How quick and how sure a bot's finger is. The figures are a person's, measured the way
// a player would feel them; `fingerSpeed` is in screen heights per second (a phone held
// upright is about 14 cm tall, so 1.0 is 14 cm/s between two targets).
struct AutoplaySkill {
  std::string_view name;
  double reactionSeconds;  // from a thing showing (or changing its look) to acting on it
  double fingerSpeed;      // screen heights per second, finger in the air between targets
  double aimNoise;         // spread of where a press lands (one standard deviation), world units
  double pickSeconds;      // after a touch, choosing the next target before the finger moves
  double lead;             // how much of a walker's way to the touch is allowed for (0 none, 1 all)
  double keepClear;        // room kept between the finger and a child, flyer or spikes, world units
};

inline constexpr AutoplaySkill kAutoplaySkills[] = {
    {"novice", 0.55, 0.9, 0.30, 0.35, 0.5, 0.3},
    {"careful", 0.30, 1.4, 0.12, 0.20, 0.85, 0.36},
    {"expert", 0.16, 2.2, 0.05, 0.10, 1.0, 0.2},
};
inline constexpr std::string_view kDefaultAutoplaySkill = "careful";
const AutoplaySkill* FindAutoplaySkill(std::string_view name);
// "novice, careful, expert".
std::string AutoplaySkillNames();

// The bot's small seeded random source: its own, so the game's draws stay the game's.
class BotRandom {
 public:
  explicit BotRandom(uint64_t seed) : state_(seed ^ 0x9e3779b97f4a7c15ull) {}
  uint64_t Next();
  double Unit();      // [0, 1)
  double Gaussian();  // mean 0, deviation 1
  int Below(int n);   // [0, n); 0 when n <= 0

 private:
  uint64_t state_;
};

// One finger on the glass: it travels in the air between targets, then presses, holds
// and slides. Its events go into the runtime's input queue, where a real touch goes.
class Finger {
 public:
  // Hands over the events due before this frame; call before each Runtime::Frame().
  void BeforeFrame(Runtime& runtime);
  bool Free(int64_t frame) const { return events_.empty() && frame >= freeAt_; }
  // Frames the finger needs to reach `screen` at `pixelsPerSecond`; at least one.
  int64_t TravelFrames(Vec2 screen, double pixelsPerSecond) const;
  // A press and release at `screen`, the press `travel` frames from `frame`.
  void Tap(int64_t frame, int64_t travel, Vec2 screen);
  // Down at the first point, one move a frame through the rest, up at the last.
  void Slide(int64_t frame, int64_t travel, const std::vector<Vec2>& screenPath);
  void Back(int64_t frame);
  Vec2 position() const { return position_; }
  // Drops what is planned, lifting the finger if it is down.
  void Cancel(Runtime& runtime);

 private:
  struct Planned {
    int64_t frame;
    int type;  // InputEvent::Type
    Vec2 at;
  };
  void Plan(int64_t frame, int type, Vec2 at);

  std::vector<Planned> events_;  // by frame
  Vec2 position_{540, 600};
  int64_t freeAt_ = 0;
  bool down_ = false;
};

// The bot that plays the game scene as a quick, careful person would: it looks at the
// field (FieldView), chooses what to touch, and moves one finger with a reaction delay,
// a limited speed and some aim noise. It touches the game only through the input queue.
class AutoPlayer {
 public:
  AutoPlayer(const AutoplaySkill& skill, uint64_t seed);

  // Each frame in the game scene, before Runtime::Frame(): looks, then plays the field or
  // the screen that is open (power-ups popup, pause). Result screens are left alone.
  void BeforeFrame(Runtime& runtime);
  // The bot's memory of how the last level ended, for the popup's purchases.
  void RememberLoss(bool lost) { lostLastTry_ = lost; }

  // Presses a button at a scene path as this finger would, if a press can reach it now.
  bool PressButton(Runtime& runtime, std::string_view path);
  // Now in seconds of the run (real time: the finger does not slow with the game).
  double Now(const Runtime& runtime) const;

  const AutoplaySkill& skill() const { return skill_; }
  Finger& finger() { return finger_; }
  int purchases() const { return purchases_; }
  int powersUsed() const { return powersUsed_; }
  int taps() const { return taps_; }
  int slides() const { return slides_; }

 private:
  struct Tried {
    uint64_t id;
    std::string sprite;  // the look when last touched
    int touches = 0;     // touches since the look last changed
    double notBefore = 0;
  };
  struct Plan {
    bool slide = false;
    std::vector<Vec2> world;  // one point, or the slide's points a frame apart
    int64_t travel = 0;
  };

  // Lifts the finger off a plan that a child or flyer seen since has walked into.
  void Recheck(Runtime& runtime, double now);
  void Remember(int64_t frame, int64_t travel, const std::vector<Vec2>& world);
  bool PlayLesson(Runtime& runtime, double now);
  std::optional<Vec2> FreeSpot(Runtime& runtime) const;
  bool PlayPopup(Runtime& runtime);
  bool UsePowers(Runtime& runtime, double now);
  bool PlayField(Runtime& runtime, double now);
  std::optional<Plan> PlanFor(Runtime& runtime, const SeenThing& z, double now, int touches);
  bool Safe(Runtime& runtime, Vec2 world, double atTime, double now, bool sliding) const;
  Vec2 Aim(Vec2 world);
  Tried& TriedFor(uint64_t id);
  int64_t TravelTo(const Runtime& runtime, Vec2 world) const;
  int64_t PickFrames() const;

  const AutoplaySkill skill_;
  BotRandom random_;
  Finger finger_;
  FieldView view_;
  std::vector<Tried> tried_;
  struct PlannedPoint {
    int64_t frame;
    Vec2 world;
  };
  std::vector<PlannedPoint> planned_;  // the field points the finger is on its way to touch
  SeenLesson lastLesson_;
  double lessonSince_ = 0, lessonNotBefore_ = 0;
  double powersNotBefore_ = 0;
  double popupNotBefore_ = 0;
  double popupSeenAt_ = -1;
  std::vector<std::string> boughtThisPopup_;
  bool lostLastTry_ = false;
  bool mighty_ = false;  // Mighty Finger's trail shows: the spikes cannot hurt
  int purchases_ = 0, powersUsed_ = 0, taps_ = 0, slides_ = 0;
};

// The number a label shows ("120", "-40"); nothing when the object, its text or the
// number is missing. What a player reads off the screen.
std::optional<int> LabelNumber(const Runtime& runtime, std::string_view path);

}  // namespace ht
