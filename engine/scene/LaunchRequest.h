#pragma once

namespace ht {

// The level the command line asked to start (--level W-L). The start-up code offers it as
// a runtime service, Runtime::GetService<LaunchRequest>(), only when one was asked for;
// the game state reads it when it is created and starts that level.
struct LaunchRequest {
  int world = 0;  // 1..3
  int level = 0;  // 1..20
  // --quick-start: play begins at once, as the power-ups popup's play button would begin it
  // with no power-up bought.
  bool quickStart = false;
};

}  // namespace ht
