#pragma once

#include <cstdint>

namespace ht {

// The fixed-step clocks of one runtime. Each logic frame advances real time by one step
// and game time by one step times the time scale.
class Clock {
 public:
  // The logic rate; several game rules count frames (fades of 0.01 a frame), so it is fixed.
  static constexpr double kStepSeconds = 1.0 / 60.0;

  void Advance() {
    ++frameCount_;
    unscaledDelta_ = kStepSeconds;
    delta_ = kStepSeconds * timeScale_;
    realTime_ += unscaledDelta_;
    gameTime_ += delta_;
  }

  float deltaTime() const { return static_cast<float>(delta_); }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  double time() const { return gameTime_; }
  double realtimeSinceStartup() const { return realTime_; }
  int64_t frameCount() const { return frameCount_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

 private:
  double delta_ = 0;
  double unscaledDelta_ = 0;
  double gameTime_ = 0;
  double realTime_ = 0;
  int64_t frameCount_ = 0;
  float timeScale_ = 1;
  int targetFrameRate_ = 60;
};

}  // namespace ht
