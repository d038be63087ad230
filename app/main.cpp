#include <iostream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/levels/LevelChecker.h"
#include "platform/common/AppOptions.h"
#include "platform/common/Boot.h"
#include "platform/headless/HeadlessRunner.h"

#if defined(HT_WITH_SDL) && __has_include("platform/sdl/SdlApp.h")
#include "platform/sdl/SdlApp.h"
#define HT_HAS_WINDOW 1
#endif

namespace {

int CheckLevels(const ht::AppOptions& options) {
  if (!options.assetsDir.empty()) ht::Assets::SetRoot(options.assetsDir);
  const std::string path = options.checkLevelsFile.empty() ? ht::Assets::TextPath("XML/Levels")
                                                           : options.checkLevelsFile;
  return ht::CheckLevelsFile(path, std::cout) == 0 ? 0 : 1;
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
  ht::Log::SetVerbose(options.verbose);
  if (options.checkLevels) return CheckLevels(options);
  if (options.headless) return ht::HeadlessRunner(options).Run(std::cout);
#ifdef HT_HAS_WINDOW
  return ht::RunWindowed(options);
#else
  ht::Log::Warn("this build has no window; running headless");
  return ht::HeadlessRunner(options).Run(std::cout);
#endif
}
