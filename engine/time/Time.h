#pragma once

#include <cstdint>

namespace ht {

// Game code's view of the current runtime's clock.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float realtimeSinceStartup();
  static int64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace ht
