/*
 * Keeps a table of textures indexed by sprite id and fills an entry the first time Get asks for
 * it. Pixels and Opaque load nothing themselves and just look at what Get has left, so call Get
 * first for an id. When the catalog's generation changes, Get frees the whole table, and textures
 * and surfaces handed out earlier are no longer valid.
 */
#include "platform/sdl/SdlTextures.h"

#include <SDL_image.h>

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

}  // namespace

// Destroys textures, so the renderer must still exist at this point.
SdlTextures::~SdlTextures() {
  DropAll();
}

void SdlTextures::DropAll() {
  for (Entry& e : entries_) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    if (e.pixels) SDL_FreeSurface(e.pixels);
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
  // The reference is taken only after growing, because a resize can move the entries.
  Entry& e = entries_[static_cast<size_t>(id)];
  if (e.state == State::Loaded) return e.texture;
  if (e.state == State::Failed) return nullptr;
  const SpriteInfo* info = catalog.ById(id);
  // Marked failed up front, so each early return below leaves it that way and the file is not
  // tried again until the catalog's generation changes.
  e.state = State::Failed;
  if (!info) return nullptr;
  SDL_Surface* surface = IMG_Load(info->path.c_str());
  if (!surface) {
    Log::Error("sprite \"" + info->name + "\" could not be decoded (" + IMG_GetError() +
               "); drawing a placeholder");
    return nullptr;
  }
  e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  // Has to look at the surface before it may be freed just below.
  e.opaque = e.texture && EveryPixelOpaque(surface);
  if (keepPixels_ && e.texture)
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
