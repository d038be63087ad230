/*
 * Loads a text into a pugixml tree and turns away documents that are malformed, have no root
 * element or nest past kMaxDepth. Parse also notes where each line starts, and LineAt searches
 * that table to turn byte offsets into the lines that Describe and Where print, so table and tree
 * must come from the same text.
 */
#include "engine/assets/XmlFile.h"

#include <algorithm>

namespace ht {
namespace {

// The first element nested deeper than `limit`, found by walking the tree with parent
// links only: the walk itself must not need a stack as deep as the document.
pugi::xml_node TooDeep(const pugi::xml_document& doc, int limit) {
  pugi::xml_node node = doc.first_child();
  // The document's children are at depth 1, so with a limit of 64 the first element found at depth
  // 65 is returned.
  int depth = 1;
  while (node) {
    if (node.type() == pugi::node_element && depth > limit) return node;
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      ++depth;
      continue;
    }
    // Climbs to the nearest ancestor with a next sibling; arriving at the document means the whole
    // tree has been visited.
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == doc) return {};
    }
    if (node) node = node.next_sibling();
  }
  return {};
}

}  // namespace

XmlFile::XmlFile(std::string name) : name_(std::move(name)) {}

std::optional<XmlFile::Fault> XmlFile::Parse(std::string_view text) {
  lineStarts_.assign(1, 0);
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    lineStarts_.push_back(at + 1);
  const pugi::xml_parse_result result = doc_.load_buffer(text.data(), text.size());
  if (!result) {
    Fault fault{LineAt(result.offset), result.description()};
    doc_.reset();
    return fault;
  }
  if (!doc_.document_element()) return Fault{0, "no root element"};
  if (const pugi::xml_node deep = TooDeep(doc_, kMaxDepth)) {
    // The line is looked up before reset(), which destroys the node that deep refers to.
    Fault fault{LineOf(deep), "elements nested more than " + std::to_string(kMaxDepth) + " deep"};
    doc_.reset();
    return fault;
  }
  return std::nullopt;
}

std::string XmlFile::Describe(const Fault& fault) const {
  if (fault.line <= 0) return name_ + ": " + fault.problem;
  return name_ + ":" + std::to_string(fault.line) + ": " + fault.problem;
}

int XmlFile::LineAt(ptrdiff_t offset) const {
  if (offset < 0) return 0;
  const auto line =
      std::upper_bound(lineStarts_.begin(), lineStarts_.end(), static_cast<size_t>(offset));
  return static_cast<int>(line - lineStarts_.begin());
}

std::string XmlFile::Where(const pugi::xml_node& node) const {
  const int line = LineOf(node);
  if (line <= 0) return name_;
  return name_ + ":" + std::to_string(line);
}

}  // namespace ht
