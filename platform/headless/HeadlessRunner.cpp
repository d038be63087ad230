#include "platform/headless/HeadlessRunner.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "platform/common/Boot.h"
#include "platform/common/RunReportWriter.h"
#include "platform/common/ScriptPlayer.h"

namespace ht {

int HeadlessRunner::Run(std::ostream& out) {
  const auto wallStart = std::chrono::steady_clock::now();
  RunFacts facts;

  ScriptPlayer player;
  if (!options_.script.empty()) {
    std::optional<InputScript> script = InputScript::Load(options_.script);
    if (!script) return 1;
    facts.scriptErrors = script->badLines;
    player = ScriptPlayer(std::move(*script));
  }
  if (!options_.screenshots.empty())
    Log::Warn("--screenshot needs the window build's renderer; a headless run draws nothing");

  Boot boot(options_, BootTarget::Headless);
  Runtime runtime;
  if (!boot.Start(runtime)) return 1;
  facts.seed = boot.seed();

  const int64_t frames = options_.frames
                             ? *options_.frames
                             : ScriptPlayer::DueFrame(options_.seconds.value_or(kDefaultSeconds));
  for (int64_t i = 0; i < frames; ++i) {
    player.BeforeFrame(runtime);
    if (player.quitRequested() || runtime.quitRequested()) break;
    runtime.Frame();
  }
  // The process ends here, as an app that is closed.
  runtime.SendAppQuit();
  facts.scriptErrors += player.failedEvents();

  facts.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (options_.reportJson) WriteRunReport(runtime, options_, facts, out);
  return 0;
}

}  // namespace ht
