/*
 * Finds sprites by name, reading only the PNG header for the size, and caches successes and
 * failures alike. Find fills the cache on first use, and ById serves the ids it gave out. A change
 * of asset root empties everything on the next Find.
 */
#include "engine/render/SpriteCatalog.h"

#include <cstdint>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace ht {

SpriteCatalog& SpriteCatalog::Get() {
  static SpriteCatalog catalog;
  return catalog;
}

bool SpriteCatalog::ReadPngSize(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, then width and
  // height at offsets 16 and 20, so 24 bytes are enough. The outputs are written only on success.
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (h[i] != kSignature[i]) return false;
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
  // PNG stores numbers high byte first: 0 0 1 0 reads as 256.
  auto be32 = [&](int at) {
    return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) |
           uint32_t(h[at + 3]);
  };
  const uint32_t w = be32(16), hh = be32(20);
  // PNG allows 2^31 - 1; anything near that is a damaged file, not a sprite.
  constexpr uint32_t kMaxSide = 16384;
  if (w == 0 || hh == 0 || w > kMaxSide || hh > kMaxSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(hh);
  return true;
}

const SpriteInfo* SpriteCatalog::Find(const std::string& name) {
  if (name.empty()) return nullptr;
  if (root_ != Assets::Root()) {
    Reset();
    root_ = Assets::Root();
  }
  auto it = byName_.find(name);
  // A negative entry marks an earlier failure, so the error is logged once and the disk is not
  // read again; a file added later is noticed only after a Reset.
  if (it != byName_.end()) return it->second < 0 ? nullptr : sprites_[it->second].get();

  auto info = std::make_unique<SpriteInfo>();
  info->name = name;
  // The name becomes part of a file path, so it is checked before the path is built.
  if (!Assets::IsSafeName(name)) {
    Log::Error("sprite name \"" + name + "\" refused; drawing a placeholder");
    byName_[name] = -1;
    return nullptr;
  }
  info->path = Assets::Root() + "/sprites/" + name + ".png";
  if (!ReadPngSize(info->path, info->width, info->height)) {
    Log::Error("sprite \"" + name + "\" missing or not a PNG (" + info->path +
               "); drawing a placeholder");
    byName_[name] = -1;
    return nullptr;
  }
  // The id is the index the sprite is about to take, which ById relies on. Failed names use up no
  // id.
  info->id = static_cast<int>(sprites_.size());
  byName_[name] = info->id;
  sprites_.push_back(std::move(info));
  return sprites_.back().get();
}

const SpriteInfo* SpriteCatalog::ById(int id) const {
  if (id < 0 || id >= static_cast<int>(sprites_.size())) return nullptr;
  return sprites_[static_cast<size_t>(id)].get();
}

// Ids start again from 0 and SpriteInfo pointers handed out earlier become invalid; the generation
// number changes with each reset.
void SpriteCatalog::Reset() {
  byName_.clear();
  sprites_.clear();
  ++generation_;
}

}  // namespace ht
