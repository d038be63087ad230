// The level file: whatever it holds, loading takes linear room and time, keeps only entries
// with a whole-number id, and the level checker's report stays in proportion to the file.
#include <algorithm>
#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "fuzz/XmlGenerator.h"
#include "game/levels/LevelChecker.h"
#include "game/levels/LevelFile.h"

using namespace ht;

namespace {

const fuzz::XmlVocabulary kWords{
    {"Levels", "Level", "W", "O", "L", "wave", "x"},
    {"id", "name", "id "},
    {"1",
     "2",
     "60",
     "0",
     "-1",
     "61",
     " 7 ",
     "",
     "1e3",
     "2147483648",
     "WA#3--2.5__RU#1ZZ#2--4",
     "AR#1PR#1",
     "OS#3#2__BO#5#1__PO#3",
     "CH#9FL#9",
     "WA#",
     "#1",
     "__",
     "--",
     "--1e9",
     "PO#-1",
     "OS#7#1"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::XmlGenerator generator(kWords);
  const std::string xml = generator.Document(data, size);

  const LevelDocument document = LoadLevelFile(xml);
  HT_FUZZ_CHECK(document.parsed || document.entries.empty(), "entries from a file that is not XML");
  HT_FUZZ_CHECK(
      document.entries.size() <= static_cast<size_t>(std::count(xml.begin(), xml.end(), '<')),
      "more entries than elements");
  size_t stringBytes = 0;
  for (const LevelEntry& entry : document.entries) {
    for (const std::string& wave : entry.waves) stringBytes += wave.size();
    stringBytes += entry.obstacles.size();
    HT_FUZZ_CHECK(entry.line >= 1, "an entry without its line");
  }
  // Each string is the text of one child, and every child belongs to one entry.
  HT_FUZZ_CHECK(stringBytes <= xml.size(), std::to_string(stringBytes) + " bytes of strings from " +
                                               std::to_string(xml.size()));
  size_t diagnosticBytes = 0;
  for (const std::string& line : document.diagnostics) diagnosticBytes += line.size();
  HT_FUZZ_CHECK(diagnosticBytes <= fuzz::OutputBound(xml.size()), "diagnostics outgrow the file");

  // The designer's check reads every string with the wave grammar.
  std::ostringstream report;
  CheckLevelsText(xml, report);
  HT_FUZZ_CHECK(
      report.str().size() <= fuzz::OutputBound(xml.size()),
      std::to_string(report.str().size()) + " bytes of report for " + std::to_string(xml.size()));
  fuzz::CheckLogAndClear(xml.size());
  return 0;
}
