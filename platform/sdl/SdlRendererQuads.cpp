/*
 * On a software renderer, Draw takes a textured quad, checks that it is a plain rectangle and
 * issues a copy for it, or returns false so that the caller draws triangles. Upright, untinted,
 * unflipped quads go straight into the window's surface where possible; the others use SDL's
 * render copies. Pictures drawn at another size are stretched once and kept in scaled_, keyed by
 * source address, part and size. EndFrame drops copies that have gone unused, and Copy makes room
 * when the count or pixel limit is reached.
 */
#include "platform/sdl/SdlRendererQuads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ht {
namespace {

bool Near(float a, float b, float eps) {
  return std::fabs(a - b) <= eps;
}

}  // namespace

SdlRendererQuads::SdlRendererQuads(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0)
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (SDL_Window* window = SDL_RenderGetWindow(renderer))
    windowFormat_ = SDL_GetWindowPixelFormat(window);
  // Opaque copies are kept in this format, so it must have no alpha or palette. An unknown format
  // has 0 bits per pixel and so ends up with the fallback too.
  if (SDL_ISPIXELFORMAT_ALPHA(windowFormat_) || SDL_ISPIXELFORMAT_INDEXED(windowFormat_) ||
      SDL_BITSPERPIXEL(windowFormat_) < 15)
    windowFormat_ = SDL_PIXELFORMAT_RGB888;
}

// An opaque picture as a texture in the window's format, without alpha.
SDL_Texture* SdlRendererQuads::OpaqueTexture(SDL_Surface* pixels) {
  SDL_Surface* same = SDL_ConvertSurfaceFormat(pixels, windowFormat_, 0);
  if (!same) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, windowFormat_, SDL_TEXTUREACCESS_STATIC, same->w, same->h);
  // A texture whose pixels could not be uploaded is given up; ScaledTexture then makes an ordinary
  // one from the same surface.
  if (texture && SDL_UpdateTexture(texture, nullptr, same->pixels, same->pitch) != 0) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  SDL_FreeSurface(same);
  return texture;
}

SdlRendererQuads::~SdlRendererQuads() {
  Clear();
}

void SdlRendererQuads::Erase(std::map<Key, ScaledCopy>::iterator it) {
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  if (it->second.surface) SDL_FreeSurface(it->second.surface);
  // Takes back what the texture and the surface added to the total, so the pixel limit stays true.
  // The iterator is dead afterwards, which is why the loops fetch the next one first.
  scaledPixels_ -= it->second.pixels;
  scaled_.erase(it);
}

// Copies are keyed by the surface's address. They have to go before that address can be used
// again, or a new picture there would be drawn with the old one's copies.
void SdlRendererQuads::Forget(SDL_Surface* source) {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    auto next = std::next(it);
    if (std::get<0>(it->first) == source) Erase(it);
    it = next;
  }
}

void SdlRendererQuads::Clear() {
  while (!scaled_.empty()) Erase(scaled_.begin());
}

void SdlRendererQuads::EndFrame() {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    auto next = std::next(it);
    // A copy used in this frame has age 0. One last used in frame 10 goes at the end of frame 10 +
    // kKeepFrames + 1.
    if (frame_ - it->second.lastUsed > kKeepFrames) Erase(it);
    it = next;
  }
  ++frame_;
}

SdlRendererQuads::ScaledCopy* SdlRendererQuads::Copy(SDL_Surface* source, const SDL_Rect& part,
                                                     int w, int h) {
  // Part and size both belong to the key, so a sprite that grows by one pixel a frame makes a new
  // copy each time.
  const Key key{source, part.x, part.y, part.w, part.h, w, h};
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (pixels > kMaxScaledPixels / 4) return nullptr;  // huge: let SDL scale it each time
  // The least recently used copies go first, until both the count and the pixel total leave room
  // for the new one.
  while (!scaled_.empty() &&
         (scaled_.size() >= kMaxScaled || scaledPixels_ + pixels > kMaxScaledPixels))
    Erase(std::min_element(scaled_.begin(), scaled_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUsed < b.second.lastUsed;
    }));
  // The slot is returned empty and the caller fills it. The pointer stays good while other entries
  // are added, as map nodes do not move.
  ScaledCopy& copy = scaled_[key];
  copy.lastUsed = frame_;
  return &copy;
}

namespace {

// `part` of `source` stretched (bilinear) to w x h, in ARGB8888; nullptr on failure.
SDL_Surface* Stretch(SDL_Surface* source, const SDL_Rect& part, int w, int h) {
  // The linear stretch needs 32-bit surfaces of one format on both sides, so other sources are
  // converted first.
  SDL_Surface* argb = source->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? source
                          : SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* out =
      argb ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  SDL_Rect from = part;
  if (out && SDL_SoftStretchLinear(argb, &from, out, nullptr) != 0) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  // Only the converted surface is ours to free; the source belongs to the caller.
  if (argb && argb != source) SDL_FreeSurface(argb);
  return out;
}

}  // namespace

SDL_Texture* SdlRendererQuads::ScaledTexture(SDL_Surface* source, const SDL_Rect& part, int w,
                                             int h, bool opaque) {
  ScaledCopy* copy = Copy(source, part, w, h);
  if (!copy) return nullptr;
  if (copy->texture) return copy->texture;
  SDL_Surface* out = Stretch(source, part, w, h);
  // The slot stays empty on failure, so the next draw tries again.
  if (!out) return nullptr;
  if (opaque) copy->texture = OpaqueTexture(out);
  if (!copy->texture) copy->texture = SDL_CreateTextureFromSurface(renderer_, out);
  SDL_FreeSurface(out);
  if (copy->texture) {
    // Added, not set, because one entry can hold a texture and a surface: a 100x50 copy kept as
    // both counts 10000 pixels.
    copy->pixels += static_cast<size_t>(w) * static_cast<size_t>(h);
    scaledPixels_ += static_cast<size_t>(w) * static_cast<size_t>(h);
  }
  return copy->texture;
}

SDL_Surface* SdlRendererQuads::ScaledSurface(SDL_Surface* source, const SDL_Rect& part, int w,
                                             int h, bool opaque, Uint32 targetFormat) {
  ScaledCopy* copy = Copy(source, part, w, h);
  if (!copy) return nullptr;
  if (copy->surface) return copy->surface;
  SDL_Surface* out = Stretch(source, part, w, h);
  if (!out) return nullptr;
  if (opaque) {
    // In the target's own format and without blending, the blit is a plain copy of rows.
    copy->surface = SDL_ConvertSurfaceFormat(out, targetFormat, 0);
    SDL_FreeSurface(out);
    if (!copy->surface) return nullptr;
    SDL_SetSurfaceBlendMode(copy->surface, SDL_BLENDMODE_NONE);
  } else {
    copy->surface = out;
    SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
    // Run-length encoding lets the blit skip the fully transparent stretches of the picture.
    SDL_SetSurfaceRLE(out, 1);
  }
  copy->pixels += static_cast<size_t>(w) * static_cast<size_t>(h);
  scaledPixels_ += static_cast<size_t>(w) * static_cast<size_t>(h);
  return copy->surface;
}

bool SdlRendererQuads::BlitStraight(SDL_Surface* source, const SDL_Rect& part, const SDL_Rect& to,
                                    bool opaque) {
  // The software renderer draws into the window's own pixels; nothing else may be drawn
  // there (a render target, a renderer of a plain surface).
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  // False from here on means that nothing was drawn, and Draw goes on with a render copy.
  if (!window || SDL_GetRenderTarget(renderer_)) return false;
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return false;
  SDL_Surface* copy = ScaledSurface(source, part, to.w, to.h, opaque, target->format->format);
  if (!copy) return false;
  SDL_RenderFlush(renderer_);  // what is queued is drawn first, in order
  SDL_Rect before;
  SDL_GetClipRect(target, &before);
  SDL_Rect clip;
  SDL_RenderGetClipRect(renderer_, &clip);
  // Drawing past the renderer also passes by its clip, so the clip is set on the surface by hand;
  // null means the whole surface.
  SDL_SetClipRect(target, SDL_RenderIsClipEnabled(renderer_) ? &clip : nullptr);
  // The blit writes the clipped rectangle back into its argument, so it gets a copy.
  SDL_Rect at = to;
  const bool drawn = SDL_BlitSurface(copy, nullptr, target, &at) == 0;
  SDL_SetClipRect(target, &before);  // the renderer keeps its own idea of the clip
  return drawn;
}

bool SdlRendererQuads::Draw(SDL_Texture* texture, SDL_Surface* source, const SDL_Vertex v[4],
                            SDL_BlendMode blend, bool opaque) {
  // True means the quad is dealt with, even when there was nothing to see; false asks the caller
  // for triangles.
  if (!texture || !software_) return false;
  // One colour, and a part of the picture laid square on the corners in order.
  for (int i = 1; i < 4; ++i)
    if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
  // Corner 0 to 1 runs along u and 0 to 3 along v. The other corners must agree, or the picture
  // would be skewed on the quad.
  const float u0 = v[0].tex_coord.x, u1 = v[1].tex_coord.x;
  const float vb = v[0].tex_coord.y, vt = v[3].tex_coord.y;
  if (!Near(v[3].tex_coord.x, u0, 1e-5f) || !Near(v[2].tex_coord.x, u1, 1e-5f) ||
      !Near(v[1].tex_coord.y, vb, 1e-5f) || !Near(v[2].tex_coord.y, vt, 1e-5f))
    return false;
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0)
    return false;
  // The part must be whole pixels: a scrolled texture's pieces are not, and go as triangles.
  const float px0 = std::min(u0, u1) * tw, px1 = std::max(u0, u1) * tw;
  const float py0 = std::min(vb, vt) * th, py1 = std::max(vb, vt) * th;
  auto whole = [](float p) { return std::fabs(p - std::round(p)) < 0.01f; };
  // In a texture 256 wide, u = 0.25 is pixel 64 and passes; 0.253 is pixel 64.77 and does not.
  if (!whole(px0) || !whole(px1) || !whole(py0) || !whole(py1)) return false;
  const SDL_Rect part{static_cast<int>(std::lround(px0)), static_cast<int>(std::lround(py0)),
                      static_cast<int>(std::lround(px1 - px0)),
                      static_cast<int>(std::lround(py1 - py0))};
  if (part.w <= 0 || part.h <= 0) return true;  // nothing of the picture shows
  // A rectangle: opposite corners add up, the sides meet square.
  const float ax = v[1].position.x - v[0].position.x, ay = v[1].position.y - v[0].position.y;
  const float bx = v[3].position.x - v[0].position.x, by = v[3].position.y - v[0].position.y;
  const float w = std::sqrt(ax * ax + ay * ay), h = std::sqrt(bx * bx + by * by);
  if (w < 0.5f || h < 0.5f) return true;  // too small to see
  // The last test bounds the cosine between the sides to 0.001, about 0.06 degrees off square.
  if (!Near(v[0].position.x + ax + bx, v[2].position.x, 0.05f) ||
      !Near(v[0].position.y + ay + by, v[2].position.y, 0.05f) ||
      std::fabs(ax * bx + ay * by) > 1e-3f * w * h)
    return false;

  // SDL rows run down, so the bottom-left corner comes first and "up" is -y.
  bool flipX = u1<u0, flipY = vt> vb;
  // With rows running down, an ordinary quad has sides (100, 0) and (0, -100) and a cross product
  // of -10000. Mirrored left to right, the first side is (-100, 0), the product is +10000 and the
  // angle 180: a vertical flip plus that half turn is the same as a horizontal flip.
  const bool mirrored = ax * by - ay * bx > 0;  // counter-clockwise in y-up is negative here
  if (mirrored) flipY = !flipY;
  // Measured with Y down, so it grows clockwise, as SDL's copy expects.
  const double angle = std::atan2(ay, ax) * (180.0 / 3.14159265358979323846);
  const float cx = (v[0].position.x + v[2].position.x) * 0.5f;
  const float cy = (v[0].position.y + v[2].position.y) * 0.5f;
  const SDL_RendererFlip flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                              (flipY ? SDL_FLIP_VERTICAL : 0));
  const SDL_Color c = v[0].color;

  // An upright rectangle is snapped to whole pixels by its edges, so pieces that meet
  // (nine-slices, a wrapped texture) meet without a seam.
  const bool upright = std::fabs(angle) < 0.01 || std::fabs(std::fabs(angle) - 180) < 0.01;
  // For a tilted quad only this size is used, to choose the scaled copy.
  SDL_Rect snapped{0, 0, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
  if (upright) {
    const float x0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x}),
                x1 = std::max({v[0].position.x, v[1].position.x, v[2].position.x}),
                y0 = std::min({v[0].position.y, v[2].position.y, v[3].position.y}),
                y1 = std::max({v[0].position.y, v[2].position.y, v[3].position.y});
    // Edges are rounded, not widths: pieces from 10.4 to 20.6 and on to 30.2 become 10 to 21 and
    // 21 to 30. Rounding the first width of 10.2 to 10 would leave column 20 empty.
    snapped.x = static_cast<int>(std::lround(x0));
    snapped.y = static_cast<int>(std::lround(y0));
    snapped.w = static_cast<int>(std::lround(x1)) - snapped.x;
    snapped.h = static_cast<int>(std::lround(y1)) - snapped.y;
    // A sliver from 10.6 to 11.2 rounds to 11 on both sides and has no pixels to fill.
    if (snapped.w <= 0 || snapped.h <= 0) return true;
  }
  // Upside down is the same rectangle flipped both ways.
  int uprightFlip = flip;
  if (upright && std::fabs(angle) > 90) uprightFlip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
  // The straight blit applies no tint, alpha or flip, so it is tried only for quads that need
  // none.
  const bool untinted = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  if (upright && uprightFlip == SDL_FLIP_NONE && untinted && source &&
      (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_NONE) &&
      BlitStraight(source, part, snapped, opaque))
    return true;
  // The software renderer scales (and rotates) every copy anew: give it the part at its
  // drawn size already.
  SDL_Texture* t = texture;
  const SDL_Rect* from = &part;
  const bool asIs = snapped.w == part.w && snapped.h == part.h;
  if (source && !asIs) {
    if (SDL_Texture* scaled = ScaledTexture(source, part, snapped.w, snapped.h, opaque)) {
      t = scaled;
      // The scaled copy holds just the part, so all of it is drawn. If none could be made, the
      // original texture and `part` remain and SDL does the scaling.
      from = nullptr;
    }
  }
  SDL_SetTextureBlendMode(t, blend);
  if (upright) {
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    if (uprightFlip == SDL_FLIP_NONE)
      SDL_RenderCopy(renderer_, t, from, &snapped);
    else
      SDL_RenderCopyEx(renderer_, t, from, &snapped, 0, nullptr,
                       static_cast<SDL_RendererFlip>(uprightFlip));
    // The texture is shared with later draws, so the tint must not stay on it.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return true;
  }
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
  // A tilted quad keeps its unrounded centre and size. With a null pivot SDL turns it about the
  // middle of dst, which is the quad's own centre.
  const SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
  SDL_RenderCopyExF(renderer_, t, from, &dst, angle, nullptr, flip);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return true;
}

}  // namespace ht
