/*
 * Forwards each static call to the clock of whichever runtime is current at that moment and keeps
 * no state of its own, so values and settings belong to that runtime.
 */
#include "engine/time/Time.h"

#include "engine/core/Runtime.h"

namespace ht {

float Time::deltaTime() {
  return Runtime::Current().clock().deltaTime();
}
float Time::unscaledDeltaTime() {
  return Runtime::Current().clock().unscaledDeltaTime();
}
// Narrowed to float, so steps grow coarser as time runs on: past 16384 s neighbouring values lie
// about 0.002 s apart.
float Time::time() {
  return static_cast<float>(Runtime::Current().clock().time());
}
float Time::realtimeSinceStartup() {
  return static_cast<float>(Runtime::Current().clock().realtimeSinceStartup());
}
int64_t Time::frameCount() {
  return Runtime::Current().clock().frameCount();
}
float Time::timeScale() {
  return Runtime::Current().clock().timeScale();
}
void Time::SetTimeScale(float scale) {
  Runtime::Current().clock().SetTimeScale(scale);
}
int Time::targetFrameRate() {
  return Runtime::Current().clock().targetFrameRate();
}
void Time::SetTargetFrameRate(int fps) {
  Runtime::Current().clock().SetTargetFrameRate(fps);
}

}  // namespace ht
