#include "platform/headless/HeadlessRunner.h"

#include <chrono>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/scene/RunReport.h"
#include "engine/services/WallClock.h"
#include "platform/common/Boot.h"
#include "platform/common/Campaign.h"
#include "platform/common/Monkey.h"
#include "platform/common/RunReportWriter.h"
#include "platform/common/ScriptPlayer.h"

namespace ht {
namespace {

// The wall clock of a headless run: a fixed start that moves with the frames played, so a
// run's dates (the timed reward's) are the same each time and as far apart as in play.
class FrameWallClock final : public WallClock {
 public:
  explicit FrameWallClock(LocalDateTime start) : start_(start) {}
  LocalDateTime Now() const override {
    LocalDateTime now = start_;
    now.epochSeconds += frames_ / 60;
    return now;
  }
  void Frame() { ++frames_; }

 private:
  LocalDateTime start_;
  int64_t frames_ = 0;
};

}  // namespace

int HeadlessRunner::Run(std::ostream& out) {
  const auto wallStart = std::chrono::steady_clock::now();
  RunFacts facts;

  ScriptPlayer player;
  if (!options_.script.empty()) {
    std::optional<InputScript> script = InputScript::Load(options_.script);
    if (!script) return 1;
    if (!options_.autoplay.empty())
      for (const ScriptEvent& e : script->events)
        if (e.verb == ScriptEvent::Verb::Down || e.verb == ScriptEvent::Verb::Move ||
            e.verb == ScriptEvent::Verb::Up || e.verb == ScriptEvent::Verb::Tap ||
            e.verb == ScriptEvent::Verb::Swipe) {
          Log::Error("script " + PrintableText(options_.script) + " line " +
                     std::to_string(e.line) +
                     ": beside the bot a script presses buttons and sends keys only; the "
                     "bot keeps the finger");
          return 1;
        }
    facts.scriptErrors = script->badLines;
    player = ScriptPlayer(std::move(*script));
  }
  if (!options_.screenshots.empty())
    Log::Warn("--screenshot needs the window build's renderer; a headless run draws nothing");

  std::unique_ptr<FrameWallClock> wallClock;
  if (options_.clock != "real") {
    LocalDateTime start;
    ParseLocalDateTime(options_.clock.empty() ? kHeadlessClockStart : options_.clock, start);
    wallClock = std::make_unique<FrameWallClock>(start);
  }
  auto newRuntime = [&] {
    auto runtime = std::make_unique<Runtime>();
    if (wallClock) runtime->SetService<WallClock>(wallClock.get());
    return runtime;
  };

  Boot boot(options_, BootTarget::Headless);
  auto runtimeHolder = newRuntime();
  if (!boot.Start(*runtimeHolder)) return 1;
  facts.seed = boot.seed();

  // The bot and the monkey play through the same input queue as the script.
  std::unique_ptr<Campaign> campaign;
  std::unique_ptr<Monkey> monkey;
  if (!options_.autoplay.empty())
    campaign = std::make_unique<Campaign>(*FindAutoplaySkill(options_.autoplay), boot.seed(),
                                          options_.campaign);
  if (options_.soakEvents) monkey = std::make_unique<Monkey>(boot.seed(), *options_.soakEvents);
  // Runs that end by themselves go on to their end, bounded by the longest run.
  const bool runsToEnd = options_.campaign || options_.untilEnd || monkey;
  const double seconds = options_.seconds.value_or(runsToEnd ? kMaxRunSeconds : kDefaultSeconds);
  const int64_t frames = options_.frames ? *options_.frames : ScriptPlayer::DueFrame(seconds);
  for (int64_t i = 0; i < frames; ++i) {
    Runtime& runtime = *runtimeHolder;
    // The soak's player opens the app again after closing it, on the same save.
    if (monkey && runtime.quitRequested()) {
      runtime.SendAppQuit();
      runtimeHolder.reset();
      runtimeHolder = newRuntime();
      if (!boot.Start(*runtimeHolder)) return 1;
      monkey->Relaunched();
      continue;
    }
    player.BeforeFrame(runtime);
    if (campaign) campaign->BeforeFrame(runtime);
    if (monkey) monkey->BeforeFrame(runtime);
    if (player.quitRequested() || runtime.quitRequested()) break;
    runtime.Frame();
    if (wallClock) wallClock->Frame();
    if (monkey) monkey->AfterFrame(runtime);
    if ((runsToEnd && campaign && campaign->done()) || (monkey && monkey->done())) break;
  }
  Runtime& runtime = *runtimeHolder;
  // The process ends here, as an app that is closed.
  runtime.SendAppQuit();
  facts.scriptErrors += player.failedEvents();

  facts.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const char* driverKey = options_.campaign ? "campaign" : campaign ? "autoplay" : "soak";
  if (campaign) RunReport::Add(driverKey, [&](JsonWriter& json) { campaign->WriteReport(json); });
  if (monkey) RunReport::Add(driverKey, [&](JsonWriter& json) { monkey->WriteReport(json); });
  if (options_.reportJson) WriteRunReport(runtime, options_, facts, out);
  if (campaign || monkey) RunReport::Remove(driverKey);
  return 0;
}

}  // namespace ht
