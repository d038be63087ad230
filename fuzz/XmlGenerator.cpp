/*
 * Writes XML from a byte program: a byte modulo nine picks each step, and the step reads further
 * bytes for its words, counts or raw text. out_ grows under limit_, open_ holds the elements still
 * to be closed, and tagOpen_ tells whether a start tag still lacks its end. Close notes where the
 * closed element lies in out_, which is what Repeat copies. Output is cut at the limit, so a
 * document may stop in the middle of a tag.
 */
#include "fuzz/XmlGenerator.h"

#include <algorithm>

namespace ht::fuzz {
namespace {

// Deeper than any reader walks (the XML reader stops at 64).
constexpr size_t kMaxNest = 300;
// Up to 2^16 copies of the last element: far more levels, states or objects than a file
// ever holds.
constexpr int kMaxRepeatShift = 16;
// Up to 2^19 characters in one attribute or text.
constexpr int kMaxLengthShift = 19;

constexpr std::string_view kOddities[] = {
    "<!-- a comment -->",
    "<![CDATA[WA#1]]>",
    "&amp;",
    "&#0;",
    "&#x1F600;",
    "&lt;&gt;",
    "&bogus;",
    "<?pi x?>",
    "\xEF\xBB\xBF",
    "\xFF\xFE",
    "\r\n",
    "\t",
    "<",
    ">",
    "\"",
    "</",
    "/>",
    "&",
};

// Mostly small, now and then far past every bound: a document of the largest size in every
// input would slow the search for everything else a hundredfold.
constexpr uint8_t kLargeFrom = 224;
// Returns a power of two. With maxShift 16, byte 100 gives shift 100 % 9 = 1, so 2; byte 224 gives
// 8 + 224 % 9 = 16, so 65536. Bytes below 224 stay at 256 or less.
size_t Shifted(uint8_t b, int maxShift) {
  const int small = maxShift / 2;
  const int shift = b < kLargeFrom ? b % (small + 1) : small + b % (maxShift - small + 1);
  return size_t{1} << shift;
}

}  // namespace

std::string XmlGenerator::Document(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] != kProgramMark)
    return std::string(reinterpret_cast<const char*>(data), size);
  data_ = data;
  size_ = size;
  at_ = 1;
  limit_ = Next() >= kLargeFrom ? kMaxGeneratedBytes : kSmallGeneratedBytes;
  out_.clear();
  open_.clear();
  tagOpen_ = false;
  lastStart_ = lastEnd_ = 0;
  // Each step reads at least one byte, so the loop ends even when nothing is written.
  while (at_ < size_ && out_.size() < limit_) {
    switch (Next() % 9) {
      case 0:
      case 1:
        Open();
        break;
      case 2:
        Attribute();
        break;
      case 3:
        Text();
        break;
      case 4:
        Close();
        break;
      case 5:
        Nest();
        break;
      case 6:
        Repeat();
        break;
      case 7:
        LongString();
        break;
      default:
        Oddity();
        break;
    }
  }
  while (!open_.empty()) Close();
  return std::move(out_);
}

uint8_t XmlGenerator::Next() {
  // A program that runs out reads zeros, so a step cut short still completes.
  return at_ < size_ ? data_[at_++] : 0;
}

std::string_view XmlGenerator::Pick(const std::vector<std::string_view>& list) {
  if (list.empty()) return "x";
  return list[Next() % list.size()];
}

void XmlGenerator::Append(std::string_view text) {
  // The inner min keeps the subtraction from wrapping, as AppendRepeated can leave out_ longer
  // than limit_.
  const size_t room = limit_ - std::min(out_.size(), limit_);
  out_.append(text.substr(0, room));
}

void XmlGenerator::AppendRepeated(std::string_view text, size_t times) {
  if (text.empty()) return;
  const size_t room = limit_ - std::min(out_.size(), limit_);
  // Whole copies only, so the last may cross the limit: with room for 10 bytes and a text of 4,
  // three copies make 12.
  times = std::min(times, room / text.size() + 1);
  out_.reserve(out_.size() + times * text.size());
  for (size_t i = 0; i < times; ++i) out_.append(text);
}

void XmlGenerator::CloseTag() {
  if (!tagOpen_) return;
  Append(">");
  tagOpen_ = false;
}

void XmlGenerator::Open() {
  CloseTag();
  const std::string_view name = Pick(words_.elements);
  // The start is taken after CloseTag, so the element's text begins at its own "<".
  open_.push_back({std::string(name), out_.size()});
  Append("<");
  Append(name);
  tagOpen_ = true;
}

void XmlGenerator::Attribute() {
  if (!tagOpen_) return Open();
  Append(" ");
  Append(Pick(words_.attributes));
  Append("=\"");
  Append(Pick(words_.values));
  Append("\"");
}

void XmlGenerator::Text() {
  CloseTag();
  // A vocabulary word, or a few raw bytes of the program itself.
  if (Next() % 4 != 0) return Append(Pick(words_.values));
  // These bytes are skipped afterwards, so they are not read again as steps.
  const size_t length = std::min<size_t>(Next() % 16, size_ - at_);
  Append(std::string_view(reinterpret_cast<const char*>(data_ + at_), length));
  at_ += length;
}

void XmlGenerator::Close() {
  if (open_.empty()) return;
  const OpenElement element = std::move(open_.back());
  open_.pop_back();
  // A start tag still open means the element has no content, so it closes itself.
  if (tagOpen_) {
    Append("/>");
    tagOpen_ = false;
  } else {
    Append("</");
    Append(element.name);
    Append(">");
  }
  lastStart_ = element.start;
  lastEnd_ = out_.size();
}

void XmlGenerator::Nest() {
  CloseTag();
  const std::string_view name = Pick(words_.elements);
  // Byte 100 gives 200 levels; from 150 up the cap of 300 holds. The levels stay in open_ for
  // later closing.
  const size_t depth = std::min<size_t>(Next() * 2u, kMaxNest);
  for (size_t i = 0; i < depth && out_.size() < limit_; ++i) {
    open_.push_back({std::string(name), out_.size()});
    Append("<");
    Append(name);
    Append(">");
  }
}

void XmlGenerator::Repeat() {
  CloseTag();
  if (lastEnd_ <= lastStart_ || lastEnd_ > out_.size()) return;
  // A copy, because appending to out_ may move the buffer a view would point into.
  const std::string element = out_.substr(lastStart_, lastEnd_ - lastStart_);
  AppendRepeated(element, Shifted(Next(), kMaxRepeatShift));
}

void XmlGenerator::LongString() {
  const size_t length = Shifted(Next(), kMaxLengthShift);
  const std::string_view unit = Pick(words_.values);
  if (tagOpen_) {
    Append(" ");
    Append(Pick(words_.attributes));
    Append("=\"");
    // The length counts characters, not copies: 512 with a unit of 4 gives 128, and a unit longer
    // than the length gives none.
    AppendRepeated(unit.empty() ? "A" : unit, length / std::max<size_t>(unit.size(), 1));
    Append("\"");
    return;
  }
  AppendRepeated(unit.empty() ? "A" : unit, length / std::max<size_t>(unit.size(), 1));
}

void XmlGenerator::Oddity() {
  // On even bytes a pending start tag stays open, so the oddity lands among its attributes.
  if (Next() % 2) CloseTag();
  Append(kOddities[Next() % std::size(kOddities)]);
}

}  // namespace ht::fuzz
