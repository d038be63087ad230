#pragma once

#include "engine/audio/Mixer.h"

namespace ht {

class Runtime;

// What the game asks of the page around it in a browser.

// A page has no quit: the game's own quit (the back key on the home screen) saves and lets
// the browser leave the page as its back button would; the game goes on drawing until then.
void LeavePage(Runtime& runtime);

// The mixer the game plays through in a page: `device`, with each clip decoded only once
// the first frame is on screen (decoding the music would hold the first frame back by a few
// hundred milliseconds). A loop asked for earlier starts as soon as its clip is ready; a
// one-shot that comes too late is dropped. Lives as long as the page.
Mixer& PageMixer(Mixer& device);

}  // namespace ht
