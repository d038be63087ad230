#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace ht {

class GameObject;
class Runtime;

// What a zombie's picture tells a player to do with it.
enum class Look {
  Tap,            // a walker, or a layer that a tap peels
  SlideSideways,  // riding a skateboard
  SlideUp,        // hidden in a trash can
  Wait,           // a see-through ghost: touches pass through it for now
  Avoid,          // a child or a flying zombie: never touch
  Gone,           // a splat or a burnt husk
};

// The look a sprite name shows; sprites the game does not use for zombies read as Tap.
Look LookOfSprite(std::string_view sprite);

// One thing on the field as a player sees it this frame: where its picture is, what it
// looks like and whether a shield bubble covers it. Nothing here is read from game code.
struct SeenThing {
  uint64_t id = 0;
  Vec2 at;        // world units
  Vec2 velocity;  // world units per second, from the last two looks
  Look look = Look::Tap;
  std::string sprite;
  bool shielded = false;
  bool protector = false;  // the protector, whose shield covers the others
  float radius = 0.7f;     // how far from `at` a touch reaches it
};

struct SeenBox {
  Vec2 min, max;  // world units
  bool Contains(Vec2 p, float margin) const {
    return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin &&
           p.y <= max.y + margin;
  }
};

// The lesson overlay as a player reads it: the ring around what it is about, the hand's
// gesture (and whether it is turned to point upwards), the cross on what must not be
// touched, and the panel's text.
struct SeenLesson {
  bool shown = false;
  std::string text;  // "" while the panel is hidden
  bool ring = false;
  Vec2 ringAt;
  std::string gesture;  // the hand's animation; "" while the hand is hidden
  bool handTurned = false;
  bool cross = false;
  Vec2 crossAt;
  bool operator==(const SeenLesson&) const = default;
};

// The bot's eyes: each frame it looks at the scene's shown zombies ("Enemy", "Friend"),
// coins ("Coin") and spikes and keeps what a player would see of them. Which objects
// those are is found by a walk of the tree, done again only when the tree's structure
// changes (objects added, removed or moved; tags and names are as built).
class FieldView {
 public:
  void Look(Runtime& runtime, double now);

  const std::vector<SeenThing>& zombies() const { return zombies_; }
  const std::vector<SeenThing>& coins() const { return coins_; }
  const std::vector<SeenBox>& spikes() const { return spikes_; }
  const SeenLesson& lesson() const { return lesson_; }
  // Seconds since the thing was first seen, and since its look last changed.
  double SeenFor(uint64_t id, double now) const;
  double LookHeldFor(uint64_t id, double now) const;

 private:
  struct Memory {
    uint64_t id = 0;
    double firstSeen = 0, lookSince = 0;
    Vec2 at;
    std::string sprite;
    double lastSeen = 0;
  };
  enum class Kind { Zombie, Coin, Spikes };
  struct Candidate {
    GameObject* object;
    const GameObject* root;  // a root being destroyed hides all of its tree
    Kind kind;
  };
  void Gather(const Runtime& runtime);
  void Walk(GameObject& o, const GameObject& root);
  void See(const Candidate& c);
  void ReadLesson(const Runtime& runtime);
  void SeeZombie(GameObject& o, double now);
  Memory& Remember(uint64_t id, double now);
  const Memory* Recall(uint64_t id) const;

  std::vector<SeenThing> zombies_, coins_;
  std::vector<SeenBox> spikes_;
  SeenLesson lesson_;
  std::vector<Memory> memory_;  // by id, kept sorted
  double lastLook_ = 0;
  std::vector<Candidate> candidates_;  // in tree order
  const Runtime* gatheredFor_ = nullptr;
  uint64_t gatheredVersion_ = 0;
};

}  // namespace ht
