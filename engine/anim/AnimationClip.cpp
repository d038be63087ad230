/*
 * Applies one animation track to a game object: the track is sampled at a time, and the result
 * goes to the transform, the active flag or the behaviours that accept a colour or sprite. No
 * playback position is kept here, so time may jump either way. Keys must be sorted by time, as the
 * lookup is a binary search.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/anim/ColorTarget.h"
#include "engine/anim/SpriteTarget.h"
#include "engine/core/GameObject.h"

namespace ht {
namespace {

// The keys around `time`: before the first and after the last the end key holds.
AnimKey Sample(const AnimTrack& track, float time) {
  const std::vector<AnimKey>& keys = track.keys;
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const AnimKey& k) { return t < k.time; });
  // Needs at least one key, which Apply makes sure of before calling.
  if (after == keys.begin()) return keys.front();
  if (after == keys.end()) return keys.back();
  // The last key at or before the time, so a time exactly on a key gives that key, and the later
  // of two keys sharing a time wins.
  const AnimKey& a = *(after - 1);
  const AnimKey& b = *after;
  if (track.step) return a;
  const float span = b.time - a.time;
  // With keys at 1 and 3, time 1.5 gives 0.25, so values 10 and 20 blend to 12.5.
  const float f = span > 0 ? (time - a.time) / span : 1.0f;
  // Starting from the earlier key keeps its sprite until the next key's time is reached; only the
  // numbers blend.
  AnimKey out = a;
  out.time = time;
  for (size_t i = 0; i < out.value.size(); ++i) out.value[i] = Lerp(a.value[i], b.value[i], f);
  return out;
}

template <class T, class F>
void ForEachTarget(GameObject& target, F&& f) {
  // Index loop: a renderer's setter is not expected to add behaviours, but may.
  for (size_t i = 0; i < target.behaviours().size(); ++i)
    if (auto* t = ComponentCast<T>(target.behaviours()[i].get())) f(*t);
}

}  // namespace

void AnimTrack::Apply(GameObject& target, float time) const {
  if (keys.empty()) return;
  const AnimKey k = Sample(*this, time);
  const std::array<float, 4>& v = k.value;
  Transform& tr = target.transform();
  switch (property) {
    case AnimProperty::Position: {
      const Vec3 p = tr.localPosition();
      tr.SetLocalPosition({v[0], v[1], p.z});
      break;
    }
    case AnimProperty::PositionX: {
      const Vec3 p = tr.localPosition();
      tr.SetLocalPosition({v[0], p.y, p.z});
      break;
    }
    case AnimProperty::PositionY: {
      const Vec3 p = tr.localPosition();
      tr.SetLocalPosition({p.x, v[0], p.z});
      break;
    }
    case AnimProperty::Scale: {
      const Vec3 s = tr.localScale();
      tr.SetLocalScale({v[0], v[1], s.z});
      break;
    }
    case AnimProperty::Rotation:
      tr.SetLocalRotation(v[0]);
      break;
    case AnimProperty::Color:
      ForEachTarget<ColorTarget>(target, [&](ColorTarget& c) {
        c.SetAnimatedColor({v[0], v[1], v[2], v[3]});
      });
      break;
    case AnimProperty::Alpha:
      ForEachTarget<ColorTarget>(target, [&](ColorTarget& c) {
        // Read from each target in turn, so that each keeps its own red, green and blue.
        Color col = c.GetAnimatedColor();
        col.a = v[0];
        c.SetAnimatedColor(col);
      });
      break;
    case AnimProperty::Active:
      // Any nonzero value activates, so a blend from 0 to 1 without step switches on just after
      // the first key.
      target.SetActive(v[0] != 0);
      break;
    case AnimProperty::Sprite:
      // Only on a change: a renderer may look the picture up on every set.
      ForEachTarget<SpriteTarget>(target, [&](SpriteTarget& s) {
        if (s.GetAnimatedSprite() != k.sprite) s.SetAnimatedSprite(k.sprite);
      });
      break;
  }
}

}  // namespace ht
