// The saved tutorial progress string, read by the lesson driver against the shipped tutorial
// file: every level of the file is then known exactly once and not done unless saved so,
// no lesson saved as done (within the read bounds) is lost, the string the next save writes
// reads back unchanged and without a word, and the log stays short.
#include <set>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/state/PrefKeys.h"
#include "game/tutorial/Tutorial.h"
#include "game/tutorial/TutorialProgress.h"

using namespace ht;

namespace {

std::vector<int> g_fileLevels;

// The levels the string marks done, read as plainly as the format allows: "ID#True" items
// among the first kMaxProgressItems of the first kMaxProgressBytes.
std::set<int> DoneIn(std::string_view saved) {
  std::set<int> done;
  saved = saved.substr(0, std::min(saved.size(), kMaxProgressBytes));
  size_t start = 0, items = 0;
  while (start <= saved.size() && ++items <= kMaxProgressItems) {
    const size_t end = std::min(saved.find('_', start), saved.size());
    const std::string_view item = saved.substr(start, end - start);
    start = end + 1;
    const size_t hash = item.find('#');
    int level = 0;
    if (hash != std::string_view::npos && ParseNumber(item.substr(0, hash), level) &&
        item.substr(hash + 1) == "True")
      done.insert(level);
  }
  return done;
}

// The driver as the wave loader creates it: it reads the saved string and the file.
TutorialDictionary Load(std::string_view saved, Tutorial& tutorial) {
  PreferenceStore& prefs = Runtime::Current().prefs();
  prefs.DeleteAll();
  prefs.SetString(std::string(PrefKeys::kTutorial), std::string(saved));
  tutorial.LoadXML();
  return tutorial.tutorialDictionary;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  static Runtime runtime;  // its store is in memory
  const std::optional<std::string> xml = Assets::LoadText(Tutorial::kFileName);
  if (!xml) fuzz::Fail(__FILE__, __LINE__, "the shipped tutorial file cannot be read");
  for (const TutorialNode& node : ParseTutorialFile(*xml, "XML/Tutorial").nodes)
    g_fileLevels.push_back(node.level);
  if (g_fileLevels.empty()) fuzz::Fail(__FILE__, __LINE__, "the tutorial file has no entries");
  Log::Clear();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view saved = fuzz::Text(data, size);
  Tutorial tutorial;
  const TutorialDictionary dictionary = Load(saved, tutorial);

  std::set<int> keys;
  for (const auto& [level, done] : dictionary.items())
    HT_FUZZ_CHECK(keys.insert(level).second, "level " + std::to_string(level) + " twice");
  HT_FUZZ_CHECK(tutorial.listOfTutorialNodes.size() == g_fileLevels.size(),
                "the file's entries were not all kept");
  for (const TutorialNode& node : tutorial.listOfTutorialNodes) {
    HT_FUZZ_CHECK(keys.count(node.level) == 1,
                  "level " + std::to_string(node.level) + " of the file is not in the progress");
    HT_FUZZ_CHECK(node.completed == dictionary.Get(node.level),
                  "level " + std::to_string(node.level) + " is played otherwise than saved");
  }
  for (const int level : DoneIn(saved))
    HT_FUZZ_CHECK(dictionary.Get(level), "level " + std::to_string(level) + " lost its lessons");

  // What the next save writes needs no second repair.
  const std::string written = ProgressString(dictionary);
  HT_FUZZ_CHECK(written.size() <= fuzz::OutputBound(size),
                std::to_string(written.size()) + " bytes written for " + std::to_string(size));
  fuzz::CheckLogAndClear(size);
  Tutorial again;
  const TutorialDictionary reread = Load(written, again);
  HT_FUZZ_CHECK(reread.items() == dictionary.items(), "the written string reads otherwise");
  HT_FUZZ_CHECK(Log::Lines().empty(),
                "the written string reads with a word: " + Log::Lines().front());
  Log::Clear();
  return 0;
}
