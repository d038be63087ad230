#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "game/levels/WaveGrammar.h"

namespace ht {

// The playing field's cells in world units, Y up. `EnemyManager` builds one when the game
// scene starts and keeps it for the level: the portal lists shrink as spikes and boosts
// are placed.
struct FieldGrid {
  static constexpr float kSpawnY = 10.0f;  // zombies appear above the top row
  static constexpr float portalStartPosY = 2.4f;
  static constexpr float portalEndPosY1 = -1.0f;
  static constexpr float portalEndPosY2 = -2.7f;
  // Bottom to top; row numbers count from the top.
  static constexpr std::array<float, kSpikesRows> spawnPositionsForObstaclesY{
      -4.4f, -2.7f, -1.0f, 0.7f, 2.4f, 4.1f, 5.8f};
  static constexpr std::array<float, kBoostRows> spawnPositionsForSpeedBoostsY{-1.0f, 0.7f, 2.4f,
                                                                               4.1f, 5.8f};

  // Narrows the columns on screens at least twice as tall as wide.
  static float PositionMultiplierForAspect(float cameraAspect);

  explicit FieldGrid(float cameraAspect = 0.5625f);

  float positionMultiplier = 1.0f;
  std::array<float, kFieldColumns> spawnPositionsForEnemiesX{};
  // Columns where the portal may stand on its start row and leave on each exit row.
  std::vector<float> validStartPositionsForPortalX;
  std::vector<float> validEnd1PositionsForPortalX;
  std::vector<float> validEnd2PositionsForPortalX;

  // 1-based, as written in obstacle strings; callers pass cells ParseObstacles accepted.
  float ColumnX(int column) const;
  static float ObstacleRowY(int row);
  static float BoostRowY(int row);

  // Where a spikes or boost item stands; nothing for a portal, whose column is drawn.
  std::optional<Vec2> CellOf(const ObstacleItem& item) const;
  bool IsTaken(Vec2 cell) const;
  // Records a spikes or boost object at its cell: the portal avoids its column on that row
  // from now on. Returns the position for the caller to create the object at; nothing for
  // a portal or a cell that already holds a field object (one object a cell, or a long
  // string of one cell would pile up objects and their contacts).
  std::optional<Vec2> Place(const ObstacleItem& item);

  std::vector<Vec2> takenCells;  // at most one per cell of the field
};

struct FieldPlacement {
  ObstacleKind kind = ObstacleKind::Spikes;
  Vec2 position;
  int part = 0;  // the item's index in the string
};

// A spikes or boost item left out because an earlier item holds its cell.
struct SkippedPlacement {
  ObstacleItem item;
  int heldBy = 0;  // index in the string of the item that holds the cell
};

// The obstacle string walked in order against a grid.
struct ObstacleLayout {
  std::vector<FieldPlacement> placements;  // spikes and boosts
  std::vector<SkippedPlacement> skipped;   // in string order
  bool portalExists = false;
  float delayForPortalRespawn = 1.0f;
  // Start columns still free when the portal item was reached; later items only narrow the
  // grid's own list, which the portal uses when it returns.
  std::vector<float> portalFirstStartColumns;
};

ObstacleLayout LayOutObstacles(FieldGrid& grid, const ParsedObstacles& obstacles);

}  // namespace ht
