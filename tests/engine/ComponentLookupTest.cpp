// Component lookups answer from a per-class table: these pin the answers the table must
// give (bases, side interfaces, classes derived without their own BehaviourOf, destroyed
// components) so it can never disagree with a plain dynamic_cast.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/ColorTarget.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Drawable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ht {
namespace {

struct Base : BehaviourOf<Base> {
  int value = 1;
};
// Derived without BehaviourOf of its own: its copies are Bases, but it is a Derived.
struct Derived : Base {
  int extra = 2;
};
struct Other : BehaviourOf<Other> {};

// Every pair asked through the table, in both orders of first use, agrees with dynamic_cast.
TEST(ComponentLookup, AgreesWithDynamicCastForEveryPair) {
  std::vector<std::unique_ptr<Behaviour>> all;
  all.push_back(std::make_unique<Base>());
  all.push_back(std::make_unique<Derived>());
  all.push_back(std::make_unique<Other>());
  all.push_back(std::make_unique<BoxCollider2D>());
  all.push_back(std::make_unique<CircleCollider2D>());
  all.push_back(std::make_unique<Image>());
  all.push_back(std::make_unique<Text>());
  for (int round = 0; round < 2; ++round)
    for (const auto& b : all) {
      Behaviour* p = b.get();
      EXPECT_EQ(ComponentCast<Base>(p), dynamic_cast<Base*>(p));
      EXPECT_EQ(ComponentCast<Derived>(p), dynamic_cast<Derived*>(p));
      EXPECT_EQ(ComponentCast<Other>(p), dynamic_cast<Other*>(p));
      EXPECT_EQ(ComponentCast<Collider2D>(p), dynamic_cast<Collider2D*>(p));
      EXPECT_EQ(ComponentCast<CircleCollider2D>(p), dynamic_cast<CircleCollider2D*>(p));
      EXPECT_EQ(ComponentCast<Graphic>(p), dynamic_cast<Graphic*>(p));
      EXPECT_EQ(ComponentCast<Image>(p), dynamic_cast<Image*>(p));
      EXPECT_EQ(ComponentCast<Drawable>(p), dynamic_cast<Drawable*>(p));
      EXPECT_EQ(ComponentCast<ColorTarget>(p), dynamic_cast<ColorTarget*>(p));
      EXPECT_EQ(ComponentCast<Behaviour>(p), p);
      const Behaviour* cp = p;
      EXPECT_EQ(ComponentCast<Graphic>(cp), dynamic_cast<const Graphic*>(cp));
    }
  EXPECT_EQ(ComponentCast<Image>(static_cast<Behaviour*>(nullptr)), nullptr);
}

TEST(ComponentLookup, FindsBasesAndSkipsDestroyedOnLiveObjects) {
  Runtime rt;
  GameObject& o = rt.CreateObject("o");
  o.AddComponent<Other>();
  Derived& d = o.AddComponent<Derived>();
  Base& b = o.AddComponent<Base>();
  EXPECT_EQ(o.GetComponent<Base>(), &d);  // the first Base is the Derived
  EXPECT_EQ(o.GetComponent<Derived>(), &d);
  EXPECT_EQ(o.GetComponents<Base>().size(), 2u);
  rt.Destroy(d);
  EXPECT_EQ(o.GetComponent<Base>(), &b);
  EXPECT_EQ(o.GetComponent<Derived>(), nullptr);
  // A copy from a template is its BehaviourOf class, whatever the original was.
  GameObject& copy = rt.Instantiate(o);
  EXPECT_NE(copy.GetComponent<Base>(), nullptr);
  EXPECT_EQ(copy.GetComponent<Derived>(), nullptr);
  EXPECT_EQ(copy.GetComponent<Collider2D>(), nullptr);
}

}  // namespace
}  // namespace ht
