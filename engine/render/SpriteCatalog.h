#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ht {

// One picture under assets/sprites, known by name ("zombie_regular_walk1").
struct SpriteInfo {
  int id = -1;  // dense, stable for the process: the platform indexes its textures by it
  std::string name;
  std::string path;
  int width = 0;  // pixels, from the PNG header
  int height = 0;
};

// The sprites a scene names, looked up once. The engine needs their pixel sizes (native
// sizes, nine-slice borders) without decoding them; the platform loads the pixels.
class SpriteCatalog {
 public:
  static SpriteCatalog& Get();

  // nullptr when the name is refused or the file is missing or not a PNG; logged once
  // per name, and the renderers then draw a magenta placeholder.
  const SpriteInfo* Find(const std::string& name);
  const SpriteInfo* ById(int id) const;
  // Forgets everything; also happens by itself when the assets folder changes.
  void Reset();
  // Changes on every reset: whoever caches by id (the platform's textures) starts over.
  int generation() const { return generation_; }

  // Reads the size from a PNG file's header; false when it is not a PNG.
  static bool ReadPngSize(const std::string& path, int& width, int& height);

 private:
  std::map<std::string, int> byName_;  // -1: known to be missing
  std::vector<std::unique_ptr<SpriteInfo>> sprites_;
  std::string root_;
  int generation_ = 0;
};

}  // namespace ht
