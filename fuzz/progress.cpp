// The saved progress string: repaired, it always holds 60 valid entries with level 1 open,
// every star earned in the first 60 entries is kept, a repaired string needs no second
// repair, and the log line about it stays short however damaged the string is.
#include "engine/core/Numbers.h"
#include "fuzz/FuzzSupport.h"
#include "game/state/LevelProgress.h"

using namespace ht;

namespace {

constexpr int kLevels = 60;
// Five named fixes quoting 60 characters each, and the counts around them.
constexpr size_t kMaxChangeBytes = 2048;

bool Valid(const std::string& entry) {
  return entry == "-1" || entry == "0" || entry == "1" || entry == "2" || entry == "3";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view saved = fuzz::Text(data, size);
  const LevelProgress::Repair repair = LevelProgress::RepairSaved(saved, kLevels);

  HT_FUZZ_CHECK(repair.levels.size() == static_cast<size_t>(kLevels),
                std::to_string(repair.levels.size()) + " entries");
  for (const std::string& entry : repair.levels)
    HT_FUZZ_CHECK(Valid(entry), "entry \"" + entry + "\"");
  HT_FUZZ_CHECK(repair.levels.front() != "-1", "level 1 left locked");

  // Stars written in plain form in the kept entries are never lowered.
  size_t begin = 0;
  for (int i = 0; i < kLevels && begin <= saved.size(); ++i) {
    const size_t end = std::min(saved.find('#', begin), saved.size());
    const std::string_view written = saved.substr(begin, end - begin);
    if (written == "1" || written == "2" || written == "3")
      HT_FUZZ_CHECK(repair.levels[static_cast<size_t>(i)] == written,
                    "level " + std::to_string(i + 1) + " lost its stars");
    begin = end + 1;
  }

  // A string the game wrote back reads as it stands.
  const std::string joined = LevelProgress::Join(repair.levels);
  const LevelProgress::Repair again = LevelProgress::RepairSaved(joined, kLevels);
  HT_FUZZ_CHECK(again.changes.empty() && again.levels == repair.levels,
                "a repaired string needs another repair: " + joined);
  HT_FUZZ_CHECK(repair.changes.empty() == (joined == saved), "changed without saying so");

  size_t changeBytes = 0;
  for (const std::string& change : repair.changes) changeBytes += change.size();
  HT_FUZZ_CHECK(changeBytes <= kMaxChangeBytes, std::to_string(changeBytes) + " bytes of changes");
  fuzz::CheckLogAndClear(size);
  return 0;
}
