#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace ht {

// Draws one textured quad the cheapest way the software renderer offers. A rectangle with
// one colour that shows a whole-pixel part of its picture (the whole picture, a nine-slice
// piece) goes out as a copy, rotated and flipped as needed, from a copy of that part
// scaled once to its drawn size (bilinear, so it also looks better than SDL's nearest
// pixel): several times faster than triangles. An upright untinted one is blitted straight
// onto the window's pixels from a run-length coded copy (see-through runs skipped, opaque
// runs copied, only the edges blended); an opaque picture's copy is kept in the window's
// own pixel format, so drawing it is a straight copy of rows. Anything else is left to
// triangles.
class SdlRendererQuads {
 public:
  // Frames a scaled copy is kept after its last use.
  static constexpr uint64_t kKeepFrames = 120;
  // Scaled copies kept at most, in number and in pixels (64 MB); the oldest go first.
  static constexpr size_t kMaxScaled = 512;
  static constexpr size_t kMaxScaledPixels = 16u << 20;
  // Pixels of new scaled copies made in one frame at most (beyond the first copy).
  static constexpr size_t kMakePixelsPerFrame = 1u << 19;

  explicit SdlRendererQuads(SDL_Renderer* renderer);
  ~SdlRendererQuads();
  SdlRendererQuads(const SdlRendererQuads&) = delete;
  SdlRendererQuads& operator=(const SdlRendererQuads&) = delete;

  // `v` in SDL's coordinates (counter-clockwise on screen from the bottom-left, as
  // DrawContext::AddQuad lays them); `source` (may be null) holds the texture's pixels for
  // scaled copies, `opaque` says they have no see-through pixel. False when the quad is not
  // a plain rectangle: draw it as triangles.
  bool Draw(SDL_Texture* texture, SDL_Surface* source, const SDL_Vertex v[4],
            SDL_BlendMode blend = SDL_BLENDMODE_BLEND, bool opaque = false);
  // `rect` (SDL's coordinates) blended with one colour straight on the window's pixels, in
  // the renderer's clip: a full-screen shade costs a fraction of SDL's own blended fill.
  // False when that cannot be done here (draw it another way).
  bool FillBlended(const SDL_Rect& rect, SDL_Color color);
  // Forgets the scaled copies made from `source` (it is about to be freed).
  void Forget(SDL_Surface* source);
  void Clear();
  void EndFrame();
  bool software() const { return software_; }

 private:
  using Key = std::tuple<SDL_Surface*, int, int, int, int, int, int>;  // source, part, size
  struct ScaledCopy {
    SDL_Texture* texture = nullptr;  // for tinted, faded, turned or flipped copies
    SDL_Surface* surface = nullptr;  // for straight blits
    size_t pixels = 0;
    uint64_t lastUsed = 0;
  };
  // The copy of `part` of `source` at w x h, made room for; nullptr when too large to keep.
  ScaledCopy* Copy(SDL_Surface* source, const SDL_Rect& part, int w, int h);
  SDL_Texture* ScaledTexture(SDL_Surface* source, const SDL_Rect& part, int w, int h, bool opaque);
  // An opaque copy is kept in `targetFormat` (the window's pixels), the rest run-length coded.
  SDL_Surface* ScaledSurface(SDL_Surface* source, const SDL_Rect& part, int w, int h, bool opaque,
                             Uint32 targetFormat);
  SDL_Texture* OpaqueTexture(SDL_Surface* pixels);
  // `part` of `source` at `to` on the window's own pixels; false when that cannot be done.
  bool BlitStraight(SDL_Surface* source, const SDL_Rect& part, const SDL_Rect& to, bool opaque);
  bool BlitNearest(SDL_Surface* source, const SDL_Rect& part, const SDL_Rect& to,
                   SDL_Surface* target);
  // Cuts `area` to the clip and to `target`, and draws what is queued before it, so pixels
  // written straight land in order; false when nothing of `area` is left.
  bool ClipForStraightWrite(SDL_Rect& area, const SDL_Surface* target);
  void Erase(std::map<Key, ScaledCopy>::iterator it);
  SDL_Renderer* renderer_;
  bool software_ = false;
  Uint32 windowFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::map<Key, ScaledCopy> scaled_;
  // The pictures' parts drawn this frame and the last, and at which sizes: to tell a size
  // on the move from one at rest.
  using PartKey = std::tuple<SDL_Surface*, int, int, int, int>;
  // What was seen this frame (added as it comes) and in the frame before (sorted, looked
  // up): a sort a frame costs less than a tree insert per picture.
  template <class T>
  struct FrameSet {
    std::vector<T> now, before;
    void Add(const T& v) { now.push_back(v); }
    bool Before(const T& v) const { return std::binary_search(before.begin(), before.end(), v); }
    void Turn() {
      std::sort(now.begin(), now.end());
      now.erase(std::unique(now.begin(), now.end()), now.end());
      before.swap(now);
      now.clear();
    }
    void Clear() { now.clear(), before.clear(); }
  };
  FrameSet<PartKey> parts_, moved_;
  FrameSet<Key> sizes_;
  std::vector<int> columns_;
  size_t madePixels_ = 0;
  uint64_t frame_ = 1;
  size_t scaledPixels_ = 0;
};

}  // namespace ht
