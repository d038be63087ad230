/*
 * Turns the saved lesson progress string into a dictionary and back, and reads the tutorial XML
 * into nodes. ParseProgress splits the string at "_" and each item at its first "#", then fills
 * the dictionary through Contains and Set; ProgressString walks the same pairs to write them out.
 * ParseTutorialFile does not touch that path: it reads entries from the XML and checks their
 * lessons and places against the two tables here. Both parsers collect problems as issue lines
 * instead of failing, and no state is kept between calls.
 */
#include "game/tutorial/TutorialProgress.h"

#include <algorithm>
#include <array>

#include "engine/assets/XmlFile.h"
#include "engine/core/Numbers.h"
#include "engine/core/Utf8.h"

namespace ht {
namespace {

// Compared exactly, case included. With more than 19 names this does not compile; with fewer, the
// spare slots are empty views and IsLessonName would accept an empty name.
constexpr std::array<std::string_view, 19> kLessonNames = {
    "RegularZombie",
    "ObstacleSpikes",
    "RunningZombie",
    "MightyFinger",
    "Child",
    "ZigZagZombie",
    "ArmorZombie",
    "Bomb",
    "FireTouch",
    "SpeedBoost",
    "SkateZombie",
    "Laser",
    "TrashcanZombie",
    "SlowTime",
    "ExtraLives",
    "FlyAroundZombie",
    "LevitatingZombie",
    "ProtectorZombie",
    "Portal",
};
constexpr std::array<std::string_view, 4> kPlaces = {"BeforeStartWaves", "ResolveWaves",
                                                     "Superpower", "PowerUps"};
// ParseTutorialFile copies this many texts into a node by position, and its message spells out the
// 8, so a change has to reach both.
constexpr size_t kFieldsPerEntry = 8;
// A damaged string may hold thousands of bad items; the log keeps the first few.
constexpr size_t kIssuesReported = 8;

void Report(std::vector<std::string>& issues, std::string line) {
  if (issues.size() < kIssuesReported) issues.push_back(std::move(line));
}

}  // namespace

void TutorialDictionary::Set(int level, bool done) {
  // A linear search over a vector, because the order of the pairs is the order ProgressString
  // writes.
  for (auto& [key, value] : items_)
    if (key == level) {
      value = done;
      return;
    }
  items_.emplace_back(level, done);
}

bool TutorialDictionary::Contains(int level) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& i) { return i.first == level; });
}

bool TutorialDictionary::Get(int level) const {
  for (const auto& [key, value] : items_)
    if (key == level) return value;
  return false;
}

ParsedProgress ParseProgress(std::string_view saved) {
  ParsedProgress out;
  if (saved.size() > kMaxProgressBytes) {
    Report(out.issues, "the saved string is " + std::to_string(saved.size()) +
                           " bytes long; only the first " + std::to_string(kMaxProgressBytes) +
                           " are read");
    saved = saved.substr(0, kMaxProgressBytes);
  }
  size_t items = 0;
  size_t start = 0;
  // The <= gives the text after the last "_" a turn even when it is empty. In "1#True_3#False" the
  // first item ends at 6 and start becomes 7; the second ends at 14, the size, and a start of 15
  // ends the loop.
  while (start <= saved.size()) {
    const size_t end = std::min(saved.find('_', start), saved.size());
    const std::string_view item = saved.substr(start, end - start);
    start = end + 1;
    // Counted before the item is examined, so damaged and repeated items use up the limit too.
    if (++items > kMaxProgressItems) {
      Report(out.issues,
             "more than " + std::to_string(kMaxProgressItems) + " items; the rest are not read");
      break;
    }
    const size_t hash = item.find('#');
    int level = 0;
    if (hash == std::string_view::npos || !ParseNumber(item.substr(0, hash), level)) {
      Report(out.issues, "item " + std::to_string(items) + " " + QuotedText(item) +
                             " is not a level id, \"#\" and a text; it is skipped");
      continue;
    }
    // With nothing after the "#", as in "5#", substr gives an empty view and the level is not
    // done.
    const bool done = item.substr(hash + 1) == "True";
    if (out.dictionary.Contains(level)) {
      Report(out.issues, "level " + std::to_string(level) + " is listed twice; it counts as " +
                             "done when either says so");
      // Only a change to true is written, so "3#False_3#True" and "3#True_3#False" both leave
      // level 3 done.
      if (done) out.dictionary.Set(level, true);
      continue;
    }
    out.dictionary.Set(level, done);
  }
  return out;
}

std::string ProgressString(const TutorialDictionary& dictionary) {
  std::string out;
  for (const auto& [level, done] : dictionary.items()) {
    // The separator goes before each pair but the first, so none trails; an empty dictionary gives
    // an empty string.
    if (!out.empty()) out += '_';
    out += std::to_string(level);
    out += done ? "#True" : "#False";
  }
  return out;
}

bool IsLessonName(std::string_view name) {
  return std::find(kLessonNames.begin(), kLessonNames.end(), name) != kLessonNames.end();
}

bool IsLessonPlace(std::string_view place) {
  return std::find(kPlaces.begin(), kPlaces.end(), place) != kPlaces.end();
}

ParsedTutorialFile ParseTutorialFile(std::string_view xml, const std::string& where) {
  ParsedTutorialFile out;
  XmlFile file(where);
  // A text that does not parse leaves one issue, no nodes and `readable` false.
  if (const std::optional<XmlFile::Fault> fault = file.Parse(xml)) {
    out.issues.push_back(file.Describe(*fault));
    return out;
  }
  out.readable = true;
  for (pugi::xml_node entry = file.Root().first_child(); entry; entry = entry.next_sibling()) {
    if (entry.type() != pugi::node_element) continue;
    // Counts the nodes kept, so entries with an unusable id do not use up the limit.
    if (out.nodes.size() >= kMaxTutorialEntries) {
      out.issues.push_back(file.Where(entry) + ": more than " +
                           std::to_string(kMaxTutorialEntries) + " entries; the rest are ignored");
      break;
    }
    TutorialNode node;
    const std::string id = entry.attribute("id").value();
    if (!ParseNumber(std::string_view(id), node.level)) {
      out.issues.push_back(file.Where(entry) + ": id " + QuotedText(id) +
                           " is not a whole number; the entry is ignored");
      continue;
    }
    std::array<std::string, kFieldsPerEntry> texts;
    size_t count = 0;
    // Elements are taken in document order without a look at their tag names, so leaving one out
    // in the middle moves the later texts one field forward. Those past the eighth are ignored.
    for (pugi::xml_node child = entry.first_child(); child && count < kFieldsPerEntry;
         child = child.next_sibling())
      if (child.type() == pugi::node_element) texts[count++] = child.text().get();
    if (count < kFieldsPerEntry)
      out.issues.push_back(file.Where(entry) + ": entry " + id + " has " + std::to_string(count) +
                           " of its 8 elements; the rest read as empty");
    node.unlockable = texts[0];
    node.unlockable2 = texts[1];
    node.wave1 = texts[2];
    node.wave2 = texts[3];
    node.wave3 = texts[4];
    node.obstacles = texts[5];
    node.place = texts[6];
    node.place2 = texts[7];
    node.currentUnlockable = node.unlockable;
    node.currentPlace = node.place;
    // This only reports; an entry with an unknown name is still added to the nodes.
    auto check = [&](const std::string& text, bool known, const char* what) {
      if (!known)
        out.issues.push_back(file.Where(entry) + ": entry " + id + " has the " + what + " " +
                             QuotedText(text) + ", which the game does not know");
    };
    check(node.unlockable, IsLessonName(node.unlockable), "lesson");
    check(node.place, IsLessonPlace(node.place), "place");
    // An empty second lesson means there is none, so its place is not checked either.
    if (!node.unlockable2.empty()) {
      check(node.unlockable2, IsLessonName(node.unlockable2), "second lesson");
      check(node.place2, IsLessonPlace(node.place2), "second place");
    }
    out.nodes.push_back(std::move(node));
  }
  return out;
}

}  // namespace ht
