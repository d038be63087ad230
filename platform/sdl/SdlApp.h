#pragma once

#include "platform/common/AppOptions.h"

namespace ht {

// The game in a window: SDL2 video, the fixed 60 Hz logic frame, drawing and sound.
// With --screenshot it runs as fast as it can instead, draws each asked-for moment and
// saves it as a PNG (this works with SDL_VIDEODRIVER=offscreen). --seconds or --frames
// end the run after that much of it. Returns the process exit code.
int RunWindowed(const AppOptions& options);

}  // namespace ht
