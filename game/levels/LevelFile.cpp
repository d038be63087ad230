/*
 * Turns the level XML into LevelEntry records and picks one of them for play. LoadLevelFile walks
 * the root's child elements once, in document order, and records faults as diagnostic lines
 * instead of stopping at the first bad entry. ResolveLevel runs that load, passes its diagnostics
 * on and looks up a single id with Find. The wave and obstacle strings are stored as text; their
 * grammar is not examined here.
 */
#include "game/levels/LevelFile.h"

#include <pugixml.hpp>

#include <algorithm>

#include "engine/assets/XmlFile.h"
#include "game/levels/WaveGrammar.h"

namespace ht {
namespace {

// Enough of a faulty element to recognise it in the file.
constexpr size_t kQuotedElementLength = 80;
constexpr size_t kStringsPerEntry = kWavesPerLevel + 1;

// The result is a view into `text`. Blank input returns early because substr would throw on npos.
// For "  a b ", begin is 2 and the last kept index is 4, so 3 characters remain.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// The element's whole text, its descendants' included, like an XML reader's inner text.
// The file's nesting is bounded when it is parsed, and with it this recursion.
void AppendText(const pugi::xml_node& node, std::string& text) {
  for (const pugi::xml_node& child : node.children()) {
    // Comments and processing instructions inside the element add nothing to the text.
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      text += child.value();
    } else if (child.type() == pugi::node_element) {
      AppendText(child, text);
    }
  }
}

std::string TextContent(const pugi::xml_node& element) {
  std::string text;
  AppendText(element, text);
  return std::string(Trim(text));
}

// Keeps the first characters printed and drops the rest, however large the element.
class BoundedWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    // Room is counted up to one byte past the limit, so Quote can tell an element of exactly 80
    // bytes from a longer one.
    const size_t room = kQuotedElementLength + 1 - std::min(text.size(), kQuotedElementLength + 1);
    text.append(static_cast<const char*>(data), std::min(size, room));
  }
  std::string text;
};

std::string Quote(const pugi::xml_node& element) {
  BoundedWriter printed;
  element.print(printed, "", pugi::format_raw);
  std::string text = std::move(printed.text);
  if (text.size() > kQuotedElementLength) {
    // The text holds 81 bytes here, so index 80 can be read. Stepping back over UTF-8 continuation
    // bytes keeps a character whole: one written in bytes 79 and 80 moves the cut to 79.
    size_t cut = kQuotedElementLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    text += "...";
  }
  return text;
}

std::string Where(int line, int childNumber) {
  return "level file line " + std::to_string(line) + " (entry " + std::to_string(childNumber) + ")";
}

}  // namespace

const LevelEntry* LevelDocument::Find(int totalLevel) const {
  for (const LevelEntry& entry : entries)
    if (entry.id == totalLevel) return &entry;
  return nullptr;
}

LevelDocument LoadLevelFile(std::string_view xml) {
  LevelDocument document;
  XmlFile tree("level file");
  if (const std::optional<XmlFile::Fault> fault = tree.Parse(xml)) {
    const std::string at = fault->line > 0 ? " at line " + std::to_string(fault->line) : "";
    document.diagnostics.push_back("level file is not readable XML (" + fault->problem + at +
                                   "); no level can be loaded");
    return document;
  }
  document.parsed = true;

  int childNumber = 0;
  for (const pugi::xml_node& element : tree.Root().children()) {
    // Text and comments between entries are passed over before counting, so the entry number in
    // messages counts elements only.
    if (element.type() != pugi::node_element) continue;
    ++childNumber;
    const int line = tree.LineOf(element);
    const pugi::xml_attribute id = element.attribute("id");
    if (!id) {
      document.diagnostics.push_back(Where(line, childNumber) +
                                     ": no \"id\", skipped: " + Quote(element));
      continue;
    }
    // An id such as " 7 " is accepted, since it is trimmed first; the message below quotes it
    // untrimmed.
    const std::optional<int> number = ParseInteger(Trim(id.value()));
    if (!number) {
      document.diagnostics.push_back(Where(line, childNumber) + ": id " + QuoteText(id.value()) +
                                     " is not a whole number, skipped: " + Quote(element));
      continue;
    }
    LevelEntry entry;
    // Neither range nor uniqueness is checked here. Repeated ids all stay in the list, and Find
    // settles it by returning the first.
    entry.id = *number;
    entry.line = line;
    size_t strings = 0;
    for (const pugi::xml_node& child : element.children()) {
      if (child.type() != pugi::node_element) continue;
      // Child elements 0 to 2 fill the waves and element 3 the obstacles, whatever their names.
      // Later ones are counted but not stored.
      if (strings < kWavesPerLevel) {
        entry.waves[strings] = TextContent(child);
      } else if (strings == kWavesPerLevel) {
        entry.obstacles = TextContent(child);
      }
      ++strings;
    }
    if (strings < kStringsPerEntry) {
      document.diagnostics.push_back(Where(line, childNumber) + ": level " +
                                     std::to_string(entry.id) + " has " + std::to_string(strings) +
                                     " of 4 strings (three waves, obstacles); the missing ones "
                                     "are empty");
    }
    document.entries.push_back(std::move(entry));
  }
  return document;
}

std::optional<LevelEntry> ResolveLevel(std::string_view xml, int totalLevel,
                                       std::vector<std::string>& diagnostics) {
  LevelDocument document = LoadLevelFile(xml);
  // Copied before the lookup, so faults in other entries reach the caller even when the wanted
  // level is found.
  diagnostics.insert(diagnostics.end(), document.diagnostics.begin(), document.diagnostics.end());
  const LevelEntry* entry = document.Find(totalLevel);
  if (entry == nullptr) {
    diagnostics.push_back("level " + std::to_string(totalLevel) +
                          " has no usable entry in the level file; it cannot be played");
    return std::nullopt;
  }
  // Returns a copy, because `entry` points into the local document.
  return *entry;
}

}  // namespace ht
