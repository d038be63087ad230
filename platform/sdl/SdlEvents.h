#pragma once

namespace ht {

class Runtime;

// Hands every pending SDL event to the runtime (pointer, back key, app pause and quit)
// and handles the window's own keys (F11: fullscreen on and off). Call once per loop pass.
// Returns how many events there were.
int PumpSdlEvents(Runtime& runtime);

}  // namespace ht
