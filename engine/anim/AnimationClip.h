#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ht {

class GameObject;

// What a track writes on its target object.
enum class AnimProperty {
  Position,   // local x and y; depth is left to the scene (it orders drawing)
  PositionX,  // local x only
  PositionY,  // local y only
  Scale,      // local x and y scale
  Rotation,   // local rotation about Z, degrees
  Color,      // the whole tint of every ColorTarget on the target
  Alpha,      // only the tint's alpha
  Active,     // the target's own active flag
  Sprite,     // the picture of every SpriteTarget on the target
};

struct AnimKey {
  float time = 0;
  // Numbers in property order: x y | x | y | x y | degrees | r g b a | a | 0 or 1.
  std::array<float, 4> value{};
  std::string sprite;
};

struct AnimTrack {
  std::string path;  // child path from the animator's object, "" for the object itself
  AnimProperty property = AnimProperty::Position;
  bool step = false;          // hold each key until the next (always so for active/sprite)
  std::vector<AnimKey> keys;  // by time; never empty once loaded

  // Writes the track's value at `time` (seconds into the clip) on `target`.
  void Apply(GameObject& target, float time) const;
};

struct AnimEvent {
  float time = 0;
  std::string operation;  // sent by name to the animator's object
  MessageArg arg;
};

// One state's motion: tracks sampled at the state's time, events fired as it passes them.
struct AnimationClip {
  float length = 0;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  // by time; equal times keep file order
};

}  // namespace ht
