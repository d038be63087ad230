/*
 * Turns a map of int and string preferences into one ASCII text and back, and decides what becomes
 * of the slot's old text when it cannot be read in full. Construction reads the slot once; after
 * that, lookups and changes touch only the map in memory, and Save alone writes to the slot.
 * Loading leaves two marks that Save obeys: memory-only, which turns every Save into a no-op, and
 * a pending copy, which blocks writing until that copy is kept.
 */
#include "engine/store/TextStore.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "engine/core/Log.h"

namespace ht {
namespace {

constexpr std::string_view kMagic = "hordetap-prefs";
constexpr char kIntTag = 'i';
constexpr char kStringTag = 's';
// The suffixes of kept copies: a save that is not ours, and one with damaged lines.
constexpr const char* kNotOursSuffix = ".unreadable";
constexpr const char* kDamagedSuffix = ".damaged";

// Tabs, line breaks, backslashes and every byte outside printable ASCII are escaped, so the
// text survives any storage that holds strings, byte for byte.
void AppendEscaped(std::string& out, std::string_view text) {
  // The byte is taken as unsigned, since a signed char of 0x80 or above would be negative and
  // index outside kHex. A tab (0x09) becomes \x09, and the two UTF-8 bytes of an accented e become
  // \xc3\xa9.
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses AppendEscaped. A backslash that starts neither a doubled backslash nor \x with two hex
// digits makes the whole text invalid, so a cut-off escape is reported instead of guessed at.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    // Both digits must exist before they are read: a text ending in \x4 fails this test and is
    // refused below. For \xc3 the digits 12 and 3 give 12 * 16 + 3 = 195.
    if (i + 3 < text.size() && text[i + 1] == 'x') {
      const int hi = HexDigit(text[i + 2]), lo = HexDigit(text[i + 3]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 3;
      continue;
    }
    return std::nullopt;
  }
  return out;
}

// Accepts only a text that is a number from first to last character: "12a" stops short of the end,
// and a value outside int's range sets an error code.
bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

// One entry line: tag, key and value separated by tabs.
bool DecodeLine(std::string_view line, TextStore::Values& values) {
  if (line.size() < 2 || line[1] != '\t') return false;
  // A tab inside a key is stored escaped, so the next raw tab must end the key. In i, tab, coins,
  // tab, 25 it is found at index 7, giving a key of 5 characters from index 2 and a value from
  // index 8.
  const size_t tab = line.find('\t', 2);
  if (tab == std::string_view::npos) return false;
  std::optional<std::string> key = Unescape(line.substr(2, tab - 2));
  if (!key) return false;
  const std::string_view value = line.substr(tab + 1);
  if (line[0] == kIntTag) {
    int number = 0;
    if (!ParseInt(value, number)) return false;
    // A key that occurs twice keeps the value of its last line.
    values[*key] = number;
    return true;
  }
  if (line[0] == kStringTag) {
    std::optional<std::string> text = Unescape(value);
    if (!text) return false;
    values[*key] = std::move(*text);
    return true;
  }
  return false;
}

}  // namespace

// The map is walked in key order, so equal values always give the same text. An empty map gives
// the header line alone.
std::string TextStore::Encode(const Values& values) {
  std::string out(kMagic);
  out += ' ';
  out += std::to_string(kFormatVersion);
  out += '\n';
  for (const auto& [key, value] : values) {
    out += std::holds_alternative<int>(value) ? kIntTag : kStringTag;
    out += '\t';
    AppendEscaped(out, key);
    out += '\t';
    if (const int* number = std::get_if<int>(&value))
      out += std::to_string(*number);
    else
      AppendEscaped(out, std::get<std::string>(value));
    out += '\n';
  }
  return out;
}

TextStore::Decoded TextStore::Decode(std::string_view text) {
  Decoded result;
  const size_t headerEnd = text.find('\n');
  const std::string_view header = text.substr(0, headerEnd);
  int version = 0;
  // The order of these tests matters: the length check comes first so that reading the character
  // after the magic stays in bounds. An empty text fails it and counts as not ours.
  if (text.size() > kMaxTextBytes || header.size() <= kMagic.size() + 1 ||
      header.substr(0, kMagic.size()) != kMagic || header[kMagic.size()] != ' ' ||
      !ParseInt(header.substr(kMagic.size() + 1), version) || version < 1) {
    result.status = Decoded::Status::NotOurs;
    return result;
  }
  if (version > kFormatVersion) {
    result.status = Decoded::Status::LaterVersion;
    return result;
  }
  // A header without a line break is a valid save with no entries.
  size_t at = headerEnd == std::string_view::npos ? text.size() : headerEnd + 1;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    // Once the map is full, further lines are counted as bad without being decoded, even those for
    // a key already present.
    if (result.values.size() >= kMaxEntries || !DecodeLine(line, result.values)) ++result.badLines;
  }
  return result;
}

// The slot must not be null, because Load reads it at once.
TextStore::TextStore(std::unique_ptr<TextSlot> slot) : slot_(std::move(slot)) {
  Load();
}

void TextStore::Load() {
  TextSlot::ReadResult read = slot_->Read();
  if (!read.available) {
    Log::Warn("the browser's storage cannot be used here; progress is kept for this visit only");
    memoryOnly_ = true;
    return;
  }
  if (!read.text) return;  // a first visit
  Decoded decoded = Decode(*read.text);
  switch (decoded.status) {
    case Decoded::Status::LaterVersion:
      Log::Warn(
          "the save was written by a later version of the game; it is left as it is and "
          "progress is kept for this visit only");
      memoryOnly_ = true;
      return;
    case Decoded::Status::NotOurs:
      if (read.text->size() > kMaxTextBytes) {
        // Longer than any save this game writes: a copy would only fill the storage.
        Log::Error("the save cannot be read and is too large (" +
                   std::to_string(read.text->size()) +
                   " bytes) to keep a copy of; a fresh one was started");
        // Marked unsaved so that the next Save replaces the oversized text even if no preference
        // has changed.
        unsaved_ = true;
        return;
      }
      if (!slot_->Keep(kNotOursSuffix, *read.text)) {
        Log::Error(
            "the save cannot be read, nor a copy of it kept yet; it is left as it is until "
            "a copy fits, and a fresh one started");
        pendingKeep_ = {kNotOursSuffix, std::move(*read.text)};
        return;
      }
      Log::Error(std::string("the save cannot be read; it was kept aside (") + kNotOursSuffix +
                 ") and a fresh one started");
      return;
    case Decoded::Status::Ok:
      break;
  }
  if (decoded.badLines > 0) {
    const std::string note = std::to_string(decoded.badLines) + " damaged line(s) in the save";
    if (!slot_->Keep(kDamagedSuffix, *read.text)) {
      Log::Error(note + " and no room for a copy of it yet; it is left as it is until a copy fits");
      // Moving the text away is fine here because the decoded values hold their own strings. They
      // are still loaded below while the copy waits.
      pendingKeep_ = {kDamagedSuffix, std::move(*read.text)};
    } else {
      Log::Error(note + " were skipped; the whole save was kept aside (" + kDamagedSuffix + ")");
    }
  }
  values_ = std::move(decoded.values);
}

// The pointer refers to the entry inside the map: it stays valid while other keys change, and ends
// when this key is deleted or everything is cleared.
const StoredValue* TextStore::Find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void TextStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  unsaved_ = true;
}

void TextStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  unsaved_ = true;
}

void TextStore::DeleteKey(const std::string& key) {
  // The erase stands first because || would skip it whenever unsaved_ was already true. Deleting
  // an absent key leaves the flag as it was.
  unsaved_ = values_.erase(key) > 0 || unsaved_;
}

void TextStore::DeleteAll() {
  values_.clear();
  unsaved_ = true;
}

void TextStore::Save() {
  if (memoryOnly_ || !unsaved_) return;
  // The text the slot holds is written over only once its copy is kept.
  if (pendingKeep_ && slot_->Keep(pendingKeep_->first, pendingKeep_->second)) {
    Log::Info("the old save was kept aside (" + pendingKeep_->first + ")");
    pendingKeep_.reset();
  }
  const std::string text = Encode(values_);
  // A copy still pending stops the write before the slot is touched. A text over the limit is not
  // written either, since Decode would refuse it at the next start.
  const bool ok = !pendingKeep_ && text.size() <= kMaxTextBytes && slot_->Write(text);
  // Only the first failure in a row is logged; a successful save arms the message again.
  if (!ok && lastSaveOk_)
    Log::Error("the browser's storage refused the save (" + std::to_string(text.size()) +
               " bytes); it is tried again at the next save");
  lastSaveOk_ = ok;
  if (ok) unsaved_ = false;
}

}  // namespace ht
