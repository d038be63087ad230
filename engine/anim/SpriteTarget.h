#pragma once

#include <string>

namespace ht {

// A behaviour whose picture animator sprite tracks may swap (sprite renderers, images).
// Sprites are named as the asset loader knows them.
class SpriteTarget {
 public:
  virtual ~SpriteTarget() = default;
  virtual std::string GetAnimatedSprite() const = 0;
  virtual void SetAnimatedSprite(const std::string& sprite) = 0;
};

}  // namespace ht
