/*
 * Places an object's active children as equal cells. Arrange collects them, takes columns and rows
 * from GridShape, measures the whole block, shifts it inside the padding by the alignment, then
 * drives each child's rect to its slot. It sets only the inputs of the children's layout; their
 * boxes follow when that layout runs.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace ht {

void GridLayout::Configure(const Properties& p) {
  cellSize = p.GetVec2("cellSize", cellSize);
  spacing = p.GetVec2("spacing", spacing);
  if (p.Has("padding")) {
    const std::vector<float> f = p.GetFloats("padding");
    if (f.size() == 4) {
      paddingLeft = f[0];
      paddingRight = f[1];
      paddingTop = f[2];
      paddingBottom = f[3];
    } else {
      Log::Warn(p.Where() + ": padding needs four numbers (left right top bottom)");
    }
  }
  if (p.Has("startAxis")) {
    const std::string a = p.GetString("startAxis");
    if (a == "horizontal")
      startAxis = Axis::Horizontal;
    else if (a == "vertical")
      startAxis = Axis::Vertical;
    else
      Log::Warn(p.Where() + ": startAxis \"" + a + "\" is not horizontal or vertical");
  }
  if (p.Has("constraint")) {
    const std::string c = p.GetString("constraint");
    if (c == "flexible")
      constraint = Constraint::Flexible;
    else if (c == "fixedColumnCount")
      constraint = Constraint::FixedColumnCount;
    else if (c == "fixedRowCount")
      constraint = Constraint::FixedRowCount;
    else
      Log::Warn(p.Where() + ": constraint \"" + c +
                "\" is not flexible, fixedColumnCount or fixedRowCount");
  }
  // Kept at one or more because GridShape divides by it.
  constraintCount = std::max(1, p.GetInt("constraintCount", constraintCount));
  if (p.Has("childAlignment")) {
    const std::string a = p.GetString("childAlignment");
    if (!Text::ParseAlignment(a, alignX, alignY))
      Log::Warn(p.Where() + ": childAlignment \"" + a +
                "\" is not one of upperLeft ... lowerRight");
  }
}

void GridLayout::GridShape(int count, float width, int& columns, int& rows) const {
  const int n = std::max(count, 1);
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = constraintCount;
      // Division rounded up, so a partly filled row counts: 7 cells in 3 columns give (7 + 2) / 3
      // = 3 rows.
      rows = (n + columns - 1) / columns;
      break;
    case Constraint::FixedRowCount:
      rows = constraintCount;
      columns = (n + rows - 1) / rows;
      break;
    case Constraint::Flexible: {
      const float inner = width - paddingLeft - paddingRight;
      const float step = cellSize.x + spacing.x;
      // The last column needs no gap after it, so one spacing is added before dividing: an inner
      // width of 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small addition
      // keeps an exact fit from rounding down to one column fewer. A step of zero or less puts all
      // cells in one row.
      columns = step > 0 ? static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)) : n;
      // A box narrower than one cell still gets a column, and there are no more columns than
      // cells, so the alignment works on the width really used.
      columns = std::clamp(columns, 1, n);
      rows = (n + columns - 1) / columns;
      break;
    }
  }
}

void GridLayout::Arrange(GameObject& object, Vec2 size) const {
  // Inactive children take no slot, so those after them move up.
  std::vector<UiRect*> cells;
  for (const auto& c : object.children())
    if (c->activeSelf() && !c->IsDestroyed())
      if (UiRect* r = c->GetComponent<UiRect>()) cells.push_back(r);
  if (cells.empty()) return;
  int columns = 1, rows = 1;
  GridShape(static_cast<int>(cells.size()), size.x, columns, rows);
  const float blockW = columns * cellSize.x + (columns - 1) * spacing.x;
  const float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  const float innerW = size.x - paddingLeft - paddingRight;
  const float innerH = size.y - paddingTop - paddingBottom;
  const float ax = alignX == HAlign::Left ? 0 : (alignX == HAlign::Center ? 0.5f : 1);
  const float ay = alignY == VAlign::Top ? 0 : (alignY == VAlign::Middle ? 0.5f : 1);
  // With 400 inside the padding and a block of 320, centring shifts by 40 and right alignment by
  // 80. A block too large for the space makes the shift negative and runs out over the left
  // padding.
  const float left = paddingLeft + (innerW - blockW) * ax;
  const float top = paddingTop + (innerH - blockH) * ay;  // down from the top edge
  for (size_t i = 0; i < cells.size(); ++i) {
    const int k = static_cast<int>(i);
    // Index 4 lands in column 1, row 1 when filling rows of 3 columns, and in column 2, row 0 when
    // filling columns of 2 rows.
    const int col = startAxis == Axis::Horizontal ? k % columns : k / rows;
    const int row = startAxis == Axis::Horizontal ? k / columns : k % rows;
    const float x = left + col * (cellSize.x + spacing.x);
    const float y = top + row * (cellSize.y + spacing.y);
    UiRect& r = *cells[i];
    // x and y locate the cell's top-left corner, counted right and down, while the driven position
    // is the pivot's, with y counted up. A 100 x 100 cell at x 110, y 0 with a centred pivot goes
    // to (160, -50).
    r.Drive({0, 1}, {0, 1}, {x + cellSize.x * r.pivot.x, -(y + cellSize.y * (1 - r.pivot.y))},
            cellSize);
  }
}

}  // namespace ht
