// Rays through a grid of Bullet's own broadphase boxes (see RayGrid in bullet_glue.h).

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/bullet_glue.h"

namespace engine::physics_detail {

namespace {

// Cells along the longer side of the grid: about twice the square root of the number of
// boxes (a few boxes to a cell), at most this many; and the smallest cell, so a shell's ray
// (half a unit) crosses one or two cells of a room.
constexpr int kMaxCellsAcross = 64;
constexpr float kMinCell = 0.75f;
// A box over more cells than this is tested by every ray instead (a room's floor or its
// borders would otherwise fill most of the grid).
constexpr int kLargeCells = 96;
// Boxes are filed a little wider than they are, so no rounding in the walk misses one.
constexpr float kFileMargin = 1e-3f;

}  // namespace

RayGrid::Box* RayGrid::BoxOf(const btCollisionObject* o) {
  int i = o->getUserIndex2();
  if (i < 0 || static_cast<size_t>(i) >= boxes_.size() ||
      boxes_[static_cast<size_t>(i)].object != o)
    return nullptr;
  return &boxes_[static_cast<size_t>(i)];
}

void RayGrid::Add(btCollisionObject* o) {
  o->setUserIndex2(static_cast<int>(boxes_.size()));
  boxes_.push_back({btVector3(0, 0, 0), btVector3(0, 0, 0), o});
  stale_ = true;
}

void RayGrid::Remove(btCollisionObject* o) {
  if (Box* b = BoxOf(o)) {
    b->object = nullptr;
    ++removed_;
  }
  o->setUserIndex2(-1);
}

void RayGrid::Moved(btCollisionObject* o) {
  if (stale_) return;  // filed anew before the next ray anyway
  Box* b = BoxOf(o);
  if (!b) return;
  auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
  b->lo = proxy->leaf->volume.Mins();
  b->hi = proxy->leaf->volume.Maxs();
  if (b->loose || b->x1 < b->x0) return;  // tested by every ray already
  Box moved = *b;
  Span(moved);
  if (moved.x0 == b->x0 && moved.x1 == b->x1 && moved.y0 == b->y0 && moved.y1 == b->y1) return;
  // Out of its cells: every ray tests it until the next filing. Too many of those and
  // filing anew is cheaper.
  b->loose = true;
  always_.push_back(static_cast<uint32_t>(b - boxes_.data()));
  if (always_.size() > 64) stale_ = true;
}

void RayGrid::Span(Box& b) const {
  b.x0 = CellX(b.lo.x() - kFileMargin);
  b.x1 = CellX(b.hi.x() + kFileMargin);
  b.y0 = CellY(b.lo.y() - kFileMargin);
  b.y1 = CellY(b.hi.y() + kFileMargin);
}

void RayGrid::Refile() {
  stale_ = false;
  if (removed_) {
    std::erase_if(boxes_, [](const Box& b) { return !b.object; });
    for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i].object->setUserIndex2(static_cast<int>(i));
    removed_ = 0;
  }
  always_.clear();
  items_.clear();
  cellStart_.clear();
  nx_ = ny_ = 0;
  seen_.assign(boxes_.size(), 0);
  stamp_ = 0;
  if (boxes_.empty()) return;
  for (Box& b : boxes_) {
    auto* proxy = static_cast<btDbvtProxy*>(b.object->getBroadphaseHandle());
    b.lo = proxy->leaf->volume.Mins();
    b.hi = proxy->leaf->volume.Maxs();
    b.loose = false;
    b.x0 = 0, b.x1 = -1;
  }

  btVector3 lo = boxes_.front().lo, hi = boxes_.front().hi;
  for (const Box& b : boxes_) {
    lo.setMin(b.lo);
    hi.setMax(b.hi);
  }
  float w = hi.x() - lo.x(), h = hi.y() - lo.y();
  int across = std::clamp(static_cast<int>(2 * std::sqrt(static_cast<float>(boxes_.size()))) + 1, 1,
                          kMaxCellsAcross);
  cell_ = std::max(std::max(w, h) / static_cast<float>(across), kMinCell);
  if (!std::isfinite(cell_)) {
    // Boxes out at infinity: every ray tests every box.
    for (uint32_t i = 0; i < boxes_.size(); ++i) always_.push_back(i);
    return;
  }
  x0_ = lo.x();
  y0_ = lo.y();
  nx_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, across + 1);
  ny_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, across + 1);

  // Files each box in the cells it covers, as ranges of items per cell.
  cellStart_.assign(static_cast<size_t>(nx_ * ny_) + 1, 0);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    Box& b = boxes_[i];
    Span(b);
    if ((b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1) > kLargeCells) {
      always_.push_back(static_cast<uint32_t>(i));
      b.x0 = 0, b.x1 = -1;
      continue;
    }
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x) ++cellStart_[static_cast<size_t>(y * nx_ + x) + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  items_.resize(cellStart_.back());
  std::vector<uint32_t>& fill = filling_;
  fill.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const Box& b = boxes_[i];
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        items_[fill[static_cast<size_t>(y * nx_ + x)]++] = static_cast<uint32_t>(i);
  }
}

int RayGrid::CellX(float x) const {
  return std::clamp(static_cast<int>(std::floor((x - x0_) / cell_)), 0, nx_ - 1);
}

int RayGrid::CellY(float y) const {
  return std::clamp(static_cast<int>(std::floor((y - y0_) / cell_)), 0, ny_ - 1);
}

// Calls `visit` for the boxes filed in each cell the ray crosses in the play plane, nearest
// cell first, and `onward(exit)` after each cell (exit: the distance at which the ray
// leaves it), stopping when that answers false. A box is filed in every cell it covers, so
// by the time the ray leaves a cell, every box it enters before then has been visited.
template <class Visit, class Onward>
void RayGrid::WalkCells(const btVector3& from, const btVector3& dir, float length, Visit&& visit,
                        Onward&& onward) const {
  if (nx_ == 0) return;
  const float gx1 = x0_ + static_cast<float>(nx_) * cell_,
              gy1 = y0_ + static_cast<float>(ny_) * cell_;
  float t0 = 0, t1 = length;
  auto clip = [&](float o, float d, float lo, float hi) {
    if (d == 0) return o >= lo && o <= hi;
    float a = (lo - o) / d, b = (hi - o) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  if (!clip(from.x(), dir.x(), x0_, gx1) || !clip(from.y(), dir.y(), y0_, gy1)) return;
  float px = from.x() + dir.x() * t0, py = from.y() + dir.y() * t0;
  int cx = CellX(px), cy = CellY(py);
  const int sx = dir.x() > 0 ? 1 : -1, sy = dir.y() > 0 ? 1 : -1;
  const float inf = std::numeric_limits<float>::infinity();
  auto firstBoundary = [&](float p, float d, float origin, int c, int s) {
    if (d == 0) return inf;
    float edge = origin + static_cast<float>(c + (s > 0 ? 1 : 0)) * cell_;
    return t0 + (edge - p) / d;
  };
  float tx = firstBoundary(px, dir.x(), x0_, cx, sx);
  float ty = firstBoundary(py, dir.y(), y0_, cy, sy);
  const float dtx = dir.x() == 0 ? inf : cell_ / std::fabs(dir.x());
  const float dty = dir.y() == 0 ? inf : cell_ / std::fabs(dir.y());
  for (;;) {
    size_t c = static_cast<size_t>(cy * nx_ + cx);
    for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) visit(items_[k]);
    float exit = std::min(tx, ty);
    if (!onward(exit) || exit > t1) return;
    if (tx < ty) {
      cx += sx;
      tx += dtx;
    } else {
      cy += sy;
      ty += dty;
    }
    if (cx < 0 || cx >= nx_ || cy < 0 || cy >= ny_) return;
  }
}

void RayGrid::RayTest(const btVector3& from, const btVector3& to,
                      btCollisionWorld::RayResultCallback& cb) {
  if (stale_) Refile();
  // The ray as Bullet's own ray test sets it up, so the box tests decide alike.
  btVector3 dir = to - from;
  dir.normalize();
  btVector3 inv;
  unsigned int signs[3];
  for (int a = 0; a < 3; ++a) {
    inv[a] = dir[a] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[a];
    signs[a] = inv[a] < btScalar(0);
  }
  const btScalar length = dir.dot(to - from);
  btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);

  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  auto narrow = [&](const Box& b) {
    if (cb.m_closestHitFraction == btScalar(0)) return;
    if (cb.needsCollision(b.object->getBroadphaseHandle()))
      btCollisionWorld::rayTestSingle(fromPose, toPose, b.object, b.object->getCollisionShape(),
                                      b.object->getWorldTransform(), cb);
  };
  // Whether the ray enters the box (and where), as Bullet's tree decides it.
  auto enters = [&](uint32_t i, btScalar& at) {
    if (seen_[i] == stamp_) return false;
    seen_[i] = stamp_;
    const Box& b = boxes_[i];
    if (!b.object) return false;
    const btVector3 bounds[2] = {b.lo, b.hi};
    return btRayAabb2(from, inv, signs, bounds, at, 0, length);
  };
  // Past the nearest hit so far, no box can hold a nearer one: a shape lies inside its box.
  // The margin covers the iterative ray-shape tests, which may report a hit a hair before
  // the surface.
  auto nearestHit = [&] {
    float d = cb.m_closestHitFraction * length;
    return d + 0.05f + d * 1e-4f;
  };
  // The boxes every ray tests (a room's floor, its borders), nearest entry first, each
  // taken once the walk below has passed where the ray enters it.
  pending_.clear();
  for (uint32_t i : always_) {
    btScalar at = 0;
    if (enters(i, at)) pending_.push_back({at, i});
  }
  std::sort(pending_.begin(), pending_.end(),
            [](const Pending& a, const Pending& b) { return a.at < b.at; });
  size_t next = 0;
  auto takePending = [&](float upTo) {
    for (; next < pending_.size() && pending_[next].at <= std::min(upTo, nearestHit()); ++next)
      narrow(boxes_[pending_[next].box]);
  };
  WalkCells(
      from, dir, length,
      [&](uint32_t i) {
        btScalar at = 0;
        if (enters(i, at)) narrow(boxes_[i]);
      },
      [&](float exit) {
        takePending(exit);
        return exit <= nearestHit();
      });
  takePending(length);
}

}  // namespace engine::physics_detail
