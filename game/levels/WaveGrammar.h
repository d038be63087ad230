#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/levels/EnemyCodes.h"

namespace ht {

// The field has six spawn columns and each zombie of a mini-wave takes its own.
inline constexpr int kMaxEnemiesPerMiniWave = 6;
// Far more than a wave is ever designed with; it bounds the pool a level file can ask for.
inline constexpr int kMaxMiniWavesPerWave = 100;
// The longest wait a wave or portal may ask for: a minute of empty field is already longer
// than any designed pause, and a longer one would hold the level for good.
inline constexpr float kMaxWaitSeconds = 60.0f;
// How much of a string a message quotes: enough to find it in the file.
inline constexpr size_t kQuotedTextLength = 60;

// One malformed piece of a wave or obstacle string. The parsers never log: the caller
// knows which level and wave the string belongs to and logs `Describe(issue)` with that.
struct GrammarIssue {
  int part = 0;         // 0-based index of the mini-wave or obstacle item ("__" separated)
  std::string text;     // the text at fault, as written
  std::string problem;  // what is wrong with it, in plain words
};

// "mini-wave 2: <problem> in "<text>"" (1-based, for people reading logs).
std::string Describe(const GrammarIssue& issue, std::string_view partName = "mini-wave");
// At most `limit` lines of Describe, then "… and N more" for the rest.
std::vector<std::string> DescribeAll(const std::vector<GrammarIssue>& issues,
                                     std::string_view partName, size_t limit);
// "text" in quotes, cut after kQuotedTextLength characters: "OS#1#1__OS#1#1…" (9000 characters)".
std::string QuoteText(std::string_view text);

// "WA#3" names three regular walkers. Only usable items are ever stored, so every count
// below is a count of zombies that really spawn.
struct SpawnItem {
  std::string_view code;  // points into kEnemyCodes
  EnemyType type = EnemyType::Regular;
  int count = 0;  // 0..9, lowered when the mini-wave had to be cut to six
};

struct MiniWave {
  std::vector<SpawnItem> items;  // in string order
  float pause = 0;               // seconds to wait after spawning, 0 without "--"

  int EnemyCount() const;
  // Protectors come last so the others exist when the protector casts its shield.
  std::vector<std::string_view> PoolOrder() const;
};

struct ParsedWave {
  std::vector<MiniWave> miniWaves;
  std::vector<GrammarIssue> issues;

  // Zombies of mini-waves `startIndex`.. (a lesson resumes a held wave part-way).
  int CountEnemiesFrom(size_t startIndex = 0) const;
  // Pool codes of the whole wave, mini-wave by mini-wave, one per zombie in spawn order.
  std::vector<std::string_view> PoolOrder() const;
};

// Parses "WA#3--2.5__RU#1ZZ#2--4__AR#1PR#1". Malformed items are reported and left out;
// a mini-wave over six zombies keeps the first six in pool order, a pause over
// kMaxWaitSeconds is reported and cut to it, and mini-waves past kMaxMiniWavesPerWave are
// reported and left out.
ParsedWave ParseWave(std::string_view wave);

enum class ObstacleKind { Spikes, SpeedBoost, Portal };

struct ObstacleItem {
  ObstacleKind kind = ObstacleKind::Spikes;
  int column = 0;            // 1..6 from the left (spikes and boosts)
  int row = 0;               // counted from the top: spikes 1..7, boosts 1..5
  float portalDelay = 1.0f;  // seconds before the portal returns to its start row
  int part = 0;              // index of the item in the string
};

// The field's columns, and the rows spikes and boosts may use.
inline constexpr int kFieldColumns = 6;
inline constexpr int kSpikesRows = 7;
inline constexpr int kBoostRows = 5;

struct ParsedObstacles {
  std::vector<ObstacleItem> items;  // usable items in string order
  std::vector<GrammarIssue> issues;
};

// Parses "OS#3#2__BO#5#1__PO#3". Items with another code, an out-of-range cell or a
// malformed number are reported and left out, as is any portal after the first; a portal
// delay over kMaxWaitSeconds is reported and cut to it.
ParsedObstacles ParseObstacles(std::string_view obstacles);

// Splits at every `separator`, left to right, keeping empty pieces ("a____b" gives three).
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator);

// A decimal number with a decimal point whatever the C or C++ locale says; the whole text
// must be the number.
std::optional<float> ParseDecimal(std::string_view text);
std::optional<int> ParseInteger(std::string_view text);

}  // namespace ht
