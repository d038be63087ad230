#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/DrawContext.h"
#include "engine/render/SpriteCatalog.h"

namespace ht {
namespace {

Uint8 ToByte(float v) {
  // Rounded, not cut off: 0.5 gives 127.5 and so 128.
  return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

}  // namespace

// quads_ has to be built before textures_, which asks it whether the renderer is software. The
// order of the members in the class decides this, not the order written here.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      quads_(renderer),
      textures_(renderer, quads_.software()),
      text_(renderer, quads_) {}

// Quads one by one where they are plain rectangles, the rest into the batch; false when
// the item is not made of quads at all.
bool SdlRenderer::DrawQuads(const RenderList& list, const DrawItem& item, SDL_Texture* texture,
                            SDL_Surface* pixels, SDL_BlendMode blend, bool opaque) {
  if (!texture || !quads_.software() || item.indexCount % 6 != 0) return false;
  // Each quad must be indexed a, a+1, a+2, a, a+2, a+3. All are checked before the first is drawn,
  // so a false return has drawn nothing and the caller can batch the whole item.
  const uint32_t* idx = &list.indices[item.firstIndex];
  for (uint32_t q = 0; q < item.indexCount; q += 6) {
    const uint32_t a = idx[q];
    if (idx[q + 1] != a + 1 || idx[q + 2] != a + 2 || idx[q + 3] != a || idx[q + 4] != a + 2 ||
        idx[q + 5] != a + 3)
      return false;
  }
  for (uint32_t q = 0; q < item.indexCount; q += 6) {
    // A quad that quads_ refuses waits in the batch as two triangles. The flush at the start of
    // the next round, or a later one by the caller, draws it before what follows.
    const uint32_t a = idx[q];
    Flush(texture, blend, false);  // what waits in the batch is drawn first
    if (quads_.Draw(texture, pixels, &vertices_[a], blend, opaque))
      ++drawCalls_;
    else
      for (uint32_t k = 0; k < 6; ++k) batch_.push_back(static_cast<int>(idx[q + k]));
  }
  return true;
}

// Untextured upright rectangles of one colour (a shade over the screen, a plain panel) as
// filled rectangles: the software renderer blends those a row at a time, where triangles go
// pixel by pixel through its rasteriser. False when the item is anything else.
bool SdlRenderer::DrawFilled(const RenderList& list, const DrawItem& item, SDL_BlendMode blend) {
  if (!quads_.software() || item.indexCount % 6 != 0 || item.indexCount == 0) return false;
  const uint32_t* idx = &list.indices[item.firstIndex];
  rects_.clear();
  for (uint32_t q = 0; q < item.indexCount; q += 6) {
    const uint32_t a = idx[q];
    if (idx[q + 1] != a + 1 || idx[q + 2] != a + 2 || idx[q + 3] != a || idx[q + 4] != a + 2 ||
        idx[q + 5] != a + 3)
      return false;
    const SDL_Vertex* v = &vertices_[a];
    for (int i = 0; i < 4; ++i)  // one colour over the whole item
      if (std::memcmp(&v[i].color, &vertices_[idx[0]].color, sizeof(SDL_Color)) != 0) return false;
    // Upright: the corners go round on two x and two y values.
    const float x0 = v[0].position.x, y0 = v[0].position.y;
    const float x1 = v[2].position.x, y1 = v[2].position.y;
    auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
    const bool alongX = same(v[1].position.x, x1) && same(v[1].position.y, y0) &&
                        same(v[3].position.x, x0) && same(v[3].position.y, y1);
    const bool alongY = same(v[1].position.x, x0) && same(v[1].position.y, y1) &&
                        same(v[3].position.x, x1) && same(v[3].position.y, y0);
    if (!alongX && !alongY) return false;
    // Snapped by the edges, as the textured quads are, so neighbours meet without a seam.
    const int l = static_cast<int>(std::lround(std::min(x0, x1)));
    const int t = static_cast<int>(std::lround(std::min(y0, y1)));
    const int r = static_cast<int>(std::lround(std::max(x0, x1)));
    const int b = static_cast<int>(std::lround(std::max(y0, y1)));
    if (r > l && b > t) rects_.push_back({l, t, r - l, b - t});
  }
  const SDL_Color c = vertices_[idx[0]].color;
  if (blend == SDL_BLENDMODE_BLEND) {
    bool done = true;
    for (const SDL_Rect& r : rects_) done = quads_.FillBlended(r, c) && done;
    if (done) {
      drawCalls_ += !rects_.empty();
      return true;
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  if (!rects_.empty()) {
    SDL_RenderFillRects(renderer_, rects_.data(), static_cast<int>(rects_.size()));
    ++drawCalls_;
  }
  return true;
}

void SdlRenderer::SetClip(const RenderList& list, int clip) {
  if (clip < 0) {
    // The world may run on into the letterbox: backdrops bleed there so that tablets see
    // no black bars. Canvases clip themselves to the view.
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const ScreenRect& r = list.clips[static_cast<size_t>(clip)];
  // Clips have Y up, so the top edge y1 gives the first row: with a screen 720 high, y from 100 to
  // 300 becomes row 420, 200 rows tall.
  SDL_Rect c{static_cast<int>(std::floor(r.x0)), static_cast<int>(std::floor(screenHeight_ - r.y1)),
             static_cast<int>(std::ceil(r.x1 - r.x0)), static_cast<int>(std::ceil(r.y1 - r.y0))};
  SDL_Rect both;
  // No overlap must hide everything, so an empty rectangle is set; a null one would lift the clip
  // instead.
  if (!SDL_IntersectRect(&c, &viewport_, &both)) both = {viewport_.x, viewport_.y, 0, 0};
  SDL_RenderSetClipRect(renderer_, &both);
}

void SdlRenderer::Flush(SDL_Texture* texture, SDL_BlendMode blend, bool missing) {
  if (batch_.empty()) return;
  // The whole vertex array goes along with each call because the batch holds indices into all of
  // it.
  const SDL_Vertex* verts = vertices_.data();
  int count = static_cast<int>(vertices_.size());
  if (missing) {
    // A sprite that would not load: its shape in the placeholder colour.
    scratch_ = vertices_;
    // Only the colour is replaced and the alpha kept, so a fading sprite's placeholder fades too.
    // The work is done on a copy, as vertices_ is still needed by later items.
    const SDL_Color m{ToByte(DrawContext::kMissingColor.r), ToByte(DrawContext::kMissingColor.g),
                      ToByte(DrawContext::kMissingColor.b), 255};
    for (int i : batch_)
      scratch_[static_cast<size_t>(i)].color = {m.r, m.g, m.b,
                                                vertices_[static_cast<size_t>(i)].color.a};
    verts = scratch_.data();
  }
  if (texture)
    SDL_SetTextureBlendMode(texture, blend);
  else
    SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_RenderGeometry(renderer_, texture, verts, count, batch_.data(),
                     static_cast<int>(batch_.size()));
  ++drawCalls_;
  batch_.clear();
}

SDL_BlendMode SdlRenderer::BlendOf(const RenderList& list, const DrawItem& item,
                                   bool opaqueTexture) const {
  if (item.blend == BlendMode::Additive) return SDL_BLENDMODE_ADD;
  if (!opaqueTexture) return SDL_BLENDMODE_BLEND;
  // One corner below 255 is enough to need blending, since alpha is interpolated across the
  // triangle. The bytes are compared, so an alpha of 0.999 has already rounded to 255 and counts
  // as full.
  for (uint32_t i = 0; i < item.indexCount; ++i)
    if (vertices_[list.indices[item.firstIndex + i]].color.a != 255) return SDL_BLENDMODE_BLEND;
  return SDL_BLENDMODE_NONE;
}

bool SdlRenderer::CoversViewport(const RenderList& list, const DrawItem& item) const {
  if (item.text >= 0 || item.indexCount != 6) return false;
  if (item.clip >= 0) {
    const ScreenRect& c = list.clips[static_cast<size_t>(item.clip)];
    const ScreenRect view{static_cast<float>(list.view.viewport.x),
                          static_cast<float>(list.view.viewport.y),
                          static_cast<float>(list.view.viewport.x + list.view.viewport.width),
                          static_cast<float>(list.view.viewport.y + list.view.viewport.height)};
    // The overlap equals the view only when the clip contains all of it; a smaller clip would
    // leave background showing.
    if (!(c.Intersect(view) == view)) return false;
  }
  // An upright rectangle whose edges, rounded as the quads are drawn, take in the viewport.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (uint32_t i = 0; i < 6; ++i) {
    const SDL_FPoint& p = vertices_[list.indices[item.firstIndex + i]].position;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Every corner must lie on a vertical and a horizontal edge of the bounds, which the corners of
  // a tilted rectangle do not.
  for (uint32_t i = 0; i < 6; ++i) {
    const SDL_FPoint& p = vertices_[list.indices[item.firstIndex + i]].position;
    const bool onX = std::fabs(p.x - x0) < 0.01f || std::fabs(p.x - x1) < 0.01f;
    const bool onY = std::fabs(p.y - y0) < 0.01f || std::fabs(p.y - y1) < 0.01f;
    if (!onX || !onY) return false;
  }
  // With the viewport starting at 0, a left edge at 0.4 rounds to 0 and covers it, while 0.6
  // rounds to 1 and would leave a column unpainted.
  return std::lround(x0) <= viewport_.x && std::lround(y0) <= viewport_.y &&
         std::lround(x1) >= viewport_.x + viewport_.w &&
         std::lround(y1) >= viewport_.y + viewport_.h;
}

// The letterbox bars black and the viewport in the camera's colour, skipping the viewport
// when the first thing drawn is opaque and hides all of it (a full-screen backdrop).
void SdlRenderer::ClearOutside(const RenderList& list) {
  const View& view = list.view;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const int w = view.screenWidth, h = view.screenHeight;
  const SDL_Rect& v = viewport_;
  // Top, bottom, left, right. A 1280x720 viewport at row 152 of a 1280x1024 screen gives two bars
  // of 152 rows, and the side bars have no width and are skipped.
  const SDL_Rect bars[] = {{0, 0, w, v.y},
                           {0, v.y + v.h, w, h - (v.y + v.h)},
                           {0, v.y, v.x, v.h},
                           {v.x + v.w, v.y, w - (v.x + v.w), v.h}};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
  if (!list.items.empty()) {
    const DrawItem& first = list.items.front();
    SDL_Texture* tex = first.sprite >= 0 ? textures_.Get(first.sprite) : nullptr;
    // An item without a sprite is plain colour and can be opaque; one whose sprite failed to load
    // counts as not opaque, so the background is painted under it.
    const bool opaque = first.sprite < 0 || (tex && textures_.Opaque(first.sprite));
    if (first.text < 0 && opaque && BlendOf(list, first, true) == SDL_BLENDMODE_NONE &&
        CoversViewport(list, first))
      return;
  }
  const Color bg = view.background;
  SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
  SDL_RenderFillRect(renderer_, &viewport_);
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

  vertices_.resize(list.vertices.size());
  for (size_t i = 0; i < list.vertices.size(); ++i) {
    const DrawVertex& v = list.vertices[i];
    vertices_[i] = {{v.position.x, screenHeight_ - v.position.y},
                    {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
                    {Clamp01(v.uv.x), Clamp01(v.uv.y)}};  // SDL refuses any outside 0..1
  }
  ClearOutside(list);

  SDL_Texture* batchTexture = nullptr;
  SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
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
    const bool opaque = !tex || textures_.Opaque(item.sprite);
    const SDL_BlendMode blend = BlendOf(list, item, opaque);
    if (tex != batchTexture || blend != batchBlend || missing != batchMissing) {
      Flush(batchTexture, batchBlend, batchMissing);
      batchTexture = tex;
      batchBlend = blend;
      batchMissing = missing;
    }
    if (item.sprite < 0) {
      Flush(batchTexture, batchBlend, batchMissing);
      if (DrawFilled(list, item, blend)) continue;
    }
    if (DrawQuads(list, item, tex, textures_.Pixels(item.sprite), blend, opaque)) continue;
    for (uint32_t i = 0; i < item.indexCount; ++i)
      batch_.push_back(static_cast<int>(list.indices[item.firstIndex + i]));
  }
  Flush(batchTexture, batchBlend, batchMissing);
  SDL_RenderSetClipRect(renderer_, nullptr);
  text_.EndFrame();
  quads_.EndFrame();
}

}  // namespace ht
