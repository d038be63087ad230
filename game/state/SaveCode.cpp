/*
 * Packs the saved progress into one line of text and reads such a line back. Make gathers the
 * values from the store into a body and Seal appends the check; Check goes the other way, refusing
 * a text on its size, shape and check before it mends each value into a Progress, and Apply writes
 * that Progress to the store. The functions keep nothing between calls, and Make, Check and
 * SummaryOf leave the store as it was. Apply does no bounding of its own, so give it the progress
 * of a Check that returned ok.
 */
#include "game/state/SaveCode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "game/state/LevelProgress.h"
#include "game/state/PrefKeys.h"
#include "game/tutorial/TutorialProgress.h"

namespace ht::SaveCode {
namespace {

// "HT1-<levels>.<coins>.<powers>.<lessons>.<switches>-<check>": levels one character each
// ('X' locked, '0' open, '1'-'3' stars) with the locked tail left out, powers as two hex
// digits of bits, lessons as level numbers joined by '_', the switches as one digit
// (sound 2, music 1), and the check six hex digits of the CRC-32 of what comes before it.
constexpr std::string_view kPrefix = "HT1-";
// One character per level, unlike the two of LevelProgress::kLocked, so a character's position in
// the field is the level's index. It must be a capital, because Check raises the whole text to
// capitals first.
constexpr char kLocked = 'X';
constexpr size_t kFields = 5;
constexpr size_t kCheckDigits = 6;

// Works bit by bit without a table: `0u - (crc & 1u)` is all ones when the low bit is set and zero
// otherwise, so the constant is mixed in only for a set bit. An empty text gives 0.
uint32_t Crc32(std::string_view text) {
  uint32_t crc = 0xffffffffu;
  for (const char c : text) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The low 24 bits, padded with zeros, give exactly kCheckDigits capitals; Check compares them
// letter for letter.
std::string CheckOf(std::string_view body) {
  char out[16];
  std::snprintf(out, sizeof out, "%06X", static_cast<unsigned>(Crc32(body) & 0xffffffu));
  return out;
}

// Takes the whole text or nothing: "12a", "-5" and an empty text are refused. Nine decimal digits
// fit an int; a hex value too large for one comes back as an error from from_chars. Use `out` only
// when the result is true.
bool ParseWhole(std::string_view text, int base, int& out) {
  if (text.empty() || text.size() > 9) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && out >= 0;
}

// Makes at most `most` cuts, so there are never more than `most` + 1 parts. The parts are views
// into `text`, which must outlive them. An empty text gives one empty part, not none.
std::vector<std::string_view> Split(std::string_view text, char separator, size_t most) {
  std::vector<std::string_view> parts;
  while (parts.size() < most) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
  parts.push_back(text);  // one too many: the caller refuses it
  return parts;
}

int StarsOf(std::string_view entry) {
  return LevelProgress::IsCompleted(entry) ? entry[0] - '0' : 0;
}

// Entries "3", "1", "0", "-1" give 4 stars and 2 levels done.
Summary Summarise(const std::vector<std::string>& levels, int coins) {
  Summary s;
  for (const std::string& entry : levels) {
    s.stars += StarsOf(entry);
    s.levelsDone += LevelProgress::IsCompleted(entry) ? 1 : 0;
  }
  s.coins = coins;
  return s;
}

// A store without progress counts as a first start, and damaged progress is repaired in the
// returned copy only.
std::vector<std::string> LevelsOf(const PreferenceStore& prefs, int levelCount) {
  const std::optional<std::string> saved = prefs.FindString(std::string(PrefKeys::kAllLevels));
  return LevelProgress::RepairSaved(saved ? *saved : LevelProgress::Default(levelCount), levelCount)
      .levels;
}

// Bounded as Check bounds them, so a code made here never needs its coins repaired.
int CoinsOf(const PreferenceStore& prefs) {
  return std::clamp(prefs.GetInt(std::string(PrefKeys::kMoney)), 0, kMaxCoins);
}

}  // namespace

std::string Make(const PreferenceStore& prefs, int levelCount) {
  std::string levels;
  // Repaired entries are "-1" or a single digit, so the first character is enough for the rest.
  // Entries "3", "1", "0" and then only locked ones end up as "310"; Check fills the tail in
  // again.
  for (const std::string& entry : LevelsOf(prefs, levelCount))
    levels += entry == LevelProgress::kLocked ? kLocked : entry[0];
  while (!levels.empty() && levels.back() == kLocked) levels.pop_back();

  // Bit i stands for entry i of kUnlockedInLoadOrder, so reordering that list would change the
  // meaning of existing codes. The first and fourth powers give 1 + 8 = 9, written "09".
  int powers = 0;
  for (size_t i = 0; i < PrefKeys::kUnlockedInLoadOrder.size(); ++i)
    if (prefs.GetInt(std::string(PrefKeys::kUnlockedInLoadOrder[i])) != 0) powers |= 1 << i;
  char powersText[16];  // room for any int, though a handful of bits are set
  std::snprintf(powersText, sizeof powersText, "%02X", powers);

  std::vector<int> lessons;
  if (const std::optional<std::string> saved = prefs.FindString(std::string(PrefKeys::kTutorial))) {
    const ParsedProgress parsed = ParseProgress(*saved);
    for (const auto& [level, done] : parsed.dictionary.items())
      if (done && level >= 1 && level <= levelCount) lessons.push_back(level);
  }
  // Sorted and without repeats, the same lessons give the same text whatever order the dictionary
  // holds them in.
  std::sort(lessons.begin(), lessons.end());
  lessons.erase(std::unique(lessons.begin(), lessons.end()), lessons.end());
  std::string lessonsText;
  for (const int level : lessons) {
    if (!lessonsText.empty()) lessonsText += '_';
    lessonsText += std::to_string(level);
  }

  // A missing switch counts as on. Sound on with music off gives 2.
  const int switches = (prefs.GetInt(std::string(PrefKeys::kSoundOn), 1) != 0 ? 2 : 0) +
                       (prefs.GetInt(std::string(PrefKeys::kMusicOn), 1) != 0 ? 1 : 0);
  // With only the first level open, no coins, powers or lessons and both switches on, the body is
  // "HT1-0.0.00..3". The empty lessons field keeps its dots, since Check counts the fields.
  const std::string body = std::string(kPrefix) + levels + "." + std::to_string(CoinsOf(prefs)) +
                           "." + powersText + "." + lessonsText + "." + std::to_string(switches);
  return Seal(body);
}

// The check covers the prefix too, but not the dash in front of itself: the same stretch that
// Check cuts out as the body.
std::string Seal(std::string_view body) {
  // Checked as read back: in capitals.
  std::string upper;
  for (const char c : body) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper + "-" + CheckOf(upper);
}

// Every refusal leaves `ok` false with an error set. Once the fields have been read nothing is
// refused any more; odd values are only mended and noted in `repairs`.
Checked Check(std::string_view text, int levelCount) {
  Checked out;
  if (text.size() > kMaxTextBytes) {
    out.error = "This is not a save code (it is far too long).";
    return out;
  }
  std::string code;
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The length test must stay ahead of the dash test, whose index would wrap around on a text
  // shorter than the check.
  if (code.compare(0, kPrefix.size(), kPrefix) != 0 ||
      code.size() < kPrefix.size() + kCheckDigits + 1 ||
      code[code.size() - kCheckDigits - 1] != '-') {
    out.error = "This is not a save code.";
    return out;
  }
  const std::string body = code.substr(0, code.size() - kCheckDigits - 1);
  if (code.substr(code.size() - kCheckDigits) != CheckOf(body)) {
    out.error = "This save code is damaged: copy it again, whole.";
    return out;
  }
  // Four cuts leave whatever remains in the fifth part, so an extra field shows up as switches
  // longer than one character and is refused below.
  const std::vector<std::string_view> fields =
      Split(std::string_view(body).substr(kPrefix.size()), '.', kFields - 1);
  int coins = 0, powers = 0, switches = 0;
  // The count comes first because the tests after it index into `fields`.
  if (fields.size() != kFields || !ParseWhole(fields[1], 10, coins) || fields[2].size() != 2 ||
      !ParseWhole(fields[2], 16, powers) || fields[4].size() != 1 ||
      !ParseWhole(fields[4], 10, switches) || switches > 3) {
    out.error = "This save code cannot be read.";
    return out;
  }

  // Past its check the code is still only a text someone typed: every value is mended to
  // one the game could have written.
  std::string joined;
  // A short field is filled up with locked levels: "31" becomes "3#1#-1#-1" and so on. A character
  // such as '7' is passed on as it is, for RepairSaved to judge.
  for (size_t i = 0; i < static_cast<size_t>(levelCount); ++i) {
    const char c = i < fields[0].size() ? fields[0][i] : kLocked;
    if (i) joined += LevelProgress::kSeparator;
    joined += c == kLocked ? std::string(LevelProgress::kLocked) : std::string(1, c);
  }
  if (fields[0].size() > static_cast<size_t>(levelCount))
    out.repairs.push_back("entries past the last level were dropped");
  LevelProgress::Repair levels = LevelProgress::RepairSaved(joined, levelCount);
  for (std::string& change : levels.changes) out.repairs.push_back(std::move(change));
  out.progress.levels = std::move(levels.levels);

  if (coins > kMaxCoins)
    out.repairs.push_back("coins brought down to " + std::to_string(kMaxCoins));
  out.progress.coins = std::min(coins, kMaxCoins);
  // Two hex digits reach 255, but only the low six bits name a power. "FF" leaves 3 after the
  // shift, which is noted, and the loop below reads just the six.
  if (powers >> PrefKeys::kUnlockedInLoadOrder.size())
    out.repairs.push_back("unknown powers left out");
  for (size_t i = 0; i < out.progress.unlocked.size(); ++i)
    out.progress.unlocked[i] = (powers >> i) & 1;

  // The empty field is handled apart because Split would return one empty part, which would be
  // noted as a bad lesson.
  for (const std::string_view item :
       fields[3].empty() ? std::vector<std::string_view>{} : Split(fields[3], '_', kFields * 60)) {
    int level = 0;
    if (ParseWhole(item, 10, level) && level >= 1 && level <= levelCount)
      out.progress.lessonsDone.push_back(level);
    else
      out.repairs.push_back("a lesson that is not a level was left out");
  }
  std::vector<int>& lessons = out.progress.lessonsDone;
  std::sort(lessons.begin(), lessons.end());
  lessons.erase(std::unique(lessons.begin(), lessons.end()), lessons.end());
  if (lessons.size() > static_cast<size_t>(levelCount))
    lessons.resize(static_cast<size_t>(levelCount));

  out.progress.soundOn = (switches >> 1) & 1;
  out.progress.musicOn = switches & 1;
  out.summary = Summarise(out.progress.levels, out.progress.coins);
  out.ok = true;
  return out;
}

// Counts with the same Summarise as Check, so the player's present progress and a pasted code can
// be compared directly.
Summary SummaryOf(const PreferenceStore& prefs, int levelCount) {
  return Summarise(LevelsOf(prefs, levelCount), CoinsOf(prefs));
}

// Overwrites each key in turn and flushes once at the end, after the last value is set.
void Apply(const Progress& progress, PreferenceStore& prefs) {
  prefs.SetString(std::string(PrefKeys::kAllLevels), LevelProgress::Join(progress.levels));
  prefs.SetInt(std::string(PrefKeys::kMoney), progress.coins);
  for (size_t i = 0; i < progress.unlocked.size(); ++i)
    prefs.SetInt(std::string(PrefKeys::kUnlockedInLoadOrder[i]), progress.unlocked[i]);
  // Lessons the code does not name are added, not done, when the game reads the file.
  std::string lessons;
  for (const int level : progress.lessonsDone) {
    if (!lessons.empty()) lessons += '_';
    lessons += std::to_string(level);
    lessons += "#True";
  }
  // Lessons 3 and 7 become "3#True_7#True". With none done a valid string is still written, and
  // Tutorial::LoadXML adds the file's other levels as not done.
  prefs.SetString(std::string(PrefKeys::kTutorial), lessons.empty() ? "1#False" : lessons);
  prefs.SetInt(std::string(PrefKeys::kSoundOn), progress.soundOn);
  prefs.SetInt(std::string(PrefKeys::kMusicOn), progress.musicOn);
  prefs.Save();
}

}  // namespace ht::SaveCode
