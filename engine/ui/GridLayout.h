#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace ht {

class GameObject;

// Lays the object's active children (those with a UiRect) out in a grid of equal cells,
// from the top-left corner, row by row or column by column. It drives their anchors (the
// top-left), position and size every layout, as Unity's grid layout group does.
class GridLayout : public BehaviourOf<GridLayout> {
 public:
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vec2 cellSize = {100, 100};
  Vec2 spacing;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  Axis startAxis = Axis::Horizontal;             // fill a row first, or a column first
  Constraint constraint = Constraint::Flexible;  // flexible: as many columns as fit
  int constraintCount = 2;
  HAlign alignX = HAlign::Left;  // where the block of cells sits inside the padding
  VAlign alignY = VAlign::Top;

  // Settings: cellSize, spacing, padding ("left right top bottom"), startAxis (horizontal,
  // vertical), constraint (flexible, fixedColumnCount, fixedRowCount), constraintCount,
  // childAlignment (upperLeft ... lowerRight).
  void Configure(const Properties& p) override;
  bool OnePerObject() const override { return true; }

  // Places the children inside a box of `size` (the object's own, in its units). The
  // canvas calls it before laying the children out.
  void Arrange(GameObject& object, Vec2 size) const;
  // Columns and rows for `count` cells in a box `width` wide.
  void GridShape(int count, float width, int& columns, int& rows) const;
};

}  // namespace ht
