#pragma once

#include "engine/core/Behaviour.h"
#include "engine/time/Routine.h"

namespace ht {

class Image;

// The launch screen: counts the launch, fills its progress bar over `timeout` seconds and
// then loads the main menu.
class Splash : public BehaviourOf<Splash> {
 public:
  static constexpr const char* kProgressBarName = "ProgressBarFill";
  static constexpr float kFirstWait = 0.2f;
  // One frame at 60 per second, as a 32-bit float.
  static constexpr float kFrame = 0.016666668f;

  Image* progressBar = nullptr;
  int appStartedNumber = 0;
  float timeout = 4;
  float time = 0;
  float step = 0;

  // timeout.
  void Configure(const Properties& p) override;
  // Before the first frame: the launch is counted and the bar starts.
  void Start() override;
  Routine LoadScene();
};

// An optional scene before the splash: its animation ends by calling LoadSpashScreen.
class IntroLoading : public BehaviourOf<IntroLoading> {
 public:
  IntroLoading();
  void LoadSpashScreen();
};

}  // namespace ht
