/*
 * Turns the scene tree into lists of what shows on the field: zombies, coins, spikes and the
 * lesson overlay. Look() drives it with a rising clock. It refreshes the candidate list when the
 * tree's structure version has changed, then reads each candidate that is still active, so the
 * costly walk and the cheap reading are apart. Things seen are matched by object id to a sorted
 * memory, which supplies velocities and the ages that SeenFor() and LookHeldFor() answer. The
 * lists are rebuilt at each look, while the memory outlives a thing's short absence.
 */
#include "platform/common/FieldView.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ObjectPath.h"
#include "engine/ui/Text.h"

namespace ht {
namespace {

// A body's reach is a little less than half its picture: the picture has air around it.
constexpr float kReachOfPicture = 0.38f;
// Memories of things not seen for this long are dropped.
constexpr double kForgetSeconds = 5.0;
// A scene holds a few hundred objects; the walk stops far beyond that.
constexpr int kMaxDepth = 16;

// The lesson overlay's pieces, as the game scene lays them out.
constexpr std::string_view kOverlayRing = "TutorialHolder/Highlight";
// The holder carries the turn and the hand below it the animation, so ReadLesson() needs both
// paths.
constexpr std::string_view kOverlayHandHolder = "TutorialHolder/HandHolder";
constexpr std::string_view kOverlayHand = "TutorialHolder/HandHolder/Hand";
constexpr std::string_view kOverlayPanel = "TutorialHolder/TutorialTextHolder";
constexpr std::string_view kOverlayText =
    "TutorialHolder/TutorialTextHolder/AnimationHolder/TutorialText";
constexpr std::string_view kOverlayCross = "TutorialHolder/DontClickX";

// A missing object and an inactive one both give nullptr, so callers treat them alike as not
// shown.
const GameObject* Showing(const Runtime& runtime, std::string_view path) {
  const GameObject* o = FindObjectPath(runtime, path);
  return o && o->activeInHierarchy() ? o : nullptr;
}

// substr() clamps the length, so a string shorter than the prefix compares unequal instead of
// reading past its end.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The first drawn picture of a zombie or a child below `o`, depth first, active only.
SpriteRenderer* BodyPicture(GameObject& o, int depth = 0) {
  if (!o.activeInHierarchy() || depth > kMaxDepth) return nullptr;
  // A renderer that is disabled or draws something else does not end the search; the children are
  // still tried.
  if (auto* s = o.GetComponent<SpriteRenderer>();
      s && s->enabled() && (StartsWith(s->sprite, "zombie_") || StartsWith(s->sprite, "child_")))
    return s;
  for (const auto& c : o.children())
    if (SpriteRenderer* s = BodyPicture(*c, depth + 1)) return s;
  return nullptr;
}

// Searches the whole tree below the zombie's own object, not just below its body picture, and
// wants the exact sprite name.
bool ShowsBubble(GameObject& o, int depth = 0) {
  if (!o.activeInHierarchy() || depth > kMaxDepth) return false;
  if (auto* s = o.GetComponent<SpriteRenderer>(); s && s->enabled() && s->sprite == "shield_bubble")
    return true;
  for (const auto& c : o.children())
    if (ShowsBubble(*c, depth + 1)) return true;
  return false;
}

}  // namespace

// Matches by prefix, so numbered frames of one animation share a look: "zombie_splat" followed by
// any suffix is Gone. An empty name falls through to Tap.
Look LookOfSprite(std::string_view sprite) {
  if (StartsWith(sprite, "zombie_splat") || StartsWith(sprite, "zombie_burnt")) return Look::Gone;
  if (StartsWith(sprite, "child_") || StartsWith(sprite, "zombie_flying")) return Look::Avoid;
  if (StartsWith(sprite, "zombie_levitating_ghost")) return Look::Wait;
  if (StartsWith(sprite, "zombie_skater_ride")) return Look::SlideSideways;
  if (StartsWith(sprite, "zombie_trashcan_drive")) return Look::SlideUp;
  return Look::Tap;
}

void FieldView::Look(Runtime& runtime, double now) {
  const double dt = now - lastLook_;
  lastLook_ = now;
  zombies_.clear();
  coins_.clear();
  spikes_.clear();
  // Candidates are raw pointers into the tree, so they must be gathered again before use whenever
  // the runtime or its structure version differs.
  if (gatheredFor_ != &runtime || gatheredVersion_ != runtime.structureVersion()) Gather(runtime);
  for (const Candidate& c : candidates_)
    if (!c.root->IsDestroyed() && c.object->activeInHierarchy()) See(c);
  for (SeenThing& z : zombies_) {
    // The reference points into a vector that the next Remember() may grow, so it is used up
    // within this pass.
    Memory& m = Remember(z.id, now);
    // The old place counts only if it was seen within the last two steps; an older one would give
    // a false speed. It must be read before m.at is overwritten below. With dt 0.02, a move of 0.1
    // units gives 5 units per second.
    if (dt > 0 && m.lastSeen < now && m.lastSeen >= now - 2 * dt)
      z.velocity = (z.at - m.at) * static_cast<float>(1.0 / dt);
    // Looks are compared, not sprite names, so a change of animation frame within one look does
    // not restart the clock. An empty sprite marks a memory just made.
    if (m.sprite.empty() || LookOfSprite(m.sprite) != z.look) m.lookSince = now;
    m.sprite = z.sprite;
    m.at = z.at;
    m.lastSeen = now;
  }
  for (const SeenThing& c : coins_) Remember(c.id, now).lastSeen = now;
  ReadLesson(runtime);
  // erase_if keeps the order of the rest, which the binary searches need. An id seen again after
  // being dropped starts anew, with SeenFor() back at zero.
  std::erase_if(memory_, [&](const Memory& m) { return m.lastSeen < now - kForgetSeconds; });
}

// Finds the memory of `id`, or inserts a new one at its sorted place.
FieldView::Memory& FieldView::Remember(uint64_t id, double now) {
  auto it = std::lower_bound(memory_.begin(), memory_.end(), id,
                             [](const Memory& m, uint64_t i) { return m.id < i; });
  if (it == memory_.end() || it->id != id) {
    Memory m;
    m.id = id;
    m.firstSeen = m.lookSince = now;
    m.lastSeen = -1;
    it = memory_.insert(it, std::move(m));
  }
  return *it;
}

// The lookup without insertion: an unknown id gives nullptr, which SeenFor() and LookHeldFor()
// turn into 0 seconds.
const FieldView::Memory* FieldView::Recall(uint64_t id) const {
  auto it = std::lower_bound(memory_.begin(), memory_.end(), id,
                             [](const Memory& m, uint64_t i) { return m.id < i; });
  return it != memory_.end() && it->id == id ? &*it : nullptr;
}

double FieldView::SeenFor(uint64_t id, double now) const {
  const Memory* m = Recall(id);
  return m ? now - m->firstSeen : 0;
}

double FieldView::LookHeldFor(uint64_t id, double now) const {
  const Memory* m = Recall(id);
  return m ? now - m->lookSince : 0;
}

void FieldView::Gather(const Runtime& runtime) {
  gatheredFor_ = &runtime;
  gatheredVersion_ = runtime.structureVersion();
  candidates_.clear();
  for (const auto& root : runtime.roots()) Walk(*root, *root);
}

// Every object, shown or not (whether it shows is asked each look). A zombie or a coin is
// seen whole: nothing inside one is looked at apart.
void FieldView::Walk(GameObject& o, const GameObject& root) {
  if (o.CompareTag("Enemy") || o.CompareTag("Friend")) {
    candidates_.push_back({&o, &root, Kind::Zombie});
    return;
  }
  if (o.CompareTag("Coin")) {
    candidates_.push_back({&o, &root, Kind::Coin});
    return;
  }
  // Spikes are known by name, not tag, and the walk goes on below them, so nested spikes get boxes
  // of their own.
  if (o.name.find("Spikes") != std::string::npos) candidates_.push_back({&o, &root, Kind::Spikes});
  for (const auto& c : o.children()) Walk(*c, root);
}

void FieldView::See(const Candidate& c) {
  GameObject& o = *c.object;
  switch (c.kind) {
    case Kind::Zombie:
      SeeZombie(o, lastLook_);
      return;
    case Kind::Coin: {
      SeenThing coin;
      coin.id = o.id();
      coin.at = o.transform().position().xy();
      coin.radius = 0.45f;
      // A coin flying to the bag has shrunk or left its place; its picture still shows.
      if (auto* s = o.GetComponentInChildren<SpriteRenderer>(); s && s->enabled())
        coins_.push_back(std::move(coin));
      return;
    }
    case Kind::Spikes:
      if (auto* s = o.GetComponent<SpriteRenderer>(); s && s->enabled()) {
        // The box is centred on the object: at (2, 1) with a draw size of 1 by 0.5 it spans (1.5,
        // 0.75) to (2.5, 1.25).
        const Vec2 at = o.transform().position().xy();
        const Vec2 half = s->DrawSize() * 0.5f;
        spikes_.push_back({at - half, at + half});
      }
      return;
  }
}

void FieldView::ReadLesson(const Runtime& runtime) {
  // Starts from defaults, so a piece that is hidden now leaves nothing over from the last look. A
  // ring or a cross alone does not set `shown`; the panel or the hand does.
  SeenLesson seen;
  if (Showing(runtime, kOverlayPanel)) {
    if (const GameObject* label = Showing(runtime, kOverlayText))
      if (const Text* text = label->GetComponent<Text>()) seen.text = text->text;
    seen.shown = true;
  }
  if (const GameObject* ring = Showing(runtime, kOverlayRing)) {
    seen.ring = true;
    seen.ringAt = ring->transform().position().xy();
  }
  if (const GameObject* hand = Showing(runtime, kOverlayHand)) {
    if (const Animator* animator = hand->GetComponent<Animator>())
      seen.gesture = animator->currentStateName();
    if (const GameObject* holder = Showing(runtime, kOverlayHandHolder))
      seen.handTurned = std::abs(holder->transform().localRotation()) > 45;
    seen.shown = true;
  }
  if (const GameObject* cross = Showing(runtime, kOverlayCross)) {
    seen.cross = true;
    seen.crossAt = cross->transform().position().xy();
  }
  lesson_ = std::move(seen);
}

void FieldView::SeeZombie(GameObject& o, double) {
  SpriteRenderer* body = BodyPicture(o);
  // Without a drawn body the zombie is left out of this look, and its memory starts to age.
  if (!body) return;
  SeenThing z;
  z.id = o.id();
  z.at = o.transform().position().xy();
  z.sprite = body->sprite;
  z.look = LookOfSprite(z.sprite);
  z.shielded = ShowsBubble(o);
  z.protector = StartsWith(z.sprite, "zombie_protector");
  const Vec2 size = body->DrawSize();
  // The longer side counts: a picture of 2 by 1.5 units gives a radius of 0.76.
  z.radius = kReachOfPicture * std::max(size.x, size.y);
  zombies_.push_back(std::move(z));
}

}  // namespace ht
