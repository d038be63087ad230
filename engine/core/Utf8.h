#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ht {

// One step through text that should be UTF-8 but comes from outside (files, the command
// line): the code point at `at` and the bytes it takes, or `valid` false for a byte that
// starts no well-formed sequence (overlong forms, surrogates and values past U+10FFFF
// included); step over that one byte.
struct Utf8Step {
  char32_t codePoint = 0;
  size_t length = 1;
  bool valid = false;
};
Utf8Step DecodeUtf8(std::string_view text, size_t at);
void AppendUtf8(std::string& out, char32_t codePoint);

// Characters a terminal acts on instead of showing: C0, DEL and C1.
bool IsControlCharacter(char32_t codePoint);

// Text safe to print on a terminal: control characters and broken bytes become \xNN (C1
// characters \u0080..\u009f), everything else is kept. Past `maxBytes` of the input the
// text is cut at a character boundary and "..." added.
std::string PrintableText(std::string_view text, size_t maxBytes = std::string_view::npos);

// Outside text quoted for a message: printable, in double quotes, at most kQuotedBytes.
inline constexpr size_t kQuotedBytes = 60;
std::string QuotedText(std::string_view text, size_t maxBytes = kQuotedBytes);

}  // namespace ht
