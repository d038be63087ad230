#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawContext.h"
#include "engine/render/SpriteCatalog.h"

namespace ht {
namespace {

Uint8 ToByte(float v) {
  return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

SDL_BlendMode ToSdl(BlendMode b) {
  return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      quads_(renderer),
      textures_(renderer, quads_.software()),
      text_(renderer, quads_) {}

// Quads one by one where they are plain rectangles, the rest into the batch; false when
// the item is not made of quads at all.
bool SdlRenderer::DrawQuads(const RenderList& list, const DrawItem& item, SDL_Texture* texture,
                            SDL_Surface* pixels, BlendMode blend) {
  if (!texture || !quads_.software() || item.indexCount % 6 != 0) return false;
  const uint32_t* idx = &list.indices[item.firstIndex];
  for (uint32_t q = 0; q < item.indexCount; q += 6) {
    const uint32_t a = idx[q];
    if (idx[q + 1] != a + 1 || idx[q + 2] != a + 2 || idx[q + 3] != a || idx[q + 4] != a + 2 ||
        idx[q + 5] != a + 3)
      return false;
  }
  SDL_SetTextureBlendMode(texture,
                          blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  for (uint32_t q = 0; q < item.indexCount; q += 6) {
    const uint32_t a = idx[q];
    Flush(texture, blend, false);  // what waits in the batch is drawn first
    if (quads_.Draw(texture, pixels, &vertices_[a]))
      ++drawCalls_;
    else
      for (uint32_t k = 0; k < 6; ++k) batch_.push_back(static_cast<int>(idx[q + k]));
  }
  return true;
}

void SdlRenderer::SetClip(const RenderList& list, int clip) {
  if (clip < 0) {
    SDL_RenderSetClipRect(renderer_, &viewport_);
    return;
  }
  const ScreenRect& r = list.clips[static_cast<size_t>(clip)];
  SDL_Rect c{static_cast<int>(std::floor(r.x0)), static_cast<int>(std::floor(screenHeight_ - r.y1)),
             static_cast<int>(std::ceil(r.x1 - r.x0)), static_cast<int>(std::ceil(r.y1 - r.y0))};
  SDL_Rect both;
  if (!SDL_IntersectRect(&c, &viewport_, &both)) both = {viewport_.x, viewport_.y, 0, 0};
  SDL_RenderSetClipRect(renderer_, &both);
}

void SdlRenderer::Flush(SDL_Texture* texture, BlendMode blend, bool missing) {
  if (batch_.empty()) return;
  const SDL_Vertex* verts = vertices_.data();
  int count = static_cast<int>(vertices_.size());
  if (missing) {
    // A sprite that would not load: its shape in the placeholder colour.
    scratch_ = vertices_;
    const SDL_Color m{ToByte(DrawContext::kMissingColor.r), ToByte(DrawContext::kMissingColor.g),
                      ToByte(DrawContext::kMissingColor.b), 255};
    for (int i : batch_)
      scratch_[static_cast<size_t>(i)].color = {m.r, m.g, m.b,
                                                vertices_[static_cast<size_t>(i)].color.a};
    verts = scratch_.data();
  }
  if (texture)
    SDL_SetTextureBlendMode(texture, ToSdl(blend));
  else
    SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
  SDL_RenderGeometry(renderer_, texture, verts, count, batch_.data(),
                     static_cast<int>(batch_.size()));
  ++drawCalls_;
  batch_.clear();
}

void SdlRenderer::Draw(const RenderList& list) {
  drawCalls_ = 0;
  if (SpriteCatalog::Get().generation() != catalogGeneration_) {
    quads_.Clear();  // the sprites' pixels are about to be dropped and reloaded
    catalogGeneration_ = SpriteCatalog::Get().generation();
  }
  const View& view = list.view;
  screenHeight_ = view.screenHeight;
  viewport_ = {view.viewport.x, view.screenHeight - view.viewport.y - view.viewport.height,
               view.viewport.width, view.viewport.height};

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const bool letterboxed = view.viewport.x > 0 || view.viewport.y > 0 ||
                           view.viewport.width < view.screenWidth ||
                           view.viewport.height < view.screenHeight;
  if (letterboxed) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  const Color bg = view.background;
  SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
  SDL_RenderFillRect(renderer_, &viewport_);

  vertices_.resize(list.vertices.size());
  for (size_t i = 0; i < list.vertices.size(); ++i) {
    const DrawVertex& v = list.vertices[i];
    vertices_[i] = {{v.position.x, screenHeight_ - v.position.y},
                    {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
                    {Clamp01(v.uv.x), Clamp01(v.uv.y)}};  // SDL refuses any outside 0..1
  }

  SDL_Texture* batchTexture = nullptr;
  BlendMode batchBlend = BlendMode::Alpha;
  bool batchMissing = false;
  int batchClip = -2;
  for (const DrawItem& item : list.items) {
    if (item.clip != batchClip) {
      Flush(batchTexture, batchBlend, batchMissing);
      SetClip(list, item.clip);
      batchClip = item.clip;
    }
    if (item.text >= 0) {
      Flush(batchTexture, batchBlend, batchMissing);
      text_.Draw(list.texts[static_cast<size_t>(item.text)], screenHeight_);
      ++drawCalls_;
      continue;
    }
    SDL_Texture* tex = item.sprite >= 0 ? textures_.Get(item.sprite) : nullptr;
    const bool missing = item.sprite >= 0 && !tex;
    if (tex != batchTexture || item.blend != batchBlend || missing != batchMissing) {
      Flush(batchTexture, batchBlend, batchMissing);
      batchTexture = tex;
      batchBlend = item.blend;
      batchMissing = missing;
    }
    if (DrawQuads(list, item, tex, textures_.Pixels(item.sprite), item.blend)) continue;
    for (uint32_t i = 0; i < item.indexCount; ++i)
      batch_.push_back(static_cast<int>(list.indices[item.firstIndex + i]));
  }
  Flush(batchTexture, batchBlend, batchMissing);
  SDL_RenderSetClipRect(renderer_, nullptr);
  text_.EndFrame();
  quads_.EndFrame();
}

}  // namespace ht
