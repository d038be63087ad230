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
  parts_.Clear();
  sizes_.Clear();
  moved_.Clear();
}

void SdlRendererQuads::EndFrame() {
  madePixels_ = 0;
  parts_.Turn();
  sizes_.Turn();
  moved_.Turn();
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    auto next = std::next(it);
    if (frame_ - it->second.lastUsed > kKeepFrames) Erase(it);
    it = next;
  }
  ++frame_;
}

SdlRendererQuads::ScaledCopy* SdlRendererQuads::Copy(SDL_Surface* source, const SDL_Rect& part,
                                                     int w, int h) {
  const Key key{source, part.x, part.y, part.w, part.h, w, h};
  const PartKey piece{source, part.x, part.y, part.w, part.h};
  parts_.Add(piece);
  sizes_.Add(key);
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (pixels > kMaxScaledPixels / 4) return nullptr;  // huge: let SDL scale it each time
  // A picture drawn at another size in each of the last two frames (a popup growing) gets
  // no copy until its size holds for two frames: making one per frame costs more than scaling it as
  // it is drawn. Those copies are made up to a share of pixels a frame, so that a screen of sizes
  // coming to rest at once is spread over a few frames. A picture not drawn last frame (a
  // new screen, a screenshot) gets its copy at once.
  const bool steady = sizes_.Before(key);
  const bool fresh = !parts_.Before(piece);
  if (!steady && !fresh) {
    moved_.Add(piece);
    if (moved_.Before(piece)) return nullptr;  // a second frame on the move
  }
  if (!fresh && madePixels_ > 0 && madePixels_ + pixels > kMakePixelsPerFrame) return nullptr;
  madePixels_ += pixels;
  while (!scaled_.empty() &&
         (scaled_.size() >= kMaxScaled || scaledPixels_ + pixels > kMaxScaledPixels))
    Erase(std::min_element(scaled_.begin(), scaled_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUsed < b.second.lastUsed;
    }));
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

bool SdlRendererQuads::ClipForStraightWrite(SDL_Rect& area, const SDL_Surface* target) {
  SDL_Rect clip;
  SDL_RenderGetClipRect(renderer_, &clip);
  if (SDL_RenderIsClipEnabled(renderer_) && !SDL_IntersectRect(&area, &clip, &area)) return false;
  const SDL_Rect whole{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&area, &whole, &area)) return false;
  SDL_RenderFlush(renderer_);
  return true;
}

bool SdlRendererQuads::FillBlended(const SDL_Rect& rect, SDL_Color color) {
  if (!software_) return false;
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  if (!window || SDL_GetRenderTarget(renderer_)) return false;
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target || SDL_MUSTLOCK(target) ||
      (target->format->format != SDL_PIXELFORMAT_RGB888 &&
       target->format->format != SDL_PIXELFORMAT_ARGB8888))
    return false;
  SDL_Rect area = rect;
  if (!ClipForStraightWrite(area, target)) return true;
  // dst * (1 - a) + c * a, two channels at a time; the top byte is left as it is.
  const Uint32 a = color.a, inv = 255 - a;
  const Uint32 c = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
  const Uint32 rbAdd = (c & 0xff00ff) * a + 0x800080, gAdd = (c & 0xff00) * a + 0x8000;
  for (int y = area.y; y < area.y + area.h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                            static_cast<size_t>(y) * target->pitch) +
                  area.x;
    for (int x = 0; x < area.w; ++x) {
      const Uint32 d = row[x];
      Uint32 rb = (d & 0xff00ff) * inv + rbAdd;
      rb = ((rb + ((rb >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
      Uint32 g = (d & 0xff00) * inv + gAdd;
      g = ((g + ((g >> 8) & 0xff00)) >> 8) & 0xff00;
      row[x] = (d & 0xff000000) | rb | g;
    }
  }
  return true;
}

// A picture at a size it has no copy for (one frame of a popup growing): the nearest pixel,
// blended by its alpha, straight onto the window's pixels. Most pixels of the art are fully
// opaque or fully clear, and take the short ways.
bool SdlRendererQuads::BlitNearest(SDL_Surface* source, const SDL_Rect& part, const SDL_Rect& to,
                                   SDL_Surface* target) {
  const Uint32 f = target->format->format;
  if (source->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      (f != SDL_PIXELFORMAT_ARGB8888 && f != SDL_PIXELFORMAT_RGB888) || SDL_MUSTLOCK(source) ||
      SDL_MUSTLOCK(target) || to.w <= 0 || to.h <= 0)
    return false;
  SDL_Rect area = to;
  if (!ClipForStraightWrite(area, target)) return true;
  columns_.resize(static_cast<size_t>(area.w));
  for (int x = 0; x < area.w; ++x) {
    const int64_t sx = (static_cast<int64_t>(area.x - to.x + x) * 2 + 1) * part.w / (2 * to.w);
    columns_[static_cast<size_t>(x)] = part.x + static_cast<int>(std::min<int64_t>(sx, part.w - 1));
  }
  for (int y = 0; y < area.h; ++y) {
    const int64_t sy = (static_cast<int64_t>(area.y - to.y + y) * 2 + 1) * part.h / (2 * to.h);
    const Uint32* from = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(source->pixels) +
        static_cast<size_t>(part.y + std::min<int64_t>(sy, part.h - 1)) * source->pitch);
    Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                            static_cast<size_t>(area.y + y) * target->pitch) +
                  area.x;
    for (int x = 0; x < area.w; ++x) {
      const Uint32 s = from[columns_[static_cast<size_t>(x)]];
      const Uint32 a = s >> 24;
      if (a == 0) continue;
      if (a == 255) {
        out[x] = s;
        continue;
      }
      // dst * (1 - a) + src * a, two channels at a time
      const Uint32 d = out[x];
      const Uint32 inv = 255 - a;
      Uint32 rb = (s & 0xff00ff) * a + (d & 0xff00ff) * inv + 0x800080;
      rb = ((rb + ((rb >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
      Uint32 g = (s & 0xff00) * a + (d & 0xff00) * inv + 0x8000;
      g = ((g + ((g >> 8) & 0xff00)) >> 8) & 0xff00;
      out[x] = (d & 0xff000000) | rb | g;
    }
  }
  return true;
}

bool SdlRendererQuads::BlitStraight(SDL_Surface* source, const SDL_Rect& part, const SDL_Rect& to,
                                    bool opaque) {
  // The software renderer draws into the window's own pixels; nothing else may be drawn
  // there (a render target, a renderer of a plain surface).
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  if (!window || SDL_GetRenderTarget(renderer_)) return false;
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return false;
  SDL_Surface* copy = ScaledSurface(source, part, to.w, to.h, opaque, target->format->format);
  if (!copy) return BlitNearest(source, part, to, target);
  SDL_RenderFlush(renderer_);  // what is queued is drawn first, in order
  SDL_Rect before;
  SDL_GetClipRect(target, &before);
  SDL_Rect clip;
  SDL_RenderGetClipRect(renderer_, &clip);
  SDL_SetClipRect(target, SDL_RenderIsClipEnabled(renderer_) ? &clip : nullptr);
  SDL_Rect at = to;
  const bool drawn = SDL_BlitSurface(copy, nullptr, target, &at) == 0;
  SDL_SetClipRect(target, &before);  // the renderer keeps its own idea of the clip
  return drawn;
}

bool SdlRendererQuads::Draw(SDL_Texture* texture, SDL_Surface* source, const SDL_Vertex v[4],
                            SDL_BlendMode blend, bool opaque) {
  if (!texture || !software_) return false;
  // One colour, and a part of the picture laid square on the corners in order.
  for (int i = 1; i < 4; ++i)
    if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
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
  if (!Near(v[0].position.x + ax + bx, v[2].position.x, 0.05f) ||
      !Near(v[0].position.y + ay + by, v[2].position.y, 0.05f) ||
      std::fabs(ax * bx + ay * by) > 1e-3f * w * h)
    return false;

  // SDL rows run down, so the bottom-left corner comes first and "up" is -y.
  bool flipX = u1<u0, flipY = vt> vb;
  const bool mirrored = ax * by - ay * bx > 0;  // counter-clockwise in y-up is negative here
  if (mirrored) flipY = !flipY;
  const double angle = std::atan2(ay, ax) * (180.0 / 3.14159265358979323846);
  const float cx = (v[0].position.x + v[2].position.x) * 0.5f;
  const float cy = (v[0].position.y + v[2].position.y) * 0.5f;
  const SDL_RendererFlip flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                              (flipY ? SDL_FLIP_VERTICAL : 0));
  const SDL_Color c = v[0].color;

  // An upright rectangle is snapped to whole pixels by its edges, so pieces that meet
  // (nine-slices, a wrapped texture) meet without a seam.
  const bool upright = std::fabs(angle) < 0.01 || std::fabs(std::fabs(angle) - 180) < 0.01;
  SDL_Rect snapped{0, 0, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
  if (upright) {
    const float x0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x}),
                x1 = std::max({v[0].position.x, v[1].position.x, v[2].position.x}),
                y0 = std::min({v[0].position.y, v[2].position.y, v[3].position.y}),
                y1 = std::max({v[0].position.y, v[2].position.y, v[3].position.y});
    snapped.x = static_cast<int>(std::lround(x0));
    snapped.y = static_cast<int>(std::lround(y0));
    snapped.w = static_cast<int>(std::lround(x1)) - snapped.x;
    snapped.h = static_cast<int>(std::lround(y1)) - snapped.y;
    if (snapped.w <= 0 || snapped.h <= 0) return true;
  }
  // Upside down is the same rectangle flipped both ways.
  int uprightFlip = flip;
  if (upright && std::fabs(angle) > 90) uprightFlip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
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
      from = nullptr;
    }
  }
  SDL_SetTextureBlendMode(t, blend);
  // Scaled as it is drawn (a size on the move): the nearest pixel, a fraction of the cost of
  // blending four, for a frame or two of motion.
  SDL_ScaleMode mode = SDL_ScaleModeLinear;
  const bool scaledNow = t == texture && !asIs;
  if (scaledNow) {
    SDL_GetTextureScaleMode(t, &mode);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  }
  struct RestoreMode {
    SDL_Texture* t;
    bool on;
    SDL_ScaleMode mode;
    SDL_Renderer* r;
    ~RestoreMode() {
      if (!on) return;
      SDL_RenderFlush(r);  // the copy is drawn when the queue runs, with the mode then set
      SDL_SetTextureScaleMode(t, mode);
    }
  } restore{t, scaledNow, mode, renderer_};
  if (upright) {
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    if (uprightFlip == SDL_FLIP_NONE)
      SDL_RenderCopy(renderer_, t, from, &snapped);
    else
      SDL_RenderCopyEx(renderer_, t, from, &snapped, 0, nullptr,
                       static_cast<SDL_RendererFlip>(uprightFlip));
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return true;
  }
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
  const SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
  SDL_RenderCopyExF(renderer_, t, from, &dst, angle, nullptr, flip);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return true;
}

}  // namespace ht
