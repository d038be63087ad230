/*
 * Decodes and encodes UTF-8 by hand and builds printable text on top of the decoder. The printing
 * loop takes one decoded step at a time, copying or escaping it. A malformed byte counts as a step
 * of length 1, so the loop always advances and tries again at the next byte.
 */
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace ht {

// `at` must be below text.size(), as the lead byte is read unchecked.
Utf8Step DecodeUtf8(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;  // below this the sequence is an overlong form
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return {};
  }
  if (text.size() - at < length) return {};
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: C3 A9 starts with 3, then 3 << 6 | 0x29 gives 0xE9.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // C0 80 decodes to 0, below 0x80, and is refused as overlong.
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return {};
  return {codePoint, length, true};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // 0x20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string PrintableText(std::string_view text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 3);
  char buf[8];
  for (size_t at = 0; at < text.size();) {
    const Utf8Step step = DecodeUtf8(text, at);
    // The limit counts input bytes, so escapes can make the output longer than maxBytes.
    if (at + step.length > maxBytes) {
      out += "...";
      break;
    }
    // ASCII and broken bytes share this branch because both are exactly one byte.
    if (!step.valid || step.codePoint < 0x80) {
      const auto b = static_cast<unsigned char>(text[at]);
      if (step.valid && !IsControlCharacter(b)) {
        out += static_cast<char>(b);
      } else {
        std::snprintf(buf, sizeof buf, "\\x%02x", b);
        out += buf;
      }
    } else if (IsControlCharacter(step.codePoint)) {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(step.codePoint));
      out += buf;
    } else {
      out.append(text.substr(at, step.length));
    }
    at += step.length;
  }
  return out;
}

std::string QuotedText(std::string_view text, size_t maxBytes) {
  return '"' + PrintableText(text, maxBytes) + '"';
}

}  // namespace ht
