#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <tuple>

namespace ht {

// Draws one textured quad the cheapest way the software renderer offers. A rectangle with
// one colour that shows a whole-pixel part of its picture (the whole picture, a nine-slice
// piece) goes out as a copy, rotated and flipped as needed, from a copy of that part
// scaled once to its drawn size (bilinear, so it also looks better than SDL's nearest
// pixel): several times faster than triangles, and an upright untinted one is a plain
// blit. Anything else is left to triangles.
class SdlRendererQuads {
 public:
  // Frames a scaled copy is kept after its last use.
  static constexpr uint64_t kKeepFrames = 120;
  // Scaled copies kept at most, in number and in pixels (64 MB); the oldest go first.
  static constexpr size_t kMaxScaled = 512;
  static constexpr size_t kMaxScaledPixels = 16u << 20;

  explicit SdlRendererQuads(SDL_Renderer* renderer);
  ~SdlRendererQuads();
  SdlRendererQuads(const SdlRendererQuads&) = delete;
  SdlRendererQuads& operator=(const SdlRendererQuads&) = delete;

  // `v` in SDL's coordinates (counter-clockwise on screen from the bottom-left, as
  // DrawContext::AddQuad lays them); `source` (may be null) holds the texture's pixels for
  // scaled copies. False when the quad is not a plain rectangle: draw it as triangles.
  bool Draw(SDL_Texture* texture, SDL_Surface* source, const SDL_Vertex v[4]);
  // Forgets the scaled copies made from `source` (it is about to be freed).
  void Forget(SDL_Surface* source);
  void Clear();
  void EndFrame();
  bool software() const { return software_; }

 private:
  using Key = std::tuple<SDL_Surface*, int, int, int, int, int, int>;  // source, part, size
  SDL_Texture* ScaledTexture(SDL_Surface* source, const SDL_Rect& part, int w, int h);

  struct ScaledCopy {
    SDL_Texture* texture = nullptr;
    size_t pixels = 0;
    uint64_t lastUsed = 0;
  };
  void Erase(std::map<Key, ScaledCopy>::iterator it);
  SDL_Renderer* renderer_;
  bool software_ = false;
  std::map<Key, ScaledCopy> scaled_;
  uint64_t frame_ = 1;
  size_t scaledPixels_ = 0;
};

}  // namespace ht
