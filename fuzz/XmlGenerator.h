#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ht::fuzz {

// The words a file kind is written in; the generator builds documents out of them.
struct XmlVocabulary {
  std::vector<std::string_view> elements;
  std::vector<std::string_view> attributes;
  std::vector<std::string_view> values;  // attribute values and texts
};

// Reads the fuzz input as a small program that writes an XML document (after the mark, one
// byte for its size class, then the steps): open, attribute, text, close, and the steps
// plain byte mutation almost never reaches: nesting a few hundred deep, repeating the last
// element thousands of times and strings of up to kMaxGeneratedBytes. A few bytes so describe the
// deep, huge and long files that the readers' bounds are about.
class XmlGenerator {
 public:
  // Big enough for counts far past every bound of the readers (16 000 elements, 64 levels
  // deep) and for any cost that grows faster than the file to show, small enough that one
  // input takes well under a millisecond: at half a megabyte the XML targets ran a few
  // hundred inputs a second.
  static constexpr size_t kMaxGeneratedBytes = 64 * 1024;
  // Repeats compound, so nearly every program would fill the largest size: the byte after
  // the mark chooses it for one program in eight, and this much for the rest.
  static constexpr size_t kSmallGeneratedBytes = 4 * 1024;
  // Inputs that start with this byte are programs; any other input is fed as it stands.
  static constexpr uint8_t kProgramMark = 0xFF;

  explicit XmlGenerator(const XmlVocabulary& words) : words_(words) {}

  // The document the input describes: the program's output after kProgramMark, or the
  // input itself.
  std::string Document(const uint8_t* data, size_t size);

 private:
  uint8_t Next();
  std::string_view Pick(const std::vector<std::string_view>& list);
  void Append(std::string_view text);
  void AppendRepeated(std::string_view text, size_t times);
  void Open();
  void Attribute();
  void Close();
  void CloseTag();
  void Text();
  void Nest();
  void Repeat();
  void LongString();
  void Oddity();

  const XmlVocabulary& words_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
  size_t limit_ = kMaxGeneratedBytes;
  std::string out_;
  struct OpenElement {
    std::string name;
    size_t start;
  };
  std::vector<OpenElement> open_;
  bool tagOpen_ = false;                // "<name" written, attributes may follow
  size_t lastStart_ = 0, lastEnd_ = 0;  // the last closed element's text in out_
};

}  // namespace ht::fuzz
