/*
 * Builds an image's triangles in three steps: DrawRectIn fits the rectangle to the sprite's
 * aspect, PopulateMesh picks a builder by type, and the builder works in 0..1 coordinates that
 * give both the position and the texture point. Because both come from the same fraction in simple
 * and filled images, a partial fill uncovers the sprite instead of squashing it. Slicing uses
 * separate fractions for the two.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::ui {

Vec2 Image::nativeSize() const { return sprite_ ? sprite_->size() : Vec2(100, 100); }

void Image::SetNativeSize() {
  Vec2 s = nativeSize();
  rectTransform().SetSizeWithCurrentAnchors(0, s.x);
  rectTransform().SetSizeWithCurrentAnchors(1, s.y);
}

Rect Image::DrawRectIn(Rect r) const {
  if (!preserveAspect_ || !sprite_ || r.width <= 0 || r.height <= 0) return r;
  float aspect = SpriteAspect(*sprite_);
  Vec2 pivot = rectTransform().pivot();
  // The spare space is split by the pivot. A square sprite in a 200 x 100 rectangle gets w = 100,
  // and a pivot of 0.5 moves it right by 50.
  if (r.width / r.height > aspect) {
    float w = r.height * aspect;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    float h = r.width / aspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

void Image::PopulateMesh(UiMesh& mesh, const WidgetFrame& frame) const {
  mesh.SetTexture(sprite_ ? sprite_->texture : nullptr);
  Rect r = DrawRectIn(frame.rect);
  if (r.width <= 0 || r.height <= 0) return;
  const Affine2& m = frame.toScreen;
  Color c = drawColor();
  switch (type_) {
    case ImageType::Simple:
      AddSimple(mesh, m, r, c);
      break;
    case ImageType::Sliced:
      if (sprite_ && HasBorder(*sprite_))
        AddSliced(mesh, m, r, c);
      else
        AddSimple(mesh, m, r, c);
      break;
    case ImageType::Filled:
      AddFilled(mesh, m, r, c);
      break;
  }
}

namespace {

// Holds references to the map and rectangle, so it must not outlive them. Without a sprite the
// fraction itself serves as the texture coordinate.
struct VertexMaker {
  const Affine2& m;
  const Rect& r;
  const Sprite* sprite;
  Color c;
  // `n` is a point in 0..1 of the drawn rectangle (and of the sprite).
  UiVertex operator()(Vec2 n) const {
    Vec2 local{r.x + n.x * r.width, r.y + n.y * r.height};
    return {m.Apply(local), sprite ? SpriteUV(*sprite, n) : n, c};
  }
};

}  // namespace

void Image::AddSimple(UiMesh& mesh, const Affine2& m, const Rect& r, const Color& c) const {
  VertexMaker v{m, r, sprite_.get(), c};
  mesh.AddQuad(v({0, 0}), v({0, 1}), v({1, 1}), v({1, 0}));
}

// Needs a sprite and a rectangle with positive sides, since it divides by them; PopulateMesh
// checks both before calling.
void Image::AddSliced(UiMesh& mesh, const Affine2& m, const Rect& r, const Color& c) const {
  Vec4 b = sprite_->border;  // left, bottom, right, top in pixels = local units
  // Borders wider than the rectangle shrink in proportion.
  float sx = b.x + b.z > r.width ? r.width / (b.x + b.z) : 1.0f;
  float sy = b.y + b.w > r.height ? r.height / (b.y + b.w) : 1.0f;
  // Left and right borders of 30 in a width of 40 give sx = 2/3, so both inner cuts land at about
  // 0.5 and the middle column vanishes.
  float xs[4] = {0, b.x * sx / r.width, 1 - b.z * sx / r.width, 1};
  float ys[4] = {0, b.y * sy / r.height, 1 - b.w * sy / r.height, 1};
  // The texture cuts use the unshrunk border, so a squeezed corner still shows its whole piece of
  // the sprite.
  float us[4] = {0, b.x / sprite_->rect.z, 1 - b.z / sprite_->rect.z, 1};
  float vs[4] = {0, b.y / sprite_->rect.w, 1 - b.w / sprite_->rect.w, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      auto vert = [&](int ii, int jj) {
        Vec2 local{r.x + xs[ii] * r.width, r.y + ys[jj] * r.height};
        Vec2 uv = SpriteUV(*sprite_, {us[ii], vs[jj]});
        return UiVertex{m.Apply(local), uv, c};
      };
      mesh.AddQuad(vert(i, j), vert(i, j + 1), vert(i + 1, j + 1), vert(i + 1, j));
    }
}

void Image::AddFilled(UiMesh& mesh, const Affine2& m, const Rect& r, const Color& c) const {
  float f = fillAmount_;
  if (f <= 0) return;
  VertexMaker v{m, r, sprite_.get(), c};
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    float lo = 0, hi = f;
    bool fromFar = fillOrigin_ == FillOrigin::Right || fillOrigin_ == FillOrigin::Top;
    if (fromFar) {
      // A fill of 0.25 from the far side covers 0.75 to 1.
      lo = 1 - f;
      hi = 1;
    }
    if (fillMethod_ == FillMethod::Horizontal)
      mesh.AddQuad(v({lo, 0}), v({lo, 1}), v({hi, 1}), v({hi, 0}));
    else
      mesh.AddQuad(v({0, lo}), v({0, hi}), v({1, hi}), v({1, lo}));
    return;
  }

  // Radial: a fan around the centre, swept from the origin edge's midpoint, computed in
  // the unit square so a quarter fill covers exactly a quarter of any rectangle.
  float start = 0;
  switch (fillOrigin_) {
    case FillOrigin::Bottom:
      start = -0.5f * kPi;
      break;
    case FillOrigin::Right:
      start = 0;
      break;
    case FillOrigin::Top:
      start = 0.5f * kPi;
      break;
    case FillOrigin::Left:
      start = kPi;
      break;
  }
  float dir = fillClockwise_ ? -1.0f : 1.0f;
  float sweep = f * 2 * kPi;
  auto onSquare = [](float a) {
    Vec2 d{std::cos(a), std::sin(a)};
    // Dividing by the larger component pushes the direction out to the square's edge: 45 degrees
    // becomes (1, 1), the corner, and 0 degrees becomes (1, 0.5) after the shift below.
    d /= std::max(std::fabs(d.x), std::fabs(d.y));
    return Vec2(0.5f) + 0.5f * d;
  };
  // Angles along the sweep where the fan is cut. Corners need their own cut, because a triangle
  // spanning two edges would slice the corner off.
  std::vector<float> steps{0};
  // Corners of the square lie at 45 degrees plus multiples of 90 from the +x axis.
  for (int k = -8; k <= 8; ++k) {
    // The range of k is wide enough to cover a full turn from any of the four starts in either
    // direction.
    float corner = 0.25f * kPi + k * 0.5f * kPi;
    float along = (corner - start) * dir;
    // The margin leaves out corners that coincide with an end of the sweep, which would add
    // triangles of no area.
    if (along > 1e-6f && along < sweep - 1e-6f) steps.push_back(along);
  }
  steps.push_back(sweep);
  std::sort(steps.begin(), steps.end());
  UiVertex centre = v({0.5f, 0.5f});
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    // A clockwise quarter from Bottom runs from -90 to -180 degrees with a cut at -135: two
    // triangles, bottom middle to lower left corner to left middle.
    Vec2 a = onSquare(start + dir * steps[i]);
    Vec2 b = onSquare(start + dir * steps[i + 1]);
    mesh.AddTriangle(centre, v(a), v(b));
  }
}

}  // namespace engine::ui
