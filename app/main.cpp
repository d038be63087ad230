/*
 * Turns the command line into one run: help, version, a levels check, a save code command,
 * headless play or the window. main tests for these in that order and the first match wins, so
 * --help beats every later option and play starts only when no one-shot command was asked for.
 * Whatever the chosen branch returns becomes the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/store/ProfilePath.h"
#include "game/levels/LevelChecker.h"
#include "game/state/GlobalVariables.h"
#include "game/state/SaveCode.h"
#include "platform/common/AppOptions.h"
#include "platform/common/Boot.h"
#include "platform/headless/HeadlessRunner.h"

#ifndef __EMSCRIPTEN__
#include "engine/store/SqliteStore.h"
#endif

#if defined(HT_WITH_SDL) && __has_include("platform/sdl/SdlApp.h")
#include "platform/sdl/SdlApp.h"
// Defined only when the build asks for SDL and the header is there; otherwise main falls back to a
// headless run.
#define HT_HAS_WINDOW 1
#endif

namespace {

int CheckLevels(const ht::AppOptions& options) {
  if (!options.assetsDir.empty()) ht::Assets::SetRoot(options.assetsDir);
  const std::string path = options.checkLevelsFile.empty() ? ht::Assets::TextPath("XML/Levels")
                                                           : options.checkLevelsFile;
  // Any nonzero result becomes 1, because many systems keep only eight bits of an exit status and
  // 256 would then read as success.
  return ht::CheckLevelsFile(path, std::cout) == 0 ? 0 : 1;
}

// Its callers are compiled out under Emscripten, hence maybe_unused. Each count picks its own
// plural: 1, 2 and 0 give "1 star in 2 levels, 0 coins".
[[maybe_unused]] std::string SummaryText(const ht::SaveCode::Summary& s) {
  return std::to_string(s.stars) + (s.stars == 1 ? " star" : " stars") + " in " +
         std::to_string(s.levelsDone) + (s.levelsDone == 1 ? " level" : " levels") + ", " +
         std::to_string(s.coins) + (s.coins == 1 ? " coin" : " coins");
}

// --save-code and --use-save-code: the player's own save, as the window plays it.
int SaveCodeCommand(const ht::AppOptions& options) {
#ifdef __EMSCRIPTEN__
  (void)options;
  std::cerr << "hordetap: a page has its save code in the menu\n";
  return 2;
#else
  const std::string dir = options.profileDir.empty() ? ht::DefaultProfileDir() : options.profileDir;
  if (dir.empty()) {
    std::cerr << "hordetap: no save folder (set HOME or give --profile DIR)\n";
    return 1;
  }
  ht::SqliteStore store(ht::StoreFilePath(dir));
  const int levels = ht::GlobalVariables::TotalLevelCount();
  // Printing wins when both save code options are given, and the code to load is then ignored.
  if (options.printSaveCode) {
    std::cout << ht::SaveCode::Make(store, levels) << "\n";
    return 0;
  }
  // The code is checked without the store, so a rejected one returns before the player's progress
  // is touched.
  const ht::SaveCode::Checked checked = ht::SaveCode::Check(options.useSaveCode, levels);
  if (!checked.ok) {
    std::cerr << "hordetap: " << checked.error << "\n";
    return 1;
  }
  for (const std::string& repair : checked.repairs) ht::Log::Warn("save code repaired: " + repair);
  std::cout << "Your progress: " << SummaryText(ht::SaveCode::SummaryOf(store, levels))
            << ".\nThe code's: " << SummaryText(checked.summary)
            << ".\nReplace your progress with the code's? [y/N] " << std::flush;
  std::string answer;
  // At end of input the answer stays empty and counts as no, so a run without a terminal can't
  // replace the save by accident.
  std::getline(std::cin, answer);
  if (answer != "y" && answer != "Y" && answer != "yes") {
    std::cout << "Nothing changed.\n";
    return 0;
  }
  ht::SaveCode::Apply(checked.progress, store);
  std::cout << "Your progress is now the code's.\n";
  return 0;
#endif
}

// The scenes of the folder the run would read, for the --help text.
std::vector<std::string> ScenesForHelp(const ht::AppOptions& options) {
  if (!options.assetsDir.empty()) ht::Assets::SetRoot(options.assetsDir);
  return ht::ListScenes();
}

}  // namespace

int main(int argc, char** argv) {
  ht::AppOptions options;
  std::string error;
  if (!ht::ParseAppOptions(argc, argv, options, error)) {
    std::cerr << "hordetap: " << error << "\n\n" << ht::UsageText(ScenesForHelp(options));
    return 2;
  }
  if (options.help) {
    std::cout << ht::UsageText(ScenesForHelp(options));
    return 0;
  }
  if (options.version) {
    std::cout << "hordetap " << ht::kHordeTapVersion << "\n";
    return 0;
  }
  // Set before any command runs, so that their log lines follow it too.
  ht::Log::SetVerbose(options.verbose);
  if (options.checkLevels) return CheckLevels(options);
  if (options.printSaveCode || !options.useSaveCode.empty()) return SaveCodeCommand(options);
  if (options.headless) return ht::HeadlessRunner(options).Run(std::cout);
#ifdef HT_HAS_WINDOW
  return ht::RunWindowed(options);
#else
  ht::Log::Warn("this build has no window; running headless");
  return ht::HeadlessRunner(options).Run(std::cout);
#endif
}
