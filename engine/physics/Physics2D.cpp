#include "engine/physics/Physics2D.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace ht {

Physics2D::~Physics2D() {
  for (Collider2D* c : known_) {
    c->physics_ = nullptr;
    c->uid_ = 0;
    c->serial_ = 0;
  }
}

void Physics2D::Register(Collider2D& c) {
  registryChanged_ = true;
  if (c.physics_ && c.physics_ != this) c.physics_->Forget(c);
  if (!c.physics_) {
    c.physics_ = this;
    c.uid_ = nextUid_++;
    known_.push_back(&c);
  }
  if (c.serial_ != 0) return;
  c.serial_ = nextSerial_++;
  colliders_.push_back(&c);
}

void Physics2D::RemoveFromRegistered(Collider2D& c) {
  registryChanged_ = true;
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), c.serial_,
                             [](const Collider2D* x, uint64_t s) { return x->serial_ < s; });
  if (it != colliders_.end() && *it == &c) colliders_.erase(it);
  c.serial_ = 0;
}

void Physics2D::Unregister(Collider2D& c) {
  if (c.serial_ == 0) return;
  const uint64_t s = c.serial_;
  RemoveFromRegistered(c);
  ++epoch_;
  // Taken out of the table before any hook runs, so a hook that ends more contacts (or
  // this one again) never sees them twice.
  std::vector<Contact> ended;
  for (const Contact& k : contacts_)
    if (k.key.lo == s || k.key.hi == s) ended.push_back(k);
  if (ended.empty()) return;
  std::erase_if(contacts_, [s](const Contact& k) { return k.key.lo == s || k.key.hi == s; });
  const uint64_t validAt = epoch_;
  for (const Contact& k : ended) SendExit(k, &c, validAt);
}

void Physics2D::Forget(Collider2D& c) {
  // Normally OnDisable has already ended everything. A collider freed while still
  // registered (its object dropped without being destroyed) cannot take hooks any more,
  // so its contacts end silently.
  if (c.serial_ != 0) {
    const uint64_t s = c.serial_;
    RemoveFromRegistered(c);
    std::erase_if(contacts_, [s](const Contact& k) { return k.key.lo == s || k.key.hi == s; });
  }
  auto it = std::lower_bound(known_.begin(), known_.end(), c.uid_,
                             [](const Collider2D* x, uint64_t u) { return x->uid_ < u; });
  if (it != known_.end() && *it == &c) known_.erase(it);
  c.physics_ = nullptr;
  c.uid_ = 0;
  ++epoch_;
}

void Physics2D::Clear() {
  contacts_.clear();
  ++epoch_;
}

bool Physics2D::Alive(const Collider2D* c, uint64_t uid) const {
  auto it = std::lower_bound(known_.begin(), known_.end(), uid,
                             [](const Collider2D* x, uint64_t u) { return x->uid_ < u; });
  return it != known_.end() && *it == c;
}

std::vector<Physics2D::Contact>::iterator Physics2D::FindContact(const PairKey& key) {
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                             [](const Contact& c, const PairKey& k) { return c.key < k; });
  return it != contacts_.end() && it->key == key ? it : contacts_.end();
}

bool Physics2D::IsOpen(const PairKey& key) const {
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                             [](const Contact& c, const PairKey& k) { return c.key < k; });
  return it != contacts_.end() && it->key == key;
}

bool Physics2D::IsTouching(const Collider2D& a, const Collider2D& b) const {
  if (a.physics_ != this || b.physics_ != this || a.serial_ == 0 || b.serial_ == 0) return false;
  return IsOpen({std::min(a.serial_, b.serial_), std::max(a.serial_, b.serial_)});
}

void Physics2D::Step() {
  if (stepping_) return;  // a hook cannot run the contacts phase inside itself
  stepping_ = true;
  BuildShapes();
  FindOverlaps();
  PlanEvents();
  planEpoch_ = epoch_;
  for (const Event& e : events_)
    if (e.kind == EventKind::Exit) RunEvent(e);
  for (const Event& e : events_)
    if (e.kind != EventKind::Exit) RunEvent(e);
  stepping_ = false;
}

void Physics2D::BuildShapes() {
  const size_t n = colliders_.size();
  if (shapes_.size() < n) shapes_.resize(n);
  taking_.assign(n, 0);
  Bounds2D spread;
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    const Collider2D& c = *colliders_[i];
    if (!c.isActiveAndEnabled()) continue;
    Shape2D& s = shapes_[i];
    c.GetShape(s);
    if (s.bounds.Empty()) continue;
    taking_[i] = 1;
    const Vec2 mid = (s.bounds.min + s.bounds.max) * 0.5f;
    if (!any) spread = {mid, mid};
    any = true;
    spread.min = {std::min(spread.min.x, mid.x), std::min(spread.min.y, mid.y)};
    spread.max = {std::max(spread.max.x, mid.x), std::max(spread.max.y, mid.y)};
  }
  // Sweep along the axis the colliders are spread over most (Y on a portrait field).
  const bool alongY = spread.max.y - spread.min.y > spread.max.x - spread.min.x;
  auto fill = [&](SweepBox& b) {
    const Bounds2D& r = shapes_[b.index].bounds;
    if (alongY)
      b = {r.min.y, r.max.y, r.min.x, r.max.x, b.index, b.owner};
    else
      b = {r.min.x, r.max.x, r.min.y, r.max.y, b.index, b.owner};
  };
  auto before = [](const SweepBox& a, const SweepBox& b) {
    return a.lo < b.lo || (a.lo == b.lo && a.index < b.index);
  };
  if (!registryChanged_ && alongY == sweptAlongY_ && taking_ == tookPart_) {
    // The same boxes as last step, most of them moved a little or not at all: an insertion
    // sort from last step's order costs about one pass. The order is total, so it ends
    // where a full sort would; a step that reshuffles many of them sorts in full instead.
    for (SweepBox& b : sweep_) fill(b);
    size_t budget = 8 * sweep_.size() + 64;
    for (size_t k = 1; k < sweep_.size() && budget > 0; ++k)
      for (size_t l = k; l > 0 && before(sweep_[l], sweep_[l - 1]) && budget > 0; --l, --budget)
        std::swap(sweep_[l], sweep_[l - 1]);
    if (budget == 0) std::sort(sweep_.begin(), sweep_.end(), before);
  } else {
    sweep_.clear();
    for (size_t i = 0; i < n; ++i)
      if (taking_[i]) {
        SweepBox b{0, 0, 0, 0, static_cast<uint32_t>(i), &colliders_[i]->gameObject()};
        fill(b);
        sweep_.push_back(b);
      }
    std::sort(sweep_.begin(), sweep_.end(), before);
  }
  registryChanged_ = false;
  sweptAlongY_ = alongY;
  tookPart_.swap(taking_);
}

void Physics2D::FindOverlaps() {
  // Sort and sweep: only pairs whose ranges along the axis meet get a closer look.
  overlaps_.clear();
  const size_t m = sweep_.size();
  for (size_t k = 0; k < m; ++k) {
    const SweepBox& a = sweep_[k];
    for (size_t l = k + 1; l < m; ++l) {
      const SweepBox& b = sweep_[l];
      if (b.lo > a.hi) break;
      if (b.otherLo > a.otherHi || a.otherLo > b.otherHi || a.owner == b.owner) continue;
      if (!Overlap(shapes_[a.index], shapes_[b.index])) continue;
      const uint64_t i = std::min(a.index, b.index), j = std::max(a.index, b.index);
      overlaps_.push_back(i << 32 | j);
    }
  }
  // Into registration order (index order): two stable counting passes, later index first.
  const size_t n = colliders_.size();
  sorted_.resize(overlaps_.size());
  for (int shift : {0, 32}) {
    bucketStart_.assign(n + 1, 0);
    for (uint64_t pair : overlaps_) ++bucketStart_[((pair >> shift) & 0xffffffffu) + 1];
    for (size_t i = 0; i < n; ++i) bucketStart_[i + 1] += bucketStart_[i];
    for (uint64_t pair : overlaps_) sorted_[bucketStart_[(pair >> shift) & 0xffffffffu]++] = pair;
    overlaps_.swap(sorted_);
  }
}

void Physics2D::PlanEvents() {
  events_.clear();
  size_t ci = 0, oi = 0;
  while (ci < contacts_.size() || oi < overlaps_.size()) {
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    PairKey okey;
    if (oi < overlaps_.size()) {
      a = colliders_[overlaps_[oi] >> 32];
      b = colliders_[overlaps_[oi] & 0xffffffffu];
      okey = {a->serial_, b->serial_};
    }
    if (!a || (ci < contacts_.size() && contacts_[ci].key < okey)) {
      events_.push_back({EventKind::Exit, contacts_[ci++]});
    } else if (ci < contacts_.size() && contacts_[ci].key == okey) {
      events_.push_back({EventKind::Stay, contacts_[ci++]});
      ++oi;
    } else {
      events_.push_back({EventKind::Enter, {okey, a, b, a->uid_, b->uid_, 0, 0}});
      ++oi;
    }
  }
}

void Physics2D::RunEvent(const Event& e) {
  const Contact& p = e.pair;
  // Until a hook removes a collider or a contact, the plan still holds as made.
  const bool planHolds = epoch_ == planEpoch_;
  switch (e.kind) {
    case EventKind::Exit: {
      auto it = FindContact(p.key);
      if (it == contacts_.end()) return;  // a hook already ended it
      const Contact ended = *it;
      contacts_.erase(it);
      SendExit(ended, nullptr, epoch_);
      return;
    }
    case EventKind::Enter: {
      // Either side may have left (or left and come back under a new serial) since the plan.
      if (!planHolds && (!Alive(p.a, p.aUid) || !Alive(p.b, p.bUid) || p.a->serial_ != p.key.lo ||
                         p.b->serial_ != p.key.hi))
        return;
      auto at = std::lower_bound(contacts_.begin(), contacts_.end(), p.key,
                                 [](const Contact& c, const PairKey& k) { return c.key < k; });
      if (at != contacts_.end() && at->key == p.key) return;
      contacts_.insert(at, p);
      const uint64_t validAt = epoch_;
      Deliver(EventKind::Enter, p, true, nullptr, validAt);
      Deliver(EventKind::Enter, p, false, nullptr, validAt);
      return;
    }
    case EventKind::Stay: {
      if (!planHolds && !IsOpen(p.key)) return;
      const uint64_t validAt = epoch_;
      Deliver(EventKind::Stay, p, true, nullptr, validAt);
      Deliver(EventKind::Stay, p, false, nullptr, validAt);
      return;
    }
  }
}

void Physics2D::SendExit(const Contact& c, const Collider2D* leaving, uint64_t validAt) {
  Deliver(EventKind::Exit, c, true, leaving, validAt);
  Deliver(EventKind::Exit, c, false, leaving, validAt);
}

void Physics2D::Deliver(EventKind kind, const Contact& c, bool sideA, const Collider2D* leaving,
                        uint64_t validAt) {
  Collider2D* self = sideA ? c.a : c.b;
  Collider2D* other = sideA ? c.b : c.a;
  const uint64_t selfUid = sideA ? c.aUid : c.bUid;
  const uint64_t otherUid = sideA ? c.bUid : c.aUid;
  const uint32_t reach = sideA ? c.aReach : c.bReach;
  if (kind != EventKind::Enter && reach == 0) return;
  // Only the step inserts contacts, and every removal bumps epoch_, so a table position
  // stays good until epoch_ moves.
  size_t entry = 0;
  if (kind == EventKind::Enter || epoch_ != validAt) {
    if (epoch_ != validAt && (!Alive(self, selfUid) || !Alive(other, otherUid))) return;
    if (kind != EventKind::Exit) {
      auto it = FindContact(c.key);
      if (it == contacts_.end()) return;
      entry = static_cast<size_t>(it - contacts_.begin());
    }
  }
  uint64_t seen = epoch_;
  GameObject& owner = self->gameObject();
  size_t i = 0;
  // An object going inactive or being destroyed disables its behaviours in list order.
  // Those before the leaving collider have had OnDisable already and hear nothing; those
  // after it are still enabled and hear the exit.
  const bool inTeardown = self == leaving && !owner.activeInHierarchy();
  if (inTeardown) {
    const auto& list = owner.behaviours();
    for (size_t k = 0; k < list.size(); ++k)
      if (list[k].get() == self) i = k + 1;
  }
  for (;; ++i) {
    if (epoch_ != seen) {
      // A hook changed the colliders: the owner may even be gone, so check before touching it.
      seen = epoch_;
      if (!Alive(self, selfUid) || !Alive(other, otherUid)) return;
      if (kind != EventKind::Exit) {
        auto it = FindContact(c.key);
        if (it == contacts_.end()) return;
        entry = static_cast<size_t>(it - contacts_.begin());
      }
    }
    const auto& list = owner.behaviours();
    if (i >= list.size() || (kind != EventKind::Enter && i >= reach)) return;
    Behaviour& b = *list[i];
    if (kind == EventKind::Enter) {
      Contact& open = contacts_[entry];
      (sideA ? open.aReach : open.bReach) = static_cast<uint32_t>(i + 1);
    }
    if (inTeardown ? !b.enabled() : !b.isActiveAndEnabled()) continue;
    switch (kind) {
      case EventKind::Enter:
        b.DeliverTrigger(Behaviour::Trigger::Enter, *other);
        break;
      case EventKind::Stay:
        b.DeliverTrigger(Behaviour::Trigger::Stay, *other);
        break;
      case EventKind::Exit:
        b.DeliverTrigger(Behaviour::Trigger::Exit, *other);
        break;
    }
  }
}

Collider2D* Physics2D::OverlapPoint(Vec2 world) const {
  Collider2D* best = nullptr;
  float bestZ = 0;
  Shape2D s;
  for (Collider2D* c : colliders_) {
    if (!c->isActiveAndEnabled()) continue;
    c->GetShape(s);
    if (!ContainsPoint(s, world)) continue;
    // Later registration wins a tie, and the scan runs in registration order.
    if (!best || s.z <= bestZ) {
      best = c;
      bestZ = s.z;
    }
  }
  return best;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 world) const {
  struct Hit {
    float z;
    uint64_t serial;
    Collider2D* c;
  };
  std::vector<Hit> hits;
  Shape2D s;
  for (Collider2D* c : colliders_) {
    if (!c->isActiveAndEnabled()) continue;
    c->GetShape(s);
    if (ContainsPoint(s, world)) hits.push_back({s.z, c->serial_, c});
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return a.z < b.z || (a.z == b.z && a.serial > b.serial);
  });
  std::vector<Collider2D*> out;
  out.reserve(hits.size());
  for (const Hit& h : hits) out.push_back(h.c);
  return out;
}

}  // namespace ht
