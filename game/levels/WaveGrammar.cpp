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

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The item around the "#" at `hash`, for quoting: up to two characters before, one after.
std::string_view ItemText(std::string_view list, size_t hash) {
  const size_t begin = hash >= 2 ? hash - 2 : 0;
  return list.substr(begin, hash + 2 - begin);
}

// Reads every "#" of a spawn list; the only place that decides whether an item spawns.
std::vector<SpawnItem> ReadSpawnItems(std::string_view list, int part,
                                      std::vector<GrammarIssue>& issues) {
  std::vector<SpawnItem> items;
  for (size_t hash = list.find('#'); hash != std::string_view::npos;
       hash = list.find('#', hash + 1)) {
    const std::string text(ItemText(list, hash));
    if (hash < 2) {
      issues.push_back({part, text, "fewer than two characters before \"#\""});
      continue;
    }
    const std::string_view code = list.substr(hash - 2, 2);
    const EnemyCode* entry = FindEnemyCode(code);
    if (entry == nullptr) {
      issues.push_back({part, text, "unknown enemy code " + Quoted(code)});
      continue;
    }
    if (hash + 1 >= list.size()) {
      issues.push_back({part, text, "count is missing"});
      continue;
    }
    const char digit = list[hash + 1];
    if (digit < '0' || digit > '9') {
      issues.push_back({part, text, "count is not a digit"});
      continue;
    }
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
  const std::vector<std::string_view> pieces = SplitAt(text, kPauseSeparator);
  MiniWave miniWave;
  miniWave.items = ReadSpawnItems(pieces[0], part, issues);
  CapToColumns(miniWave.items, pieces[0], part, issues);
  if (pieces.size() >= 2) {
    const std::optional<float> pause = ParseDecimal(pieces[1]);
    if (pause && *pause >= 0) {
      miniWave.pause = *pause;
    } else {
      issues.push_back({part, std::string(kPauseSeparator) + std::string(pieces[1]),
                        "pause is not a number of seconds"});
    }
  }
  return miniWave;
}

void ReadCell(std::string_view item, const std::vector<std::string_view>& fields, ObstacleKind kind,
              int maxRow, ParsedObstacles& result, int part) {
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
  for (const ObstacleItem& earlier : result.items) {
    if (earlier.kind == ObstacleKind::Portal) {
      result.issues.push_back({part, std::string(item), "a level has only one portal"});
      return;
    }
  }
  ObstacleItem portal;
  portal.kind = ObstacleKind::Portal;
  portal.part = part;
  const std::optional<float> delay =
      fields.size() >= 2 ? ParseDecimal(fields[1]) : std::optional<float>();
  if (delay && *delay >= 0) {
    portal.portalDelay = *delay;
  } else {
    // The portal still stands; only its return delay falls back to the default.
    portal.portalDelay = kDefaultPortalDelay;
    result.issues.push_back({part, std::string(item), "portal delay is not a number of seconds"});
  }
  result.items.push_back(portal);
}

}  // namespace

std::string Describe(const GrammarIssue& issue, std::string_view partName) {
  return std::string(partName) + " " + std::to_string(issue.part + 1) + ": " + issue.problem +
         " in " + Quoted(issue.text);
}

int MiniWave::EnemyCount() const {
  return Total(items);
}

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

int ParsedWave::CountEnemiesFrom(size_t startIndex) const {
  int total = 0;
  for (size_t i = startIndex; i < miniWaves.size(); ++i) total += miniWaves[i].EnemyCount();
  return total;
}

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
  const std::vector<std::string_view> parts = SplitAt(wave, kMiniWaveSeparator);
  for (size_t i = 0; i < parts.size(); ++i)
    result.miniWaves.push_back(ParseMiniWave(parts[i], static_cast<int>(i), result.issues));
  return result;
}

ParsedObstacles ParseObstacles(std::string_view obstacles) {
  ParsedObstacles result;
  if (obstacles.empty()) return result;
  const std::vector<std::string_view> items = SplitAt(obstacles, kItemSeparator);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string_view item = items[i];
    const int part = static_cast<int>(i);
    if (item.empty()) continue;  // a stray "__" places nothing and harms nothing
    const std::vector<std::string_view> fields = SplitAt(item, "#");
    if (fields[0] == "OS") {
      ReadCell(item, fields, ObstacleKind::Spikes, kSpikesRows, result, part);
    } else if (fields[0] == "BO") {
      ReadCell(item, fields, ObstacleKind::SpeedBoost, kBoostRows, result, part);
    } else if (fields[0] == "PO") {
      ReadPortal(item, fields, result, part);
    } else {
      result.issues.push_back(
          {part, std::string(item), "unknown field object code " + Quoted(fields[0])});
    }
  }
  return result;
}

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

std::optional<float> ParseDecimal(std::string_view text) {
  float value = 0;
  if (!ParseNumber(text, value)) return std::nullopt;
  return value;
}

std::optional<int> ParseInteger(std::string_view text) {
  int value = 0;
  if (!ParseNumber(text, value)) return std::nullopt;
  return value;
}

}  // namespace ht
