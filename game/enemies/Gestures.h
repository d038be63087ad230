#pragma once

#include <cmath>

namespace ht {

// What the finger did, as the zombie side reads it from the player: the movement of the
// last frame (dx, dy), where the touch is and where it began, and whether it began less
// than a flick's time ago.
struct Gesture {
  float dx = 0, dy = 0;
  float posX = 0, posY = 0;
  float beginX = 0, beginY = 0;
  bool flick = false;
  float fromBeginX() const { return posX - beginX; }
  float fromBeginY() const { return posY - beginY; }
};

// The thresholds of the gesture tests, world units per frame or from the touch's start.
namespace gesture {
// A touch that began less than this ago still counts its whole travel as a flick.
constexpr float kFlickSeconds = 0.75f;
constexpr float kStep = 0.16f;            // one frame's travel that makes a slide
constexpr float kCrossTolerance = 0.25f;  // allowed drift across a slide, per frame
constexpr float kFlickSideways = 0.7f;    // travel from the start that makes a sideways flick
constexpr float kFlickUpward = 1.0f;
constexpr float kFlickUpwardHeld = 0.9f;  // while the finger stays on the zombie
constexpr float kFlickCrossTolerance = 0.6f;
constexpr float kTutorialStep = 0.05f;
constexpr float kTutorialSkateStep = 0.2f;
}  // namespace gesture

// The three gestures as taps, slides entering or leaving a zombie test them. `held` is the
// finger staying on the zombie (continued contact), which flicks a little differently.
inline bool SidewaysRight(const Gesture& g, bool held = false) {
  using namespace gesture;
  if (g.dx >= kStep && std::fabs(g.dy) <= kCrossTolerance) return true;
  const bool far = held ? g.fromBeginX() >= kFlickSideways : g.fromBeginX() > kFlickSideways;
  return g.flick && far && std::fabs(g.fromBeginY()) <= kFlickCrossTolerance;
}

inline bool SidewaysLeft(const Gesture& g, bool held = false) {
  using namespace gesture;
  if (g.dx <= -kStep && std::fabs(g.dy) <= kCrossTolerance) return true;
  const bool far = held ? g.fromBeginX() <= -kFlickSideways : g.fromBeginX() < -kFlickSideways;
  return g.flick && far && std::fabs(g.fromBeginY()) <= kFlickCrossTolerance;
}

inline bool Upward(const Gesture& g, bool held = false) {
  using namespace gesture;
  if (g.dy >= kStep && std::fabs(g.dx) <= kCrossTolerance) return true;
  const float limit = held ? kFlickUpwardHeld : kFlickUpward;
  return g.flick && g.fromBeginY() > limit && std::fabs(g.fromBeginX()) <= kFlickCrossTolerance;
}

// The tutorial walker's tap test: any small sideways step with hardly any vertical one.
inline bool TutorialSideways(const Gesture& g) {
  using namespace gesture;
  return (g.dx >= kTutorialStep || g.dx <= -kTutorialStep) && std::fabs(g.dy) <= kTutorialStep;
}

// The same walker with the finger staying on it: the normal sideways test, flick both ways.
inline bool TutorialSidewaysHeld(const Gesture& g) {
  using namespace gesture;
  if ((g.dx >= kStep || g.dx <= -kStep) && std::fabs(g.dy) <= kCrossTolerance) return true;
  return g.flick && std::fabs(g.fromBeginX()) >= kFlickSideways &&
         std::fabs(g.fromBeginY()) <= kFlickCrossTolerance;
}

inline bool TutorialSkateRight(const Gesture& g) {
  using namespace gesture;
  return g.dx >= kTutorialSkateStep && std::fabs(g.dy) <= kCrossTolerance;
}

inline bool TutorialSkateLeft(const Gesture& g) {
  using namespace gesture;
  return g.dx <= -kTutorialSkateStep && std::fabs(g.dy) <= kCrossTolerance;
}

inline bool TutorialUpward(const Gesture& g) {
  using namespace gesture;
  return g.dy >= kTutorialSkateStep && std::fabs(g.dx) <= kCrossTolerance;
}

}  // namespace ht
