/*
 * Turns the saved progress string into exactly one valid entry per level and back into text.
 * RepairSaved is the main path: it takes pieces one by one from Entries, keeps or rewrites each,
 * pads a short list, and makes sure level 1 can be played. Each fix is worded as a phrase for the
 * log, and nothing is stored or logged here. Repairs run from left to right, because whether a bad
 * entry opens depends on the entry already settled before it.
 */
#include "game/state/LevelProgress.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/core/Numbers.h"
#include "engine/core/Utf8.h"

namespace ht::LevelProgress {
namespace {

constexpr std::array<std::string_view, 5> kValidEntries{"-1", "0", "1", "2", "3"};
constexpr int kMinEntry = -1;
constexpr int kMaxEntry = 3;
// A damaged string can hold thousands of bad entries; the log names the first few.
constexpr size_t kMaxNamedFixes = 5;

bool IsCanonical(std::string_view entry) {
  for (std::string_view valid : kValidEntries)
    if (entry == valid) return true;
  return false;
}

// "02", "+3" or " 3\r" still say how many stars were earned.
bool ParseEntry(std::string_view text, int& value) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  text = first == std::string_view::npos
             ? std::string_view()
             : text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return ParseNumber(text, value) && value >= kMinEntry && value <= kMaxEntry;
}

// Hands out the entries one by one, so a string of millions of separators costs no more
// than the entries that are kept; the rest are only counted.
class Entries {
 public:
  explicit Entries(std::string_view text) : text_(text) {}
  // An empty text still gives one empty entry, and two separators in a row give an empty entry
  // between them, so positions keep matching level numbers. The last piece has no separator after
  // it and sets done_, which ends the next call.
  bool Next(std::string_view& entry) {
    if (done_) return false;
    const size_t at = text_.find(kSeparator, begin_);
    entry =
        text_.substr(begin_, at == std::string_view::npos ? std::string_view::npos : at - begin_);
    if (at == std::string_view::npos)
      done_ = true;
    else
      begin_ = at + 1;
    ++taken_;
    return true;
  }
  // Entries taken so far plus those still left.
  size_t Total() const {
    // With "0#-1#2" and one entry taken, begin_ is 2 and one separator is left, so the total is 1
    // + 1 + 1 = 3.
    if (done_) return taken_;
    return taken_ + 1 +
           static_cast<size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(begin_),
                                          text_.end(), kSeparator));
  }

 private:
  std::string_view text_;
  size_t begin_ = 0;
  size_t taken_ = 0;
  bool done_ = false;
};

// Expects the list as repaired so far, not the raw text: a bad entry after "3" becomes "0", and
// one after "0" or "-1" becomes "-1".
std::string OpenOrLocked(const std::vector<std::string>& before) {
  return std::string(before.empty() || IsCompleted(before.back()) ? kOpen : kLocked);
}

}  // namespace

std::string Default(int levelCount) {
  std::string text(kOpen);
  for (int i = 1; i < levelCount; ++i) (text += kSeparator) += kLocked;
  return text;
}

std::string Join(const std::vector<std::string>& levels) {
  std::string text;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) text += kSeparator;
    text += levels[i];
  }
  return text;
}

bool IsCompleted(std::string_view entry) {
  return entry == "1" || entry == "2" || entry == "3";
}

Repair RepairSaved(std::string_view saved, int levelCount) {
  Repair result;
  const size_t wanted = levelCount > 0 ? static_cast<size_t>(levelCount) : 0;
  Entries entries(saved);
  std::vector<std::string> badEntries;
  size_t badCount = 0;

  std::string_view piece;
  for (size_t i = 0; i < wanted && entries.Next(piece); ++i) {
    int value = 0;
    if (IsCanonical(piece)) {
      result.levels.emplace_back(piece);
    } else if (ParseEntry(piece, value)) {
      result.levels.push_back(std::to_string(value));
    } else {
      const std::string fixed = OpenOrLocked(result.levels);
      // All bad entries are counted, but the phrase text is built for the first five alone, so a
      // badly damaged string stays cheap to report.
      if (++badCount <= kMaxNamedFixes)
        badEntries.push_back("level " + std::to_string(i + 1) + " " + QuotedText(piece) + " -> \"" +
                             fixed + "\"");
      result.levels.push_back(fixed);
    }
  }

  if (const size_t total = entries.Total(); total > wanted)
    result.changes.push_back(std::to_string(total) + " entries, kept the first " +
                             std::to_string(wanted));
  if (badCount > 0) {
    std::string phrase =
        std::to_string(badCount) + " unreadable entr" + (badCount == 1 ? "y" : "ies") + " (";
    for (size_t i = 0; i < badEntries.size(); ++i) phrase += (i ? ", " : "") + badEntries[i];
    if (badCount > badEntries.size()) phrase += ", ...";
    result.changes.push_back(phrase + ")");
  }
  if (result.levels.size() < wanted) {
    // The old size is also the index of the first padded entry. That one alone can open, as each
    // later one follows "0" or "-1". For "3#2" and four levels the result is "3#2#0#-1", and the
    // phrase names level 3.
    const size_t had = result.levels.size();
    while (result.levels.size() < wanted) result.levels.push_back(OpenOrLocked(result.levels));
    std::string phrase = std::to_string(had) + " entries, padded to " + std::to_string(wanted) +
                         " with locked levels";
    if (result.levels[had] == kOpen)
      phrase += " (level " + std::to_string(had + 1) + " opens after a completed level)";
    result.changes.push_back(phrase);
  }
  // Without a playable first level the player could never play again.
  if (!result.levels.empty() && result.levels.front() == kLocked) {
    // This comes after padding, so the entries behind it are not decided again: "-1#-1" becomes
    // "0#-1".
    result.levels.front() = std::string(kOpen);
    result.changes.push_back("level 1 was locked, opened it");
  }
  // Normalised spellings ("02") are not worth a log line but are saved in canonical form.
  if (result.changes.empty() && Join(result.levels) != saved)
    result.changes.push_back("entries rewritten in plain form");
  return result;
}

}  // namespace ht::LevelProgress
