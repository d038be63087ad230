#pragma once

namespace ht {

// Trigger contacts between the live 2D colliders of a runtime.
class Physics2D {
 public:
  // Frame phase "contacts".
  void Step() {}
  // Drops every contact without end events (the scene they belonged to is gone).
  void Clear() {}
};

}  // namespace ht
