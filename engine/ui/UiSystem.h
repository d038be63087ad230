#pragma once

namespace ht {

// The interface's share of the pointer: buttons and scroll areas.
class UiSystem {
 public:
  // Frame phase "interface".
  void Step() {}
};

}  // namespace ht
