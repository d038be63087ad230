/*
 * Works out how long a sound file plays from its container headers alone. ReadClipSeconds opens
 * the file, picks the format by its first four bytes, then either walks the WAV chunks on disk or
 * hands the first and last stretch of an Ogg file to OggSeconds. WavSeconds does the same chunk
 * walk over bytes in memory, and both WAV paths finish in PcmSeconds. The two walks follow the
 * same rules, so a change to one belongs in the other.
 */
#include "engine/audio/ClipLength.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace ht {
namespace {

// The identification header sits on the first page; the last page (a few kB at most) has
// the final granule position. 64 kB covers both with room for large comment pages.
constexpr size_t kOggScanBytes = 64 * 1024;
// The fixed part of an Ogg page header. Its last byte, at offset 26, counts the entries of the
// segment table that follows.
constexpr size_t kOggPageHeader = 27;
// Opus counts granule positions at 48 kHz whatever the rate of the source recording.
constexpr uint32_t kOpusGranuleRate = 48000;

uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // Reading byte by byte needs no alignment and ignores the host's byte order. The top byte is
  // widened first because shifting a promoted int by 24 could reach its sign bit. Callers must
  // have checked that four bytes are there.
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t Le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
uint64_t Le64(const char* p) {
  return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

// Streamed writers leave the data size at its maximum; the bytes present are what plays.
std::optional<double> PcmSeconds(uint64_t declared, uint64_t present, uint32_t blockAlign,
                                 uint32_t sampleRate) {
  if (blockAlign == 0 || sampleRate == 0) return std::nullopt;
  // A declared size of 0xFFFFFFFF with 176400 bytes present, 4 bytes per frame and 44100 Hz gives
  // 44100 frames, so 1.0 s. The integer division drops a trailing partial frame.
  const uint64_t bytes = declared < present ? declared : present;
  return static_cast<double>(bytes / blockAlign) / sampleRate;
}

bool IsPageAt(std::string_view s, size_t at) {
  // The length test must come first: it keeps compare from throwing on an offset past the end and
  // s[at + 4] within the view. Byte 4 is the page version, 0.
  return at + kOggPageHeader <= s.size() && s.compare(at, 4, "OggS") == 0 && s[at + 4] == 0;
}

}  // namespace

std::optional<double> WavSeconds(std::string_view file) {
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  uint32_t blockAlign = 0, sampleRate = 0;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::string_view id = file.substr(at, 4);
    const uint32_t size = Le32(file.data() + at + 4);
    const size_t body = at + 8;
    // A data chunk met before any usable fmt chunk leaves both values at zero, which PcmSeconds
    // turns into nullopt.
    if (id == "fmt " && size >= 16 && body + 16 <= file.size()) {
      sampleRate = Le32(file.data() + body + 4);
      blockAlign = Le16(file.data() + body + 12);
    } else if (id == "data") {
      return PcmSeconds(size, file.size() - body, blockAlign, sampleRate);
    }
    // RIFF pads odd chunks to an even length: a body at 20 with size 5 puts the next header at 26.
    at = body + static_cast<size_t>(size) + (size & 1);
  }
  return std::nullopt;
}

std::optional<double> OggSeconds(std::string_view head, std::string_view tail) {
  if (!IsPageAt(head, 0)) return std::nullopt;
  // The serial number ties pages to one logical stream, so pages of other streams in the tail can
  // be skipped.
  const uint32_t serial = Le32(head.data() + 14);
  const size_t segments = static_cast<unsigned char>(head[26]);
  // The segment table takes one byte per segment, so with one segment the first packet starts at
  // 28.
  const size_t packet = kOggPageHeader + segments;
  uint32_t rate = 0;
  uint64_t preSkip = 0;
  if (packet + 16 <= head.size() && head[packet] == 1 &&
      head.compare(packet + 1, 6, "vorbis") == 0) {
    rate = Le32(head.data() + packet + 12);
  } else if (packet + 16 <= head.size() && head.compare(packet, 8, "OpusHead") == 0) {
    rate = kOpusGranuleRate;
    // Pre-skip samples are decoded but not heard, so they come off the final position.
    preSkip = Le16(head.data() + packet + 10);
  }
  if (rate == 0) return std::nullopt;
  // The last page of our stream with a real position (-1 marks a page with no packet end).
  for (size_t at = tail.size() < kOggPageHeader ? 0 : tail.size() - kOggPageHeader + 1; at-- > 0;) {
    // The scan runs backwards from the last offset where a whole page header fits, so the first
    // match is the latest page.
    if (!IsPageAt(tail, at) || Le32(tail.data() + at + 14) != serial) continue;
    const uint64_t granule = Le64(tail.data() + at + 6);
    if (granule == ~uint64_t{0}) continue;
    // For Opus, granule 96312 with a pre-skip of 312 gives 96000 / 48000 = 2.0 s. The comparison
    // keeps the unsigned subtraction from wrapping.
    return granule > preSkip ? static_cast<double>(granule - preSkip) / rate : 0.0;
  }
  return std::nullopt;
}

std::optional<double> ReadClipSeconds(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  char magic[4] = {};
  in.read(magic, 4);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<size_t>(in.tellg());
  auto readAt = [&](size_t from, size_t count) {
    std::string bytes(count, '\0');
    // A read that ran into the end leaves failure bits set, and later seeks would fail without
    // this. The string is then cut to what arrived, so callers detect a short read by its size.
    in.clear();
    in.seekg(static_cast<std::streamoff>(from));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
  };
  if (std::memcmp(magic, "OggS", 4) == 0) {
    const size_t n = size < kOggScanBytes ? size : kOggScanBytes;
    // For a file of 64 kB or less, both reads return the whole file.
    return OggSeconds(readAt(0, n), readAt(size - n, n));
  }
  if (std::memcmp(magic, "RIFF", 4) != 0 || readAt(8, 4) != "WAVE") return std::nullopt;
  // Walk the chunk headers only; the sample data itself is never read.
  uint32_t blockAlign = 0, sampleRate = 0;
  size_t at = 12;
  while (at + 8 <= size) {
    const std::string chunk = readAt(at, 8);
    if (chunk.size() < 8) break;
    const uint32_t chunkSize = Le32(chunk.data() + 4);
    if (chunk.compare(0, 4, "fmt ") == 0 && chunkSize >= 16) {
      const std::string fmt = readAt(at + 8, 16);
      if (fmt.size() < 16) break;
      sampleRate = Le32(fmt.data() + 4);
      blockAlign = Le16(fmt.data() + 12);
    } else if (chunk.compare(0, 4, "data") == 0) {
      // The loop condition guarantees at + 8 <= size, so the subtraction cannot wrap.
      return PcmSeconds(chunkSize, size - at - 8, blockAlign, sampleRate);
    }
    at += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1);
  }
  return std::nullopt;
}

}  // namespace ht
