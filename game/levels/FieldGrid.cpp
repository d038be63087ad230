/*
 * Computes where the field's columns and rows lie and keeps track of which cells are occupied. The
 * constructor scales the columns once for the screen, and the three portal lists start as copies
 * of them. Place turns an item into a cell, refuses a taken one, and otherwise strikes its column
 * from the portal list of that row. LayOutObstacles applies Place to a whole string and returns
 * the result as data, without creating objects.
 */
#include "game/levels/FieldGrid.h"

#include <algorithm>
#include <cmath>

namespace ht {
namespace {

// Columns on a screen of the reference aspect 9:16 or wider.
constexpr std::array<float, kFieldColumns> kBaseColumnsX{-4.5f, -2.7f, -0.9f, 0.9f, 2.7f, 4.5f};
constexpr float kReferenceAspect = 0.5625f;
constexpr float kNarrowAspect = 0.5f;
// Positions are products of authored decimals; exact equality would miss some.
constexpr float kSameCoordinate = 0.001f;

// The tolerance is far smaller than the 1.8 units between neighbouring base columns, so it cannot
// confuse two of them.
bool Same(float a, float b) {
  return std::fabs(a - b) < kSameCoordinate;
}

void RemoveColumn(std::vector<float>& columns, float x) {
  columns.erase(std::remove_if(columns.begin(), columns.end(), [x](float c) { return Same(c, x); }),
                columns.end());
}

}  // namespace

float FieldGrid::PositionMultiplierForAspect(float cameraAspect) {
  // Written as a negated comparison so that NaN is caught along with zero and negative values.
  if (!(cameraAspect > 0) || !std::isfinite(cameraAspect)) return 1.0f;
  // An aspect of 0.45 gives 0.45 / 0.5625 = 0.8, which moves the outer columns from 4.5 to 3.6.
  // Anything above 0.5 keeps full width.
  return cameraAspect <= kNarrowAspect ? cameraAspect / kReferenceAspect : 1.0f;
}

FieldGrid::FieldGrid(float cameraAspect)
    : positionMultiplier(PositionMultiplierForAspect(cameraAspect)) {
  for (size_t i = 0; i < kBaseColumnsX.size(); ++i)
    spawnPositionsForEnemiesX[i] = kBaseColumnsX[i] * positionMultiplier;
  validStartPositionsForPortalX.assign(spawnPositionsForEnemiesX.begin(),
                                       spawnPositionsForEnemiesX.end());
  validEnd1PositionsForPortalX = validStartPositionsForPortalX;
  validEnd2PositionsForPortalX = validStartPositionsForPortalX;
}

float FieldGrid::ColumnX(int column) const {
  return spawnPositionsForEnemiesX[static_cast<size_t>(std::clamp(column, 1, kFieldColumns) - 1)];
}

// The array runs bottom to top, so the row is flipped: row 1 reads index 6, y = 5.8, and row 7
// reads index 0, y = -4.4.
float FieldGrid::ObstacleRowY(int row) {
  return spawnPositionsForObstaclesY[static_cast<size_t>(kSpikesRows -
                                                         std::clamp(row, 1, kSpikesRows))];
}

// Row 1 is also 5.8 here, but row 5 is already the lowest, at y = -1.0.
float FieldGrid::BoostRowY(int row) {
  return spawnPositionsForSpeedBoostsY[static_cast<size_t>(kBoostRows -
                                                           std::clamp(row, 1, kBoostRows))];
}

std::optional<Vec2> FieldGrid::CellOf(const ObstacleItem& item) const {
  switch (item.kind) {
    case ObstacleKind::Spikes:
      return Vec2(ColumnX(item.column), ObstacleRowY(item.row));
    case ObstacleKind::SpeedBoost:
      return Vec2(ColumnX(item.column), BoostRowY(item.row));
    case ObstacleKind::Portal:
      break;
  }
  return std::nullopt;
}

bool FieldGrid::IsTaken(Vec2 cell) const {
  return std::any_of(takenCells.begin(), takenCells.end(),
                     [cell](Vec2 c) { return Same(c.x, cell.x) && Same(c.y, cell.y); });
}

std::optional<Vec2> FieldGrid::Place(const ObstacleItem& item) {
  const std::optional<Vec2> cell = CellOf(item);
  if (!cell || IsTaken(*cell)) return std::nullopt;
  takenCells.push_back(*cell);
  // Spikes on row 3 block a start column, on row 5 a first exit and on row 6 a second exit. Other
  // rows leave the portal lists alone.
  if (Same(cell->y, portalStartPosY)) RemoveColumn(validStartPositionsForPortalX, cell->x);
  if (Same(cell->y, portalEndPosY1)) RemoveColumn(validEnd1PositionsForPortalX, cell->x);
  if (Same(cell->y, portalEndPosY2)) RemoveColumn(validEnd2PositionsForPortalX, cell->x);
  return cell;
}

ObstacleLayout LayOutObstacles(FieldGrid& grid, const ParsedObstacles& obstacles) {
  ObstacleLayout layout;
  for (const ObstacleItem& item : obstacles.items) {
    if (item.kind == ObstacleKind::Portal) {
      if (layout.portalExists) continue;  // the parser already refuses a second one
      layout.portalExists = true;
      layout.delayForPortalRespawn = item.portalDelay;
      layout.portalFirstStartColumns = grid.validStartPositionsForPortalX;
      continue;
    }
    if (const std::optional<Vec2> position = grid.Place(item)) {
      layout.placements.push_back({item.kind, *position, item.part});
      continue;
    }
    // Place only reports failure, so the item holding the cell is looked up among the placements.
    // A cell taken before this call has no match there and adds no entry.
    const std::optional<Vec2> cell = grid.CellOf(item);
    for (const FieldPlacement& placed : layout.placements)
      if (cell && Same(placed.position.x, cell->x) && Same(placed.position.y, cell->y))
        layout.skipped.push_back({item, placed.part});
  }
  return layout;
}

}  // namespace ht
