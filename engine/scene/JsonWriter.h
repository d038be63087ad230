#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

// A small streaming JSON writer for run reports: commas and indentation are kept for the
// caller, strings are escaped (control characters as \u escapes, broken UTF-8 as U+FFFD,
// so the output is valid JSON whatever the text), and a number that is not finite is
// written as null.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  // A compact array stays on one line ("[1, 2, 3]"), whatever it holds.
  void BeginArray(bool compact = false);
  void EndArray();
  // Names the next value inside an object.
  void Key(std::string_view key);

  void String(std::string_view value);
  void Number(double value);
  void Int(int64_t value);
  void Unsigned(uint64_t value);
  void Bool(bool value);
  void Null();

  // Key and value in one call.
  template <class T>
  void Field(std::string_view key, const T& value) {
    Key(key);
    Write(value);
  }

  static std::string Escape(std::string_view text);

 private:
  void Write(std::string_view v) { String(v); }
  void Write(const std::string& v) { String(v); }
  void Write(const char* v) { String(v); }
  void Write(bool v) { Bool(v); }
  void Write(double v) { Number(v); }
  void Write(float v) { Number(v); }
  void Write(int v) { Int(v); }
  void Write(int64_t v) { Int(v); }
  void Write(uint64_t v) { Unsigned(v); }
  void BeforeValue();
  void Open(char bracket, bool compact);
  void Close(char bracket);

  struct Level {
    bool compact;
    bool empty = true;
  };
  std::ostream& out_;
  std::vector<Level> stack_;
  bool afterKey_ = false;
};

}  // namespace ht
