#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/AnimatorController.h"

namespace ht {

// Animator controllers by name ("Popup" -> assets/anims/Popup.xml), each read and parsed
// once and shared by every animator that names it. The file reading is swappable so the
// asset loader (or a test) can serve the text.
class AnimatorLibrary {
 public:
  // The text of the named controller file, or nothing when there is no such file.
  using Reader = std::function<std::optional<std::string>(const std::string& name)>;

  static AnimatorLibrary& Get();

  // Never null: a missing, damaged or badly named controller is logged once and is empty.
  std::shared_ptr<const AnimatorController> Load(const std::string& name);
  // An empty reader restores the file reader. Either way the cache is dropped.
  void SetReader(Reader reader);
  void Clear() { cache_.clear(); }

  // The default reader: <Assets::Root()>/anims/<name>.xml.
  static std::optional<std::string> ReadAssetFile(const std::string& name);
  // Names are plain words, optionally in subfolders ("Zombies/Regular"): a data file may
  // not reach outside the animation folder.
  static bool IsValidName(const std::string& name);

 private:
  Reader reader_;
  std::map<std::string, std::shared_ptr<const AnimatorController>> cache_;
  std::string cacheRoot_;  // the asset folder the default reader filled the cache from
};

}  // namespace ht
