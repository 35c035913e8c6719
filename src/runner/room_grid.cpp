/*
 * Answers movement questions about a room from two cell masks: where the body's centre fits, and
 * what is wall. Build fills both from the wall boxes and has to run first; on an unbuilt grid no
 * point has a cell, so nothing fits and nothing can be reached. DistancesFrom searches outward
 * from a target over the body mask and caches the field, which At then reads for a point.
 */
#include "src/runner/room_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Runner {

using engine::Vec2;

void RoomGrid::Build(Vec2 lo, Vec2 hi, const std::vector<GridBox>& walls) {
  origin_ = lo;
  width_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / kCell)));
  height_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / kCell)));
  body_.assign(static_cast<size_t>(width_ * height_), 1);
  solid_.assign(static_cast<size_t>(width_ * height_), 0);
  // Cached distances belong to the old walls. References handed out by DistancesFrom end here too.
  fields_.clear();
  // Cell x has its centre at (x + 0.5) * kCell from the origin, hence the 0.5 below. A wall from 1
  // to 2 gives ceil(3.5) = 4 to floor(7.5) = 7; grown by 0.45 for the body it gives ceil(1.7) = 2
  // to floor(9.3) = 9.
  auto mark = [&](const GridBox& b, Vec2 grow, std::vector<uint8_t>& cells, uint8_t value) {
    const Vec2 bl = b.centre - b.extents - grow, bh = b.centre + b.extents + grow;
    // Cells whose centre lies strictly inside the grown box.
    const int x0 = std::max(0, static_cast<int>(std::ceil((bl.x - origin_.x) / kCell - 0.5f)));
    const int x1 =
        std::min(width_ - 1, static_cast<int>(std::floor((bh.x - origin_.x) / kCell - 0.5f)));
    const int y0 = std::max(0, static_cast<int>(std::ceil((bl.y - origin_.y) / kCell - 0.5f)));
    const int y1 =
        std::min(height_ - 1, static_cast<int>(std::floor((bh.y - origin_.y) / kCell - 0.5f)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) cells[static_cast<size_t>(y * width_ + x)] = value;
  };
  for (const GridBox& b : walls) {
    mark(b, {kBodyHalfWidth, kBodyHalfHeight}, body_, 0);
    mark(b, {0, 0}, solid_, 1);
  }
}

int RoomGrid::Cell(Vec2 p) const {
  // Floor, not a plain cast: 0.1 left of the origin is -0.4 cells, which a cast would turn into
  // column 0.
  const int x = static_cast<int>(std::floor((p.x - origin_.x) / kCell));
  const int y = static_cast<int>(std::floor((p.y - origin_.y) / kCell));
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return y * width_ + x;
}

bool RoomGrid::BodyFree(Vec2 p) const {
  const int c = Cell(p);
  return c >= 0 && body_[static_cast<size_t>(c)];
}

bool RoomGrid::LineClear(Vec2 a, Vec2 b) const {
  const float len = glm::length(b - a);
  const int steps = std::max(1, static_cast<int>(len / kCell));
  // The two end points are not tested, and samples outside the grid count as clear. A line of
  // length 1 has 4 steps and is sampled at 0.25, 0.5 and 0.75.
  for (int i = 1; i < steps; ++i) {
    const int c = Cell(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
    if (c >= 0 && solid_[static_cast<size_t>(c)]) return false;
  }
  return true;
}

const std::vector<float>& RoomGrid::DistancesFrom(Vec2 target) const {
  const int start = Cell(target);
  if (auto it = fields_.find(start); it != fields_.end()) return it->second;
  // Emptying the cache ends references returned earlier, so don't keep one across a call for
  // another target.
  if (fields_.size() >= kMaxFields) fields_.clear();
  std::vector<float>& dist = fields_[start];
  dist.assign(body_.size(), kUnreachable);
  if (start < 0) return dist;
  // Dijkstra over eight neighbours; the grid is small enough for a plain binary heap. The
  // target itself may sit inside the body's margin (an enemy on a ledge): it is a source
  // all the same.
  using Entry = std::pair<float, int>;
  std::vector<Entry> heap{{0.0f, start}};
  dist[static_cast<size_t>(start)] = 0;
  auto greater = [](const Entry& l, const Entry& r) { return l.first > r.first; };
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), greater);
    const auto [d, c] = heap.back();
    heap.pop_back();
    // A cell is pushed again when a shorter way is found; its older, longer entries are skipped
    // here.
    if (d > dist[static_cast<size_t>(c)]) continue;
    const int cx = c % width_, cy = c / width_;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = cx + dx, ny = cy + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
        const int n = ny * width_ + nx;
        // Out of a blocked start cell the way leads anywhere but into a wall.
        if (!body_[static_cast<size_t>(n)] && solid_[static_cast<size_t>(n)]) continue;
        // Margin cells can be crossed on the way out of a blocked start, but once the path reaches
        // a free cell it stays on free ones.
        if (!body_[static_cast<size_t>(n)] && body_[static_cast<size_t>(c)]) continue;
        const float nd = d + kCell * ((dx != 0 && dy != 0) ? 1.4142f : 1.0f);
        if (nd < dist[static_cast<size_t>(n)]) {
          dist[static_cast<size_t>(n)] = nd;
          heap.emplace_back(nd, n);
          std::push_heap(heap.begin(), heap.end(), greater);
        }
      }
  }
  return dist;
}

float RoomGrid::At(const std::vector<float>& field, Vec2 p) const {
  const int c = Cell(p);
  // A field whose size doesn't match the present grid can't be indexed by its cells.
  if (c < 0 || field.size() != body_.size()) return kUnreachable;
  float best = field[static_cast<size_t>(c)];
  const int cx = c % width_, cy = c / width_;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int nx = cx + dx, ny = cy + dy;
      if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
      // The way to the neighbour is added in straight steps: 3.0 read two cells to the side counts
      // as 3.5.
      best = std::min(best, field[static_cast<size_t>(ny * width_ + nx)] +
                                kCell * static_cast<float>(std::abs(dx) + std::abs(dy)));
    }
  return best;
}

}  // namespace Runner
