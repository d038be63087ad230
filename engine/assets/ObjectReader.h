#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/XmlFile.h"

namespace ht {

class GameObject;
class Properties;

// Builds object trees from the <Object> and <Instance> elements of a scene or template
// file (the format is in assets/README.md). Faults in the data are logged with the file
// and line and the rest still loads: an unknown component type loses that component, an
// unread setting is reported as a likely typo, a missing template loses that instance.
class ObjectReader {
 public:
  // `file` is how log lines name the source, e.g. "scenes/MainMenu.xml".
  explicit ObjectReader(std::string file);

  // False (logged) when `text` is not well-formed XML or nests too deep.
  bool Parse(std::string_view text);
  pugi::xml_node Root() const { return xml_.Root(); }

  static bool IsObjectElement(pugi::xml_node node);
  // Builds the tree an <Object> or <Instance> element describes; nullptr (logged) when it
  // cannot be built. Only scene roots may be persistent: pass `persistent` there.
  std::unique_ptr<GameObject> Read(pugi::xml_node node, bool* persistent = nullptr);
  // The name the element's object will carry, without building it.
  std::string NameOf(pugi::xml_node node) const;
  // "file:line" of an element.
  std::string Where(pugi::xml_node node) const;

 private:
  std::unique_ptr<GameObject> ReadInstance(pugi::xml_node node);
  void ApplyFields(const Properties& fields, GameObject& object, bool* persistent);
  void ReadChildren(pugi::xml_node node, GameObject& into);
  // `once`: the classes of one-per-object components `into` holds, sorted.
  void ReadComponent(pugi::xml_node node, GameObject& into, std::vector<size_t>& once);
  void ReportUnread(const Properties& fields, const std::string& what);

  XmlFile xml_;
};

}  // namespace ht
