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
}

SdlRendererQuads::~SdlRendererQuads() {
  Clear();
}

void SdlRendererQuads::Erase(std::map<Key, ScaledCopy>::iterator it) {
  SDL_DestroyTexture(it->second.texture);
  scaledPixels_ -= it->second.pixels;
  scaled_.erase(it);
}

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
    if (frame_ - it->second.lastUsed > kKeepFrames) Erase(it);
    it = next;
  }
  ++frame_;
}

SDL_Texture* SdlRendererQuads::ScaledTexture(SDL_Surface* source, const SDL_Rect& part, int w,
                                             int h) {
  const Key key{source, part.x, part.y, part.w, part.h, w, h};
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (pixels > kMaxScaledPixels / 4) return nullptr;  // huge: let SDL scale it each time
  while (!scaled_.empty() &&
         (scaled_.size() >= kMaxScaled || scaledPixels_ + pixels > kMaxScaledPixels))
    Erase(std::min_element(scaled_.begin(), scaled_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUsed < b.second.lastUsed;
    }));
  SDL_Surface* argb = source->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? source
                          : SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* out =
      argb ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Rect from = part;
  if (out && SDL_SoftStretchLinear(argb, &from, out, nullptr) == 0) {
    texture = SDL_CreateTextureFromSurface(renderer_, out);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  if (out) SDL_FreeSurface(out);
  if (argb && argb != source) SDL_FreeSurface(argb);
  if (texture) {
    scaled_[key] = {texture, pixels, frame_};
    scaledPixels_ += pixels;
  }
  return texture;
}

bool SdlRendererQuads::Draw(SDL_Texture* texture, SDL_Surface* source, const SDL_Vertex v[4]) {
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
  // The software renderer scales (and rotates) every copy anew: give it the part at its
  // drawn size already, and upright untinted ones go out as plain blits.
  SDL_Texture* t = texture;
  const SDL_Rect* from = &part;
  const bool asIs = snapped.w == part.w && snapped.h == part.h;
  if (source && !asIs) {
    if (SDL_Texture* scaled = ScaledTexture(source, part, snapped.w, snapped.h)) {
      SDL_BlendMode mode;
      SDL_GetTextureBlendMode(texture, &mode);
      SDL_SetTextureBlendMode(scaled, mode);
      t = scaled;
      from = nullptr;
    }
  }
  if (upright) {
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    // Upside down is the same rectangle flipped both ways.
    int f = flip;
    if (std::fabs(angle) > 90) f ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    if (f == SDL_FLIP_NONE)
      SDL_RenderCopy(renderer_, t, from, &snapped);
    else
      SDL_RenderCopyEx(renderer_, t, from, &snapped, 0, nullptr, static_cast<SDL_RendererFlip>(f));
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
