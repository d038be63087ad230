#include "platform/sdl/SdlTextures.h"

#include <SDL_image.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/SpriteCatalog.h"

namespace ht {
namespace {

bool EveryPixelOpaque(SDL_Surface* surface) {
  if (SDL_HasColorKey(surface)) return false;
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette) return true;
  // Pictures saved with an alpha channel they do not use, palettes with see-through entries:
  // look at the pixels themselves, once.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  // False is the cautious answer: an opaque picture that is blended still looks right.
  if (!argb) return false;
  bool opaque = true;
  for (int y = 0; y < argb->h && opaque; ++y) {
    // Rows are stepped by pitch, which is in bytes and may exceed 4 * w.
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                        static_cast<size_t>(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      if ((row[x] >> 24) != 0xff) {
        opaque = false;
        break;
      }
  }
  SDL_FreeSurface(argb);
  return opaque;
}

// The picture as a texture whose own pixels the software renderer lets us read, so no
// second copy is kept: `view` is set to a surface over them. nullptr when that cannot be
// done here (the caller then keeps a copy of its own).
SDL_Texture* ReadableTexture(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Surface** view) {
  *view = nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
  void* pixels = nullptr;
  int pitch = 0;
  if (texture && SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch) == 0 &&
      SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    // Locking promises memory to write, not the picture: make sure it is the picture.
    const size_t row = static_cast<size_t>(argb->w) * 4;
    bool same = pitch >= static_cast<int>(row);
    for (int y = 0; y < argb->h && same; ++y)
      same = std::memcmp(
                 static_cast<const Uint8*>(pixels) + static_cast<size_t>(y) * pitch,
                 static_cast<const Uint8*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                 row) == 0;
    if (same)
      *view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, argb->w, argb->h, 32, pitch,
                                                 SDL_PIXELFORMAT_ARGB8888);
    SDL_UnlockTexture(texture);
  }
  SDL_FreeSurface(argb);
  if (!*view && texture) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  return texture;
}

}  // namespace

// Destroys textures, so the renderer must still exist at this point.
SdlTextures::~SdlTextures() {
  DropAll();
}

void SdlTextures::DropAll() {
  for (Entry& e : entries_) {
    if (e.pixels) SDL_FreeSurface(e.pixels);  // a view over the texture's pixels goes first
    if (e.texture) SDL_DestroyTexture(e.texture);
  }
  entries_.clear();
}

int SdlTextures::loadedCount() const {
  int n = 0;
  for (const Entry& e : entries_) n += e.state == State::Loaded;
  return n;
}

SDL_Surface* SdlTextures::Pixels(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= entries_.size()) return nullptr;
  return entries_[static_cast<size_t>(id)].pixels;
}

bool SdlTextures::Opaque(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= entries_.size()) return false;
  const Entry& e = entries_[static_cast<size_t>(id)];
  return e.state == State::Loaded && e.opaque;
}

SDL_Texture* SdlTextures::Get(int id) {
  SpriteCatalog& catalog = SpriteCatalog::Get();
  if (catalog.generation() != generation_) {
    DropAll();  // the catalog started over: ids mean other sprites now
    generation_ = catalog.generation();
  }
  if (id < 0) return nullptr;
  if (static_cast<size_t>(id) >= entries_.size()) entries_.resize(static_cast<size_t>(id) + 1);
  Entry& e = entries_[static_cast<size_t>(id)];
  if (e.state == State::Loaded) return e.texture;
  if (e.state == State::Failed) return nullptr;
  const SpriteInfo* info = catalog.ById(id);
  e.state = State::Failed;
  if (!info) return nullptr;
  SDL_Surface* surface = IMG_Load(info->path.c_str());
  if (!surface) {
    Log::Error("sprite \"" + info->name + "\" could not be decoded (" + IMG_GetError() +
               "); drawing a placeholder");
    return nullptr;
  }
  // The software renderer scales from the pixels: it reads them from the texture itself
  // where it can, and only otherwise keeps the decoded picture beside it.
  if (keepPixels_) e.texture = ReadableTexture(renderer_, surface, &e.pixels);
  if (!e.texture) e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  e.opaque = e.texture && EveryPixelOpaque(surface);
  if (keepPixels_ && e.texture && !e.pixels)
    e.pixels = surface;
  else
    SDL_FreeSurface(surface);
  if (!e.texture) {
    Log::Error("sprite \"" + info->name + "\" could not become a texture (" + SDL_GetError() +
               "); drawing a placeholder");
    return nullptr;
  }
  SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
  e.state = State::Loaded;
  return e.texture;
}

}  // namespace ht
