/*
 * Turns a controller name into a shared, read-only AnimatorController: cache first, then the name
 * check, the reader and the XML parse. Failures follow the same path to its end, so an empty
 * controller is cached under the bad name and the error is not logged again until the cache is
 * dropped. Callers that hold a pointer keep their controller alive after that.
 */
#include "engine/anim/AnimatorLibrary.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace ht {

AnimatorLibrary& AnimatorLibrary::Get() {
  static AnimatorLibrary library;
  return library;
}

bool AnimatorLibrary::IsValidName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  // Starting as if after a slash lets one test catch doubled slashes: "a//b" fails at its second
  // slash, "Zombies/Regular" passes.
  char previous = '/';
  for (char c : name) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (!word && c != '/') return false;
    if (c == '/' && previous == '/') return false;
    previous = c;
  }
  return true;
}

std::optional<std::string> AnimatorLibrary::ReadAssetFile(const std::string& name) {
  std::string text;
  if (!Assets::ReadFile(Assets::Root() + "/anims/" + name + ".xml", text)) return std::nullopt;
  return text;
}

void AnimatorLibrary::SetReader(Reader reader) {
  reader_ = std::move(reader);
  // Controllers served by the previous reader would otherwise keep answering for their names.
  cache_.clear();
}

std::shared_ptr<const AnimatorController> AnimatorLibrary::Load(const std::string& name) {
  // Files read from another asset folder are not this folder's.
  if (!reader_ && cacheRoot_ != Assets::Root()) {
    cache_.clear();
    cacheRoot_ = Assets::Root();
  }
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  const std::string where = "anims/" + name + ".xml";
  AnimatorController controller;
  if (!IsValidName(name)) {
    Log::Error("animator controller name \"" + name +
               "\" is not a plain name; the animator stays still");
  } else if (std::optional<std::string> text = reader_ ? reader_(name) : ReadAssetFile(name)) {
    controller = AnimatorController::FromXml(*text, where);
  } else {
    Log::Error(where + ": no such animator controller; the animator stays still");
  }
  auto shared = std::make_shared<const AnimatorController>(std::move(controller));
  cache_.emplace(name, shared);
  return shared;
}

}  // namespace ht
