#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Shape2D.h"

namespace ht {

class Collider2D;

// Trigger contacts between the live 2D colliders of one runtime, and point queries.
// Game code reaches it as Runtime::Current().physics().
//
// Every pair of registered colliders on different objects can touch; a contact is opened,
// continued and closed by Step(), or closed at once when a collider leaves (disabled, its
// object deactivated or destroyed). Hooks go to the behaviours of each collider's own
// object: OnTriggerEnter2D/Stay2D/Exit2D(the other collider).
//
// Order is fixed by registration (each OnEnable registers anew, at the back): pairs run
// in order of their earlier collider, then their later one; in each pair the earlier
// collider's object hears first.
class Physics2D {
 public:
  Physics2D() = default;
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // Frame phase "contacts": shapes as the transforms stand after movement. All exits of the
  // step run first, then enters and stays. Colliders a hook registers join next step.
  void Step();
  // Drops every contact without exit hooks (the scene they belonged to is gone).
  void Clear();

  // The collider under a world point, topmost first: smaller world Z first (nearer the
  // camera, which looks along +Z), ties to the later registered. Edge chains have no area
  // and are never found.
  Collider2D* OverlapPoint(Vec2 world) const;
  std::vector<Collider2D*> OverlapPointAll(Vec2 world) const;

  // An open contact between the two (entered and not yet exited).
  bool IsTouching(const Collider2D& a, const Collider2D& b) const;
  size_t colliderCount() const { return colliders_.size(); }
  size_t contactCount() const { return contacts_.size(); }

 private:
  friend class Collider2D;

  struct PairKey {
    uint64_t lo = 0, hi = 0;  // registration serials, lo < hi
    auto operator<=>(const PairKey&) const = default;
  };
  struct Contact {
    PairKey key;
    Collider2D* a = nullptr;  // registered as key.lo
    Collider2D* b = nullptr;
    uint64_t aUid = 0, bUid = 0;
    // How far down each object's behaviour list the enter went: only those behaviours
    // hear the stays and the exit (a hook may end the contact halfway through).
    uint32_t aReach = 0, bReach = 0;
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    Contact pair;
  };

  // Called by Collider2D.
  void Register(Collider2D& c);
  void Unregister(Collider2D& c);
  void Forget(Collider2D& c);  // its destructor

  void BuildShapes();
  void FindOverlaps();
  void PlanEvents();
  void RunEvent(const Event& e);
  void SendExit(const Contact& c, const Collider2D* leaving, uint64_t validAt);
  // Calls the event's hook on the behaviours of one side's object. The caller vouches that
  // both colliders were alive (and the contact open, but for exits) when epoch_ was `validAt`.
  void Deliver(EventKind kind, const Contact& c, bool sideA, const Collider2D* leaving,
               uint64_t validAt);
  bool Alive(const Collider2D* c, uint64_t uid) const;
  std::vector<Contact>::iterator FindContact(const PairKey& key);
  bool IsOpen(const PairKey& key) const;
  void RemoveFromRegistered(Collider2D& c);

  std::vector<Collider2D*> colliders_;  // registered, by serial
  std::vector<Collider2D*> known_;      // every collider pointing here, by uid
  std::vector<Contact> contacts_;       // open, by key
  uint64_t nextSerial_ = 1;
  uint64_t nextUid_ = 1;
  // Bumped whenever a contact or a collider goes away outside the step's own plan, so
  // delivery rechecks what it holds only when something changed.
  uint64_t epoch_ = 0;
  uint64_t planEpoch_ = 0;
  bool stepping_ = false;

  // Step scratch, kept for its capacity.
  struct SweepBox {
    float lo, hi;            // bounds along the sweep axis
    float otherLo, otherHi;  // and across it
    uint32_t index;          // into colliders_ and shapes_
    const void* owner;       // the object: its own colliders never touch
  };
  std::vector<Shape2D> shapes_;  // by index into colliders_
  std::vector<SweepBox> sweep_;  // colliders taking part, sorted by lo
  // The sweep is kept in its order from step to step and only touched up, while the same
  // colliders take part along the same axis; any (un)registration starts it afresh.
  std::vector<char> taking_, tookPart_;  // by index: in the sweep this step, and the last
  bool registryChanged_ = true;
  bool sweptAlongY_ = false;
  std::vector<uint64_t> overlaps_;  // index pairs (earlier << 32 | later), sorted
  std::vector<uint64_t> sorted_;
  std::vector<uint32_t> bucketStart_;
  std::vector<Event> events_;
};

}  // namespace ht
