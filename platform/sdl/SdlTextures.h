#pragma once

#include <SDL.h>

#include <vector>

namespace ht {

// The sprites' textures on one SDL renderer, loaded from their PNG files on first use and
// kept for the renderer's life. A file that will not load is logged once and reported as
// missing from then on (the caller draws the placeholder).
class SdlTextures {
 public:
  // `keepPixels`: also keep each picture's pixels (the software renderer scales from them).
  SdlTextures(SDL_Renderer* renderer, bool keepPixels)
      : renderer_(renderer), keepPixels_(keepPixels) {}
  ~SdlTextures();
  SdlTextures(const SdlTextures&) = delete;
  SdlTextures& operator=(const SdlTextures&) = delete;

  // The texture of a SpriteCatalog id; nullptr when it cannot be loaded.
  SDL_Texture* Get(int spriteId);
  // The pixels of a loaded sprite when they are kept, else nullptr.
  SDL_Surface* Pixels(int spriteId) const;
  // True when every pixel of a loaded sprite is fully opaque (a picture without alpha):
  // it can be drawn without blending.
  bool Opaque(int spriteId) const;
  int loadedCount() const;

 private:
  void DropAll();

  enum class State { Unknown, Loaded, Failed };
  struct Entry {
    State state = State::Unknown;
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    bool opaque = false;
  };
  SDL_Renderer* renderer_;
  bool keepPixels_;
  std::vector<Entry> entries_;
  int generation_ = -1;
};

}  // namespace ht
