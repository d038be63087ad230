#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ht {

// How long a sound file plays, read from its headers without decoding it, so a run without
// a sound device still knows when a one-shot ends. Nothing when the file is unreadable or
// not a format we know (PCM WAV, Ogg Vorbis, Ogg Opus).
std::optional<double> ReadClipSeconds(const std::string& path);

// The same from bytes already in memory. An Ogg stream's length is the last page's
// position, so it takes the file's first bytes and its last bytes (they may overlap).
std::optional<double> WavSeconds(std::string_view file);
std::optional<double> OggSeconds(std::string_view head, std::string_view tail);

}  // namespace ht
