#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/tutorial/TutorialNode.h"

namespace ht {

// Which tutorial levels are done, keyed by total level index, in insertion order (the order
// the saved string is written in).
class TutorialDictionary {
 public:
  // Adds `level` at the end when it is new; an existing entry keeps its place.
  void Set(int level, bool done);
  bool Contains(int level) const;
  // False for a level it does not hold.
  bool Get(int level) const;
  const std::vector<std::pair<int, bool>>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

 private:
  std::vector<std::pair<int, bool>> items_;
};

// The saved progress string: "1#True_3#False_4#False".
struct ParsedProgress {
  TutorialDictionary dictionary;
  std::vector<std::string> issues;  // what was wrong, for the log; empty when sound
};

// Longest saved string and most items read; real strings hold one item per lesson level.
inline constexpr size_t kMaxProgressBytes = 64 * 1024;
inline constexpr size_t kMaxProgressItems = 1024;

// Reads a saved string. Only "True" (exactly) marks a level done. Damaged items (no "#",
// an id that is not a whole number) are reported and skipped: they say nothing about any
// level. A repeated id keeps its first place and counts as done when any copy says so, so
// no done lesson is lost.
ParsedProgress ParseProgress(std::string_view saved);
// The dictionary written back in its order.
std::string ProgressString(const TutorialDictionary& dictionary);

// The tutorial file: one entry per lesson level.
struct ParsedTutorialFile {
  std::vector<TutorialNode> nodes;  // file order; `completed` false
  std::vector<std::string> issues;
  bool readable = false;  // the text was a document with a root element
};

// Most entries read; the game has 60 levels.
inline constexpr size_t kMaxTutorialEntries = 256;

// `where` names the file in messages. Entries with an id that is not a whole number are
// left out; missing child elements read as empty; unknown lesson names and places are
// reported (the driver ends such a lesson at once).
ParsedTutorialFile ParseTutorialFile(std::string_view xml, const std::string& where);

// The 19 lessons and the 4 lesson places.
bool IsLessonName(std::string_view name);
bool IsLessonPlace(std::string_view place);

}  // namespace ht
