#pragma once

#include <array>
#include <string_view>

namespace ht {

// Every key the game keeps in the preference store. Keys are case-sensitive and already
// written on players' devices, so they never change.
namespace PrefKeys {

inline constexpr std::string_view kAllLevels = "AllLevels";  // string: progress, 60 entries
inline constexpr std::string_view kMoney = "Kinta";          // int: coins
inline constexpr std::string_view kUnlockedMightyFinger = "Unlocked_MightyFinger";
inline constexpr std::string_view kUnlockedFireTouch = "Unlocked_FireTouch";
inline constexpr std::string_view kUnlockedExtraLives = "Unlocked_ExtraLives";
inline constexpr std::string_view kUnlockedBomb = "Unlocked_Bomb";
inline constexpr std::string_view kUnlockedLaser = "Unlocked_Laser";
inline constexpr std::string_view kUnlockedSlowTime = "Unlocked_SlowTime";
inline constexpr std::string_view kTutorial = "Tutorial";                  // string: lessons done
inline constexpr std::string_view kSoundOn = "SoundOn";                    // int 0/1, default 1
inline constexpr std::string_view kMusicOn = "MusicOn";                    // int 0/1, default 1
inline constexpr std::string_view kAppStartedNumber = "appStartedNumber";  // int
inline constexpr std::string_view kAlreadyRated = "alreadyRated";          // int, absent = 0
// Followed by the name of the timer's scene object: seconds left on the timed reward.
inline constexpr std::string_view kTimerPrefix = "Timer";
inline constexpr std::string_view kSavedDate = "SavedDate";  // string: local date-time

// The unlock flags in the order the game state loads (and first writes) them.
inline constexpr std::array<std::string_view, 6> kUnlockedInLoadOrder{
    kUnlockedMightyFinger, kUnlockedFireTouch, kUnlockedExtraLives,
    kUnlockedBomb,         kUnlockedLaser,     kUnlockedSlowTime,
};

}  // namespace PrefKeys
}  // namespace ht
