#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ht {

inline constexpr const char* kHordeTapVersion = "0.1.0";
// Where a headless run's wall clock starts unless --clock says otherwise: a fixed moment,
// so that two runs with the same seed and script see the same dates.
inline constexpr const char* kHeadlessClockStart = "2026-01-01 12:00:00 +00:00";

// The command line of `hordetap`, parsed. Defaults are beside the fields.
struct AppOptions {
  bool help = false;
  bool version = false;

  bool headless = false;
  std::string scene;              // = "" (the start scene)
  int world = 0, level = 0;       // --level W-L; 0 when not given
  bool quickStart = false;        // --quick-start: the waves start at once
  std::optional<double> seconds;  // headless run length; 10 s when neither is given
  std::optional<int64_t> frames;
  std::optional<uint64_t> seed;       // default: fixed headless, wall clock in the window
  std::string script;                 // input script file
  bool reportJson = false;            // --report json on stdout
  std::vector<std::string> queries;   // --query PATH, repeatable
  std::vector<std::string> prefs;     // --pref KEY, repeatable
  std::string autoplay;               // --autoplay[=SKILL]: "" off, else the skill's name
  bool campaign = false;              // --campaign: the whole game from a fresh profile
  bool untilEnd = false;              // --until-end: stop once the level's outcome shows
  std::optional<int64_t> soakEvents;  // --soak N: the monkey's number of events
  // --clock: the local date and time a headless run starts at, which then moves with the
  // game clock; "" is kHeadlessClockStart, "real" the machine's own clock.
  std::string clock;

  bool checkLevels = false;
  std::string checkLevelsFile;  // = "" (the game's own level file)

  bool printSaveCode = false;  // --save-code: print the save's code and end
  std::string useSaveCode;     // --use-save-code CODE: replace the progress, once asked

  bool windowed = false;
  bool fullscreen = false;
  double scale = 1.0;  // window size factor
  bool mute = false;
  bool verbose = false;    // --verbose: the game's info lines on the terminal too
  std::string profileDir;  // = "" (the default save folder)
  std::string assetsDir;   // = "" (the built-in asset folder)

  struct Screenshot {
    double seconds;
    std::string file;
  };
  std::vector<Screenshot> screenshots;  // --screenshot T FILE, repeatable
};

// Fills `out` from argv; false with a one-line `error` for a bad command line.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& out, std::string& error);
// `scenes` are the scene names the --help text offers (ListScenes()).
std::string UsageText(const std::vector<std::string>& scenes);
// "A, B, C", or "none found".
std::string SceneListText(const std::vector<std::string>& scenes);

}  // namespace ht
