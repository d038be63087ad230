#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ht {

class GameObject;

// The game's data folder and the resources in it, found by name. Names come from data
// files and the command line, so every name is checked before it becomes a path: no "..",
// no absolute paths, no backslashes.
class Assets {
 public:
  // The folder every name is relative to; defaults to the source tree's assets/.
  static const std::string& Root();
  // Drops the cached templates: call it before anything is loaded (start-up, tests).
  static void SetRoot(std::string dir);

  // "XML/Levels" -> <root>/xml/Levels.xml: the folders lower-cased, ".xml" added when the
  // file has no extension. Empty (and a log line) when the name is refused.
  static std::string TextPath(std::string_view name);
  // The resource's whole text; nothing (and a log line) when it is refused or unreadable.
  static std::optional<std::string> LoadText(std::string_view name);

  // <root>/scenes/<name>.xml and <root>/templates/<name>.xml; empty when refused.
  static std::string ScenePath(std::string_view name);
  static std::string TemplatePath(std::string_view name);
  static bool HasScene(std::string_view name);

  // The named template, read once and kept as a tree that is never live; copy it with
  // Runtime::Instantiate. nullptr (logged once per name) when it is missing or broken.
  static const GameObject* Template(const std::string& name);
  static void ClearTemplates();

  // A name that may safely become part of a path under the root.
  static bool IsSafeName(std::string_view name);
  static bool ReadFile(const std::string& path, std::string& out);
};

}  // namespace ht
