/*
 * Streams JSON to the output as the calls arrive, remembering only the open brackets in stack_.
 * Values, keys and opening brackets first go through BeforeValue, which writes the separator and
 * indentation due. Key leaves afterKey_ set so that the value after it stays on the same line.
 * Callers pair each Begin with its End and give a Key before each value in an object.
 */
#include "engine/scene/JsonWriter.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Numbers.h"
#include "engine/core/Utf8.h"

namespace ht {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace

// Adds no surrounding quotes; Key and String write those themselves.
std::string JsonWriter::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  char buf[8];
  for (size_t at = 0; at < text.size();) {
    const Utf8Step step = DecodeUtf8(text, at);
    at += step.length;
    // Broken bytes (a binary script, a damaged save) would make the whole report unreadable.
    const char32_t c = step.valid ? step.codePoint : kReplacementCharacter;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // C1 and DEL are legal JSON but act on a terminal the report is printed to.
        if (IsControlCharacter(c)) {
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          AppendUtf8(out, c);
        }
    }
  }
  return out;
}

// The first item of a level gets no comma. Later ones in a compact level follow ", ", while other
// levels start a new line per item, indented two spaces per open level. After a key, or outside
// any bracket, nothing is written.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (stack_.empty()) return;
  Level& level = stack_.back();
  if (!level.empty) out_ << ',';
  if (level.compact)
    out_ << (level.empty ? "" : " ");
  else
    out_ << '\n' << std::string(stack_.size() * 2, ' ');
  level.empty = false;
}

void JsonWriter::Key(std::string_view key) {
  // The comma and indentation belong before the key, so they are written here and the value's own
  // BeforeValue only clears the flag.
  BeforeValue();
  out_ << '"' << Escape(key) << "\": ";
  afterKey_ = true;
}

void JsonWriter::Open(char bracket, bool compact) {
  BeforeValue();
  out_ << bracket;
  // A level inside a compact one is compact too, otherwise its line breaks would split the
  // parent's line.
  stack_.push_back({compact || (!stack_.empty() && stack_.back().compact)});
}

void JsonWriter::Close(char bracket) {
  if (stack_.empty()) return;
  const Level level = stack_.back();
  stack_.pop_back();
  // The level is already popped, so the bracket lines up with the line that opened it; an empty
  // level closes at once as {} or [].
  if (!level.empty && !level.compact) out_ << '\n' << std::string(stack_.size() * 2, ' ');
  out_ << bracket;
  if (stack_.empty()) out_ << '\n';
}

void JsonWriter::BeginObject() {
  Open('{', false);
}
void JsonWriter::EndObject() {
  Close('}');
}
void JsonWriter::BeginArray(bool compact) {
  Open('[', compact);
}
void JsonWriter::EndArray() {
  Close(']');
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  out_ << '"' << Escape(value) << '"';
}

void JsonWriter::Number(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    out_ << "null";
    return;
  }
  // Twelve significant digits: sums of 1/60 steps print as 2, not 2.0000000000000013.
  out_ << FormatNumber(value, 12);
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  out_ << value;
}

void JsonWriter::Unsigned(uint64_t value) {
  BeforeValue();
  out_ << value;
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
}

}  // namespace ht
