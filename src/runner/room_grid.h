#pragma once
// The room as the autoplayer sees it: a grid over the play plane, rasterised once per stage
// from the bounds of the level geometry. Two questions are answered from it without asking
// the physics world: may the ninja's body stand here (its capsule clear of every wall), and
// does a straight line pass through a wall. It also gives travel distances through the free
// space, so that a landing nearer the goal around the walls scores better than one that is
// merely nearer as the crow flies.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace Runner {

struct GridBox {
  engine::Vec2 centre{0};
  engine::Vec2 extents{0};  // half the size
};

class RoomGrid {
 public:
  static constexpr float kCell = 0.25f;
  // The ninja's body as a box around its position (its capsule, slightly narrowed so that
  // grazing a corner is not taken for a wall).
  static constexpr float kBodyHalfWidth = 0.45f;
  static constexpr float kBodyHalfHeight = 0.95f;
  static constexpr float kUnreachable = 1e6f;

  // Rasterises `walls` over the rectangle `lo`..`hi`.
  void Build(engine::Vec2 lo, engine::Vec2 hi, const std::vector<GridBox>& walls);
  bool empty() const { return body_.empty(); }

  // The body fits at `p` (outside the grid nothing fits).
  bool BodyFree(engine::Vec2 p) const;
  // The straight line from `a` to `b` passes no wall.
  bool LineClear(engine::Vec2 a, engine::Vec2 b) const;
  // Travel distances of the body from `target` to every cell. Worked out once per cell of
  // the target and grid: goals come back again and again.
  const std::vector<float>& DistancesFrom(engine::Vec2 target) const;
  // The travel distance at `p` in a field of DistancesFrom; a point pressed against a wall
  // reads its best free neighbour.
  float At(const std::vector<float>& field, engine::Vec2 p) const;

 private:
  int Cell(engine::Vec2 p) const;
  engine::Vec2 origin_{0};
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> body_;                                   // 1: the body fits
  std::vector<uint8_t> solid_;                                  // 1: inside a wall
  mutable std::unordered_map<int, std::vector<float>> fields_;  // by the target's cell
  static constexpr size_t kMaxFields = 64;
};

}  // namespace Runner
