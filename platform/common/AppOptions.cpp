#include "platform/common/AppOptions.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Numbers.h"
#include "engine/core/Utf8.h"
#include "engine/services/WallClock.h"
#include "platform/common/AutoPlayer.h"
#include "platform/common/InputScript.h"

namespace ht {
namespace {

// These limits are repeated as plain text in the --level error message and in the usage text, so
// change all three together.
constexpr int kWorlds = 3;
constexpr int kLevelsPerWorld = 20;

bool ToDouble(std::string_view s, double& out) {
  return ParseNumber(s, out);
}

template <class T>
bool ToInt(std::string_view s, T& out) {
  return ParseNumber(s, out);
}

// Both ends are allowed, so 0 is a valid time. A NaN would fail the comparisons and be refused
// too.
bool ToSeconds(std::string_view s, double& out) {
  return ToDouble(s, out) && out >= 0 && out <= kMaxRunSeconds;
}

// Splits at the first dash: "1-5" gives world 1 and level 5, while "4-5" parses but fails the
// world range. The outputs may already be written when this returns false, so a caller must not
// use them then.
bool ParseLevel(std::string_view s, int& world, int& level) {
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos) return false;
  return ToInt(s.substr(0, dash), world) && ToInt(s.substr(dash + 1), level) && world >= 1 &&
         world <= kWorlds && level >= 1 && level <= kLevelsPerWorld;
}

// Walks argv; an option's value is the text after "=" or the next argument.
class ArgReader {
 public:
  ArgReader(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  // Moves to the next option. The index starts at 0 and is raised first, so argv[0], the program
  // name, is skipped. "--level=1-5" becomes the name "--level" with the inline value "1-5"; an
  // argument without the leading "--" is kept whole, even with "=" in it.
  bool Next() {
    if (++index_ >= argc_) return false;
    std::string_view arg = argv_[index_];
    // Drops a value the previous option left unread, which would otherwise be handed to this one.
    inlineValue_.reset();
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
      inlineValue_ = std::string(arg.substr(eq + 1));
      arg = arg.substr(0, eq);
    }
    name_ = std::string(arg);
    return true;
  }
  const std::string& name() const { return name_; }
  // True only until Value or OptionalValue takes the inline text, so ask before reading a value.
  bool hasInlineValue() const { return inlineValue_.has_value(); }

  // Prefers the text after "=", and otherwise consumes the next argument whatever it looks like,
  // so a negative number reaches the option's own check. `what` completes the message, as in
  // "--seed needs a number".
  bool Value(std::string& out, std::string& error, const char* what) {
    if (inlineValue_) {
      out = *inlineValue_;
      // Clearing it lets a second call for the same option read on in argv instead of returning
      // the same text again.
      inlineValue_.reset();
      return true;
    }
    if (index_ + 1 >= argc_) {
      error = name_ + " needs " + what;
      return false;
    }
    out = argv_[++index_];
    return true;
  }
  // The next argument when it is not an option (for options whose value may be left out).
  bool OptionalValue(std::string& out) {
    if (inlineValue_) {
      out = *inlineValue_;
      inlineValue_.reset();
      return true;
    }
    // In "--autoplay --headless" the second word stays in place for Next to read as an option.
    // Only a leading "--" marks an option here; a single dash counts as a value.
    if (index_ + 1 < argc_ && std::string_view(argv_[index_ + 1]).rfind("--", 0) != 0) {
      out = argv_[++index_];
      return true;
    }
    return false;
  }

 private:
  int argc_;
  const char* const* argv_;
  int index_ = 0;
  std::string name_;
  // Being optional, it tells "--scene=" (given, but empty) from "--scene" (value still to come).
  std::optional<std::string> inlineValue_;
};

// Options that take one value: a second one would silently win over the first.
constexpr std::string_view kSingleValued[] = {
    "--scene",        "--level",    "--seconds", "--frames",  "--seed",
    "--script",       "--report",   "--scale",   "--profile", "--assets",
    "--check-levels", "--autoplay", "--soak",    "--clock",   "--use-save-code"};

// What only a headless run writes: the window has no report to put it in.
constexpr std::string_view kHeadlessOnly[] = {"--report",   "--query",     "--pref", "--autoplay",
                                              "--campaign", "--until-end", "--soak", "--clock"};
// The monkey soak and the soak's bound: far beyond the 10^6 events of a long soak.
constexpr int64_t kMaxSoakEvents = 100'000'000;

// Taking the array by reference lets N be deduced, so the lists above can grow without a separate
// count.
template <size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

}  // namespace

bool ParseAppOptions(int argc, const char* const* argv, AppOptions& o, std::string& error) {
  ArgReader args(argc, argv);
  std::string v;
  auto fail = [&](std::string message) {
    error = std::move(message);
    return false;
  };
  auto flag = [&](bool& field) {
    if (args.hasInlineValue()) return fail(args.name() + " takes no value");
    field = true;
    return true;
  };
  std::vector<std::string> given;
  while (args.Next()) {
    const std::string& n = args.name();
    if (IsOneOf(n, kSingleValued) && std::find(given.begin(), given.end(), n) != given.end())
      return fail(n + " given twice; give it once");
    given.push_back(n);
    if (n == "--help" || n == "-h") {
      if (!flag(o.help)) return false;
    } else if (n == "--version") {
      if (!flag(o.version)) return false;
    } else if (n == "--headless") {
      if (!flag(o.headless)) return false;
    } else if (n == "--windowed") {
      if (!flag(o.windowed)) return false;
    } else if (n == "--fullscreen") {
      if (!flag(o.fullscreen)) return false;
    } else if (n == "--mute") {
      if (!flag(o.mute)) return false;
    } else if (n == "--verbose") {
      if (!flag(o.verbose)) return false;
    } else if (n == "--quick-start") {
      if (!flag(o.quickStart)) return false;
    } else if (n == "--scene") {
      if (!args.Value(o.scene, error, "a scene NAME")) return false;
      if (o.scene.empty()) return fail("--scene needs a scene NAME");
    } else if (n == "--level") {
      if (!args.Value(v, error, "W-L, e.g. 1-5")) return false;
      if (!ParseLevel(v, o.world, o.level))
        return fail("--level wants W-L with world 1-3 and level 1-20, not " + QuotedText(v));
    } else if (n == "--seconds") {
      double s = 0;
      if (!args.Value(v, error, "a number of SECONDS")) return false;
      if (!ToSeconds(v, s))
        return fail("--seconds wants a number of seconds from 0 to " +
                    FormatNumber(kMaxRunSeconds) + ", not " + QuotedText(v));
      o.seconds = s;
    } else if (n == "--frames") {
      int64_t f = 0;
      if (!args.Value(v, error, "a number of FRAMES")) return false;
      if (!ToInt(v, f) || f < 0)
        return fail("--frames wants a whole number >= 0, not " + QuotedText(v));
      o.frames = f;
    } else if (n == "--seed") {
      uint64_t s = 0;
      if (!args.Value(v, error, "a number")) return false;
      if (!ToInt(v, s)) return fail("--seed wants a whole number >= 0, not " + QuotedText(v));
      o.seed = s;
    } else if (n == "--script") {
      if (!args.Value(o.script, error, "a FILE")) return false;
    } else if (n == "--report") {
      if (!args.Value(v, error, "a format (json)")) return false;
      if (v != "json") return fail("--report knows only \"json\", not " + QuotedText(v));
      o.reportJson = true;
    } else if (n == "--query") {
      if (!args.Value(v, error, "an object PATH")) return false;
      o.queries.push_back(v);
    } else if (n == "--pref") {
      if (!args.Value(v, error, "a KEY")) return false;
      o.prefs.push_back(v);
    } else if (n == "--autoplay") {
      o.autoplay = std::string(kDefaultAutoplaySkill);
      if (args.OptionalValue(v)) {
        if (!FindAutoplaySkill(v))
          return fail("--autoplay knows the skills " + AutoplaySkillNames() + ", not " +
                      QuotedText(v));
        o.autoplay = v;
      }
    } else if (n == "--campaign") {
      if (!flag(o.campaign)) return false;
    } else if (n == "--until-end") {
      if (!flag(o.untilEnd)) return false;
    } else if (n == "--soak") {
      int64_t events = 0;
      if (!args.Value(v, error, "a number of EVENTS")) return false;
      if (!ToInt(v, events) || events < 0 || events > kMaxSoakEvents)
        return fail("--soak wants a number of events from 0 to " + FormatNumber(kMaxSoakEvents) +
                    ", not " + QuotedText(v));
      o.soakEvents = events;
    } else if (n == "--clock") {
      if (!args.Value(v, error, "a date (YYYY-MM-DD HH:MM:SS +HH:MM) or \"real\"")) return false;
      LocalDateTime when;
      if (v != "real" && !ParseLocalDateTime(v, when))
        return fail("--clock wants a date like \"" + std::string(kHeadlessClockStart) +
                    "\" or \"real\", not " + QuotedText(v));
      o.clock = v;
    } else if (n == "--save-code") {
      if (!flag(o.printSaveCode)) return false;
    } else if (n == "--use-save-code") {
      if (!args.Value(o.useSaveCode, error, "a save CODE")) return false;
      if (o.useSaveCode.empty()) return fail("--use-save-code needs a code");
    } else if (n == "--check-levels") {
      o.checkLevels = true;
      args.OptionalValue(o.checkLevelsFile);
    } else if (n == "--scale") {
      if (!args.Value(v, error, "a FACTOR")) return false;
      if (!ToDouble(v, o.scale) || o.scale <= 0 || o.scale > 8)
        return fail("--scale wants a factor above 0 and at most 8, not " + QuotedText(v));
    } else if (n == "--profile") {
      if (!args.Value(o.profileDir, error, "a folder")) return false;
      if (o.profileDir.empty()) return fail("--profile needs a folder");
    } else if (n == "--assets") {
      if (!args.Value(o.assetsDir, error, "a folder")) return false;
      if (o.assetsDir.empty()) return fail("--assets needs a folder");
    } else if (n == "--screenshot") {
      AppOptions::Screenshot shot;
      if (args.hasInlineValue()) return fail("--screenshot wants two values: T FILE");
      if (!args.Value(v, error, "a time T and a FILE")) return false;
      if (!ToSeconds(v, shot.seconds))
        return fail("--screenshot wants a time in seconds from 0 to " +
                    FormatNumber(kMaxRunSeconds) + ", not " + QuotedText(v));
      if (!args.Value(shot.file, error, "a FILE after the time")) return false;
      o.screenshots.push_back(std::move(shot));
    } else if (n.rfind("-", 0) == 0) {
      return fail("unknown option " + PrintableText(n, kQuotedBytes));
    } else {
      return fail("unexpected argument " + QuotedText(n));
    }
  }
  if (o.seconds && o.frames) return fail("give --seconds or --frames, not both");
  // --level starts GameScene; with another scene the level would be asked for and not played.
  if (o.level > 0 && !o.scene.empty()) return fail("give --level or --scene, not both");
  if (!o.headless)
    for (std::string_view name : kHeadlessOnly)
      if (std::find(given.begin(), given.end(), name) != given.end())
        return fail(std::string(name) + " works only with --headless");
  if (o.windowed && o.fullscreen) return fail("give --windowed or --fullscreen, not both");
  // One hand on the glass at a time: the bot, the monkey and a script would fight. A script
  // beside the bot may press buttons and send keys (the runner refuses its touches).
  const bool bot = o.campaign || !o.autoplay.empty();
  const int drivers = (!o.script.empty() && !bot) + bot + o.soakEvents.has_value();
  if (drivers > 1) return fail("give one of --script, --autoplay/--campaign and --soak");
  if (o.untilEnd && o.level == 0) return fail("--until-end needs --level W-L");
  if (o.campaign && (o.level > 0 || !o.scene.empty()))
    return fail("--campaign starts at the splash; give it without --level or --scene");
  if ((o.campaign || o.untilEnd) && o.autoplay.empty())
    o.autoplay = std::string(kDefaultAutoplaySkill);
  return true;
}

std::string SceneListText(const std::vector<std::string>& scenes) {
  if (scenes.empty()) return "none found";
  std::string text;
  // The text is still empty at the first name, which therefore gets no comma before it.
  for (const std::string& name : scenes) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string UsageText(const std::vector<std::string>& scenes) {
  // The raw literals print exactly as laid out, line breaks and column spacing included. They are
  // cut only where the scene list, the clock's start and the time limit are inserted; other
  // defaults and ranges are typed in by hand and must follow the code.
  return R"(usage: hordetap [options]

Starts Horde Tap in a window on the splash screen.

  --level W-L          start level L (1-20) of world W (1-3) directly
  --quick-start        with --level: play at once, without the power-ups popup
  --scene NAME         start in scene NAME; the scenes: )" +
         SceneListText(scenes) + R"(
  --windowed           play in a window (the default)
  --fullscreen         play full screen
  --scale F            window size factor (default 1)
  --mute               no sound or music
  --profile DIR        keep the save in DIR (default ~/.local/share/hordetap)
  --assets DIR         read the game's data from DIR
  --check-levels [FILE]  check a level file (default: the game's) and list its problems
  --save-code          print the save's code, to carry the progress to another device
  --use-save-code CODE replace the saved progress with a code's, once you agree
                       (with the game closed)
  --verbose            print the game's info lines too (by default the terminal shows
                       warnings and errors only; the run report keeps every line)
  --help               show this text
  --version            show the version

Headless runs (no window, no sound, a fixed 60 Hz clock; for tests and tools):
  --headless           run without a window
  --seconds S          run S seconds of frames (default 10)
  --frames N           run N frames
  --seed N             seed the random source (headless default 1)
  --script FILE        feed the timed input events in FILE (beside --autoplay: buttons
                       and keys only, the bot keeps the finger)
  --report json        print a JSON report of the run on standard output
  --query PATH         report an object's active flag, position and text (repeatable)
  --pref KEY           report a saved value (repeatable)
  --screenshot T FILE  save a picture of the screen at T seconds (window build)
  --autoplay[=SKILL]   a bot plays: novice, careful (the default) or expert
  --campaign           the bot plays the whole game from the splash: every level in
                       turn, a lost one retried; the report gains "campaign"
  --until-end          with --level: run until the level is won or lost
  --soak N             a monkey sends N random taps, slides, back keys, pauses and
                       button presses; the report gains "soak" (invariants checked)
  --clock DATE         the local date and time the run starts at, moving with the game
                       clock (default )" +
         std::string(kHeadlessClockStart) + R"(); "real" for
                       the machine's clock

--report, --query, --pref, --autoplay, --campaign, --until-end, --soak and --clock need
--headless;
--level and --scene exclude each other. --campaign and --until-end run up to their end
(or --seconds/--frames, when given).
)" + std::string("Times are at most ") +
         FormatNumber(kMaxRunSeconds) + " seconds.\n";
}

}  // namespace ht
