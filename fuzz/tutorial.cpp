// The tutorial file: whatever it holds, reading it keeps at most its bound of entries, each
// with the whole-number id it was written with and strings taken from the file, every
// lesson it keeps is either known or reported, and the progress string written for its
// entries reads back as those entries, not done.
#include <algorithm>

#include "engine/core/Numbers.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/XmlGenerator.h"
#include "game/tutorial/TutorialProgress.h"

using namespace ht;

namespace {

const fuzz::XmlVocabulary kWords{
    {"Tutorials", "Tutorial", "Lesson", "Lesson2", "Wave1", "Wave2", "Wave3", "Obstacles", "Place",
     "Place2", "x"},
    {"id", "name", "id "},
    {"1",
     "19",
     "60",
     "0",
     "-1",
     " 7",
     "",
     "1e3",
     "2147483648",
     "RegularZombie",
     "Portal",
     "Bomb",
     "SlowTime",
     "ProtectorZombie",
     "BeforeStartWaves",
     "ResolveWaves",
     "Superpower",
     "PowerUps",
     "WA#3--2.5__RU#1",
     "OS#3#4__PO#3",
     "True",
     "#",
     "_"},
};

size_t Elements(const std::string& xml) {
  return static_cast<size_t>(std::count(xml.begin(), xml.end(), '<'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::XmlGenerator generator(kWords);
  const std::string xml = generator.Document(data, size);

  const ParsedTutorialFile file = ParseTutorialFile(xml, "XML/Tutorial");
  HT_FUZZ_CHECK(file.readable || file.nodes.empty(), "entries from a file that is not XML");
  HT_FUZZ_CHECK(file.nodes.size() <= kMaxTutorialEntries,
                std::to_string(file.nodes.size()) + " entries");
  HT_FUZZ_CHECK(file.nodes.size() <= Elements(xml), "more entries than elements");

  size_t stringBytes = 0;
  for (const TutorialNode& node : file.nodes) {
    HT_FUZZ_CHECK(!node.completed, "an entry read as done");
    HT_FUZZ_CHECK(node.currentUnlockable == node.unlockable && node.currentPlace == node.place,
                  "an entry starts at another lesson than its first");
    for (const std::string* text : {&node.unlockable, &node.unlockable2, &node.wave1, &node.wave2,
                                    &node.wave3, &node.obstacles, &node.place, &node.place2})
      stringBytes += text->size();
    // An unknown lesson is played as one that ends at once; it must at least be reported.
    if (!IsLessonName(node.unlockable) || !IsLessonPlace(node.place))
      HT_FUZZ_CHECK(!file.issues.empty(), "an unknown lesson or place kept without a word");
  }
  // Each string is the text of one child, and every child belongs to one entry.
  HT_FUZZ_CHECK(stringBytes <= xml.size(), std::to_string(stringBytes) + " bytes of strings from " +
                                               std::to_string(xml.size()));

  size_t issueBytes = 0;
  for (const std::string& issue : file.issues) issueBytes += issue.size();
  HT_FUZZ_CHECK(issueBytes <= fuzz::OutputBound(xml.size()),
                std::to_string(file.issues.size()) + " issues of " + std::to_string(issueBytes) +
                    " bytes for " + std::to_string(xml.size()));

  // The string a first start writes for these entries reads back as exactly their ids. (With
  // none the game still writes level 1's item; it never saves an empty string.)
  if (file.nodes.empty()) {
    fuzz::CheckLogAndClear(xml.size());
    return 0;
  }
  TutorialDictionary fresh;
  for (const TutorialNode& node : file.nodes) fresh.Set(node.level, false);
  const ParsedProgress back = ParseProgress(ProgressString(fresh));
  HT_FUZZ_CHECK(back.issues.empty(), "the written string reads with issues: " +
                                         (back.issues.empty() ? "" : back.issues.front()));
  HT_FUZZ_CHECK(back.dictionary.items() == fresh.items(), "the written string reads otherwise");

  fuzz::CheckLogAndClear(xml.size());
  return 0;
}
