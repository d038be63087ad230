#pragma once

#include <SDL.h>

#include <vector>

#include "engine/render/RenderList.h"
#include "platform/sdl/SdlRendererQuads.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"

namespace ht {

// Rasterises a RenderList on an SDL renderer: the letterbox black, the camera's viewport
// in its background colour, then every item in order with SDL_RenderGeometry. Runs of
// items that share a texture, blending and clip go out as one call; on the software
// renderer plain rectangles go out as copies instead (SdlRendererQuads).
class SdlRenderer {
 public:
  explicit SdlRenderer(SDL_Renderer* renderer);

  // Draws the frame; the caller presents it.
  void Draw(const RenderList& list);

  SDL_Renderer* sdl() const { return renderer_; }
  SdlTextures& textures() { return textures_; }
  SdlText& text() { return text_; }
  int lastDrawCalls() const { return drawCalls_; }

 private:
  void Flush(SDL_Texture* texture, SDL_BlendMode blend, bool missing);
  void SetClip(const RenderList& list, int clip);
  void ClearOutside(const RenderList& list);
  // How an item mixes with what is under it: an opaque picture at full alpha replaces it.
  SDL_BlendMode BlendOf(const RenderList& list, const DrawItem& item, bool opaqueTexture) const;
  // True when the item hides the whole viewport under it.
  bool CoversViewport(const RenderList& list, const DrawItem& item) const;

  bool DrawQuads(const RenderList& list, const DrawItem& item, SDL_Texture* texture,
                 SDL_Surface* pixels, SDL_BlendMode blend, bool opaque);

  bool DrawFilled(const RenderList& list, const DrawItem& item, SDL_BlendMode blend);

  SDL_Renderer* renderer_;
  SdlRendererQuads quads_;
  SdlTextures textures_;
  SdlText text_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> batch_;
  std::vector<SDL_Vertex> scratch_;
  std::vector<SDL_Rect> rects_;
  int screenHeight_ = 0;
  int drawCalls_ = 0;
  int catalogGeneration_ = -1;
  SDL_Rect viewport_{0, 0, 0, 0};
};

}  // namespace ht
