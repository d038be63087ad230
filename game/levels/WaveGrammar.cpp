/*
 * Parses a level's wave and obstacle strings into structures, collecting faults as GrammarIssue
 * records instead of failing. ParseWave splits at "__" into mini-waves, and each of those at "--"
 * into a spawn list and a pause. ParseObstacles splits at "__" into items and at "#" into fields.
 * A fault drops or cuts the piece it concerns and the rest is still read. Describe and QuoteText
 * turn issues into readable lines, and the counting and pool-order methods work on the parsed
 * result.
 */
#include "game/levels/WaveGrammar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Numbers.h"

namespace ht {
namespace {

constexpr std::string_view kMiniWaveSeparator = "__";
constexpr std::string_view kPauseSeparator = "--";
constexpr std::string_view kItemSeparator = "__";
constexpr std::string_view kProtectorCode = "PR";
constexpr float kDefaultPortalDelay = 1.0f;

bool IsProtector(const SpawnItem& item) {
  return item.code == kProtectorCode;
}

std::string Seconds(float seconds) {
  return FormatNumber(seconds, 6) + " s";
}

// The wait as written, or the issue that refuses it; a wait that is too long is cut.
std::optional<float> ReadWait(std::string_view text, float& out) {
  // On refusal `out` is not written, so the caller's default stands. The return value is the wait
  // before cutting, which lets the caller see that it was too long and report the original figure.
  const std::optional<float> wait = ParseDecimal(text);
  if (!wait || *wait < 0) return std::nullopt;
  out = std::min(*wait, kMaxWaitSeconds);
  return wait;
}

// The item around the "#" at `hash`, for quoting: up to two characters before, one after.
std::string_view ItemText(std::string_view list, size_t hash) {
  // For "AB#3" the "#" is at 2, so this takes 4 characters from 0. With fewer than two characters
  // before it, the quote starts at 0; at the end of the list substr simply stops short.
  const size_t begin = hash >= 2 ? hash - 2 : 0;
  return list.substr(begin, hash + 2 - begin);
}

// Reads every "#" of a spawn list; the only place that decides whether an item spawns.
std::vector<SpawnItem> ReadSpawnItems(std::string_view list, int part,
                                      std::vector<GrammarIssue>& issues) {
  std::vector<SpawnItem> items;
  // Items are found by their "#" alone, so whatever stands between them is not reported. A refused
  // item is skipped and the search goes on behind its "#".
  for (size_t hash = list.find('#'); hash != std::string_view::npos;
       hash = list.find('#', hash + 1)) {
    const std::string text(ItemText(list, hash));
    // Must come before the code is cut out, because hash - 2 would wrap around for an unsigned
    // index.
    if (hash < 2) {
      issues.push_back({part, text, "fewer than two characters before \"#\""});
      continue;
    }
    const std::string_view code = list.substr(hash - 2, 2);
    const EnemyCode* entry = FindEnemyCode(code);
    if (entry == nullptr) {
      issues.push_back({part, text, "unknown enemy code " + QuoteText(code)});
      continue;
    }
    // Guards the read of the next character when "#" ends the list.
    if (hash + 1 >= list.size()) {
      issues.push_back({part, text, "count is missing"});
      continue;
    }
    // One digit is the whole count, so it ranges from 0 to 9. A count of 0 is accepted and yields
    // an item that spawns nothing.
    const char digit = list[hash + 1];
    if (digit < '0' || digit > '9') {
      issues.push_back({part, text, "count is not a digit"});
      continue;
    }
    // The code comes from the table entry, not from the level text.
    items.push_back({entry->code, entry->type, digit - '0'});
  }
  return items;
}

int Total(const std::vector<SpawnItem>& items) {
  int total = 0;
  for (const SpawnItem& item : items) total += item.count;
  return total;
}

// Cuts the mini-wave to six zombies, keeping the ones that would be pooled first.
void CapToColumns(std::vector<SpawnItem>& items, std::string_view list, int part,
                  std::vector<GrammarIssue>& issues) {
  const int total = Total(items);
  if (total <= kMaxEnemiesPerMiniWave) return;
  int left = kMaxEnemiesPerMiniWave;
  // Other zombies take the six places first and protectors get what is left, the same order as
  // PoolOrder. With 4 protectors and 5 others, the others keep 5 and the protectors are cut to 1.
  // Items cut to 0 stay in the list.
  for (bool protectors : {false, true}) {
    for (SpawnItem& item : items) {
      if (IsProtector(item) != protectors) continue;
      item.count = std::min(item.count, left);
      left -= item.count;
    }
  }
  issues.push_back({part, std::string(list),
                    std::to_string(total) + " zombies in one mini-wave, only the first " +
                        std::to_string(kMaxEnemiesPerMiniWave) + " spawn"});
}

MiniWave ParseMiniWave(std::string_view text, int part, std::vector<GrammarIssue>& issues) {
  // SplitAt returns at least one piece, so pieces[0] exists even for empty text. Pieces after a
  // second "--" are not read.
  const std::vector<std::string_view> pieces = SplitAt(text, kPauseSeparator);
  MiniWave miniWave;
  miniWave.items = ReadSpawnItems(pieces[0], part, issues);
  CapToColumns(miniWave.items, pieces[0], part, issues);
  if (pieces.size() >= 2) {
    // The separator is put back so that the message quotes the pause as it appears in the level.
    std::string written(kPauseSeparator);
    written += pieces[1];
    const std::optional<float> pause = ReadWait(pieces[1], miniWave.pause);
    if (!pause) {
      issues.push_back({part, std::move(written), "pause is not a number of seconds"});
    } else if (*pause > kMaxWaitSeconds) {
      issues.push_back({part, std::move(written),
                        "pause of " + Seconds(*pause) + " is longer than " +
                            Seconds(kMaxWaitSeconds) + "; cut to " + Seconds(kMaxWaitSeconds)});
    }
  }
  return miniWave;
}

void ReadCell(std::string_view item, const std::vector<std::string_view>& fields, ObstacleKind kind,
              int maxRow, ParsedObstacles& result, int part) {
  // Field 0 is the code, 1 the column and 2 the row; further fields are ignored.
  if (fields.size() < 3) {
    result.issues.push_back({part, std::string(item), "needs a column and a row"});
    return;
  }
  const std::optional<int> column = ParseInteger(fields[1]);
  const std::optional<int> row = ParseInteger(fields[2]);
  if (!column || !row) {
    result.issues.push_back({part, std::string(item), "column or row is not a whole number"});
    return;
  }
  // Cells are numbered from 1, and the number of rows depends on the kind of object. Two items on
  // one cell both pass here, since occupancy is settled later, when the obstacles are laid out on
  // the grid.
  if (*column < 1 || *column > kFieldColumns || *row < 1 || *row > maxRow) {
    result.issues.push_back({part, std::string(item),
                             "cell outside columns 1-" + std::to_string(kFieldColumns) +
                                 ", rows 1-" + std::to_string(maxRow)});
    return;
  }
  ObstacleItem placed;
  placed.kind = kind;
  placed.column = *column;
  placed.row = *row;
  placed.part = part;
  result.items.push_back(placed);
}

void ReadPortal(std::string_view item, const std::vector<std::string_view>& fields,
                ParsedObstacles& result, int part) {
  // The first portal wins; a later one is reported and not added, so the result holds at most one.
  for (const ObstacleItem& earlier : result.items) {
    if (earlier.kind == ObstacleKind::Portal) {
      result.issues.push_back({part, std::string(item), "a level has only one portal"});
      return;
    }
  }
  ObstacleItem portal;
  portal.kind = ObstacleKind::Portal;
  portal.part = part;
  // The portal still stands whatever its delay says; only the delay falls back or is cut.
  portal.portalDelay = kDefaultPortalDelay;
  // A missing delay field gives the same empty result as an unreadable one, and both keep the
  // default set above.
  const std::optional<float> delay =
      fields.size() >= 2 ? ReadWait(fields[1], portal.portalDelay) : std::optional<float>();
  if (!delay) {
    result.issues.push_back({part, std::string(item), "portal delay is not a number of seconds"});
  } else if (*delay > kMaxWaitSeconds) {
    result.issues.push_back({part, std::string(item),
                             "portal delay of " + Seconds(*delay) + " is longer than " +
                                 Seconds(kMaxWaitSeconds) + "; cut to " +
                                 Seconds(kMaxWaitSeconds)});
  }
  result.items.push_back(portal);
}

}  // namespace

// Parts are stored from 0 and shown from 1. For the first item "OS#3" with part name "item" the
// line reads: item 1: needs a column and a row in "OS#3".
std::string Describe(const GrammarIssue& issue, std::string_view partName) {
  std::string line(partName);
  line += ' ';
  line += std::to_string(issue.part + 1);
  line += ": ";
  line += issue.problem;
  line += " in ";
  line += QuoteText(issue.text);
  return line;
}

// Returns up to `limit` lines plus one closing line when issues are left over: 5 issues with a
// limit of 3 give three lines and "2 more".
std::vector<std::string> DescribeAll(const std::vector<GrammarIssue>& issues,
                                     std::string_view partName, size_t limit) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < issues.size() && i < limit; ++i)
    lines.push_back(Describe(issues[i], partName));
  if (issues.size() > limit)
    lines.push_back("\u2026 and " + std::to_string(issues.size() - limit) + " more");
  return lines;
}

std::string QuoteText(std::string_view text) {
  std::string quoted;
  // The extra 32 bytes leave space for the quotes and the size note; they only spare
  // reallocations.
  quoted.reserve(std::min(text.size(), kQuotedTextLength) + 32);
  quoted += '"';
  if (text.size() <= kQuotedTextLength) {
    quoted += text;
    quoted += '"';
    return quoted;
  }
  // Cut between characters, not inside one written in several bytes.
  size_t cut = kQuotedTextLength;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  quoted += text.substr(0, cut);
  quoted += "\u2026\" (";
  quoted += std::to_string(text.size());
  quoted += " characters)";
  return quoted;
}

// For a parsed mini-wave this is at most six, since the cap has already been applied.
int MiniWave::EnemyCount() const {
  return Total(items);
}

// Each code appears once per zombie, with protectors after all others. PR with count 1 followed by
// AB with count 2 gives AB, AB, PR.
std::vector<std::string_view> MiniWave::PoolOrder() const {
  std::vector<std::string_view> codes;
  for (bool protectors : {false, true}) {
    for (const SpawnItem& item : items) {
      if (IsProtector(item) != protectors) continue;
      codes.insert(codes.end(), static_cast<size_t>(item.count), item.code);
    }
  }
  return codes;
}

// Counts the mini-waves from `startIndex` to the end; an index past the last one gives 0.
// LevelChecker passes 0 to find waves that spawn nobody.
int ParsedWave::CountEnemiesFrom(size_t startIndex) const {
  int total = 0;
  for (size_t i = startIndex; i < miniWaves.size(); ++i) total += miniWaves[i].EnemyCount();
  return total;
}

// Protectors come last only within their own mini-wave; the mini-waves themselves keep their
// written order.
std::vector<std::string_view> ParsedWave::PoolOrder() const {
  std::vector<std::string_view> codes;
  for (const MiniWave& miniWave : miniWaves) {
    const std::vector<std::string_view> part = miniWave.PoolOrder();
    codes.insert(codes.end(), part.begin(), part.end());
  }
  return codes;
}

ParsedWave ParseWave(std::string_view wave) {
  ParsedWave result;
  // An empty wave still gives one empty part, hence one mini-wave without items and without an
  // issue. That is why LevelChecker counts the enemies separately.
  const std::vector<std::string_view> parts = SplitAt(wave, kMiniWaveSeparator);
  const size_t kept = std::min(parts.size(), static_cast<size_t>(kMaxMiniWavesPerWave));
  for (size_t i = 0; i < kept; ++i)
    result.miniWaves.push_back(ParseMiniWave(parts[i], static_cast<int>(i), result.issues));
  if (parts.size() > kept) {
    // The parts are views into `wave`, so subtracting the pointers gives the offset of the first
    // dropped mini-wave, and everything from there on is quoted in a single issue.
    const size_t restAt = static_cast<size_t>(parts[kept].data() - wave.data());
    result.issues.push_back({kMaxMiniWavesPerWave, std::string(wave.substr(restAt)),
                             "the wave has " + std::to_string(parts.size()) +
                                 " mini-waves, only the first " +
                                 std::to_string(kMaxMiniWavesPerWave) + " spawn"});
  }
  return result;
}

ParsedObstacles ParseObstacles(std::string_view obstacles) {
  ParsedObstacles result;
  if (obstacles.empty()) return result;
  const std::vector<std::string_view> items = SplitAt(obstacles, kItemSeparator);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string_view item = items[i];
    // Empty pieces count towards the numbering: in "__BO#1#1" the boost has part 1 and is reported
    // as item 2.
    const int part = static_cast<int>(i);
    if (item.empty()) continue;  // a stray "__" places nothing and harms nothing
    const std::vector<std::string_view> fields = SplitAt(item, "#");
    // The code must match exactly, so a space or a lower-case letter makes it unknown.
    if (fields[0] == "OS") {
      ReadCell(item, fields, ObstacleKind::Spikes, kSpikesRows, result, part);
    } else if (fields[0] == "BO") {
      ReadCell(item, fields, ObstacleKind::SpeedBoost, kBoostRows, result, part);
    } else if (fields[0] == "PO") {
      ReadPortal(item, fields, result, part);
    } else {
      result.issues.push_back(
          {part, std::string(item), "unknown field object code " + QuoteText(fields[0])});
    }
  }
  return result;
}

// Keeps empty pieces, so n separators give n + 1 pieces: "a____b" split at "__" gives "a", "" and
// "b". The pieces are views, so the text must outlive them. The separator must not be empty, or
// `begin` would never advance.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  size_t begin = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, begin)) {
    pieces.push_back(text.substr(begin, at - begin));
    begin = at + separator.size();
  }
  pieces.push_back(text.substr(begin));
  return pieces;
}

// Makes failure an empty optional, so a written 0 stays distinct from text that is not a number.
// Negative values pass; ReadWait refuses them.
std::optional<float> ParseDecimal(std::string_view text) {
  float value = 0;
  if (!ParseNumber(text, value)) return std::nullopt;
  return value;
}

// Shared with LevelFile, which reads level ids through it. Range checks are left to the callers.
std::optional<int> ParseInteger(std::string_view text) {
  int value = 0;
  if (!ParseNumber(text, value)) return std::nullopt;
  return value;
}

}  // namespace ht
