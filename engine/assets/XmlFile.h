#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

// One parsed data file (scene, template, animator, level or tutorial file) with the line
// of every element at hand. Every reader goes through it, so no reader meets a document
// nested deeper than it can walk: the tree is checked without recursion right after
// parsing, and readers that recurse per level are safe.
class XmlFile {
 public:
  // Deeper than any of our files nests (a scene's object tree is about ten levels).
  static constexpr int kMaxDepth = 64;

  // `name` is how messages name the source, e.g. "scenes/MainMenu.xml".
  explicit XmlFile(std::string name);
  XmlFile(const XmlFile&) = delete;
  XmlFile& operator=(const XmlFile&) = delete;

  struct Fault {
    int line = 0;         // 0: the file as a whole
    std::string problem;  // "mismatched end tag", "elements nested more than 64 deep"
  };

  // Nothing when `text` is a well-formed document with a root element nested at most
  // kMaxDepth deep; otherwise what is wrong and where. The tree is empty after a fault.
  std::optional<Fault> Parse(std::string_view text);
  // "name:line: problem".
  std::string Describe(const Fault& fault) const;

  pugi::xml_node Root() const { return doc_.document_element(); }
  const std::string& name() const { return name_; }

  // 1-based line of a byte offset or of a node; 0 when the node has no offset.
  int LineAt(ptrdiff_t offset) const;
  int LineOf(const pugi::xml_node& node) const { return LineAt(node.offset_debug()); }
  // "name:line".
  std::string Where(const pugi::xml_node& node) const;

 private:
  std::string name_;
  pugi::xml_document doc_;
  std::vector<size_t> lineStarts_;  // byte offset of each line's first character
};

}  // namespace ht
