#include "engine/physics/EdgeCollider2D.h"

#include "engine/core/Log.h"
#include "engine/core/Properties.h"

namespace ht {

// A new chain is one unit long across the origin, like a freshly added edge in an editor.
EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0}, {0.5f, 0}} {}

void EdgeCollider2D::Configure(const Properties& props) {
  Collider2D::Configure(props);
  if (!props.Has("points")) return;
  const std::vector<float> f = props.GetFloats("points");
  if (f.size() % 2 != 0)
    Log::Warn(props.Where() + ": points has an odd count of numbers; the last one is dropped");
  std::vector<Vec2> chain;
  for (size_t i = 0; i + 1 < f.size(); i += 2) chain.push_back({f[i], f[i + 1]});
  if (chain.size() < 2) {
    Log::Warn(props.Where() + ": points needs at least two points; keeping the default chain");
    return;
  }
  points_ = std::move(chain);
}

void EdgeCollider2D::BuildShape(const Placement& at, Shape2D& out) const {
  out.points.clear();
  for (const Vec2& p : points_) out.points.push_back(at.Apply(p + offset));
  out.SetEdgeFromPoints();
}

}  // namespace ht
