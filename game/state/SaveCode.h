#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/PreferenceStore.h"

namespace ht {

// The player's progress as a short text to carry to another device or browser: levels and
// stars, coins, powers bought, lessons done, the sound switches. A pasted code is checked
// like a damaged save: bounded, repaired, never trusted; nothing is written until Apply,
// which the game calls only once the player has agreed to replace their progress.
namespace SaveCode {

// Longest text looked at; a real code is well under a hundred characters.
inline constexpr size_t kMaxTextBytes = 1024;
// Most coins a code may carry (far above what the whole game pays).
inline constexpr int kMaxCoins = 10'000'000;

struct Progress {
  std::vector<std::string> levels;  // one entry per level, as LevelProgress writes them
  int coins = 0;
  std::array<int, 6> unlocked{};  // PrefKeys::kUnlockedInLoadOrder, 0 or 1
  std::vector<int> lessonsDone;   // total level indices, ascending
  int soundOn = 1;
  int musicOn = 1;
};

struct Summary {
  int stars = 0;
  int levelsDone = 0;
  int coins = 0;
};

// The code of what `prefs` holds now.
std::string Make(const PreferenceStore& prefs, int levelCount);

struct Checked {
  bool ok = false;
  std::string error;                 // why a code is refused (ok false)
  Progress progress;                 // repaired (ok true)
  std::vector<std::string> repairs;  // what was mended, for the log
  Summary summary;
};
// `body` (everything before the check) with its check appended.
std::string Seal(std::string_view body);
// Reads a pasted code: spaces and line breaks anywhere are ignored, letters' case too.
Checked Check(std::string_view text, int levelCount);

Summary SummaryOf(const PreferenceStore& prefs, int levelCount);

// Writes the progress over what `prefs` holds and saves it. The running game reads its
// state at start, so the caller starts it again afterwards.
void Apply(const Progress& progress, PreferenceStore& prefs);

}  // namespace SaveCode
}  // namespace ht
