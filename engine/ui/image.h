#pragma once
// A sprite (or a plain colour) filling a widget's rectangle: stretched, nine-sliced, or
// filled part-way (horizontal, vertical or radial) for bars, rings and wipes.

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts. Horizontal: Left, Right. Vertical: Bottom, Top. Radial: the edge
// the sweep begins at (Bottom, Right, Top, Left).
enum class FillOrigin { Left, Right, Bottom, Top };

class Image : public Graphic {
 public:
  const SpritePtr& sprite() const { return sprite_; }
  void SetSprite(SpritePtr s) { sprite_ = std::move(s); }

  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(FillOrigin o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool cw) { fillClockwise_ = cw; }
  // Share of the image shown when filled, clamped to 0..1.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f) { fillAmount_ = Clamp01(f); }
  // Draws the sprite at its own aspect ratio, as large as fits in the rectangle.
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }

  // The sprite's pixel size (100 x 100 without a sprite).
  Vec2 nativeSize() const;
  // Resizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  // The part of the rectangle the image covers (preserve aspect applied), local units.
  Rect drawRect() const { return DrawRectIn(rectTransform().rect()); }
  Rect DrawRectIn(Rect r) const;
  using Graphic::PopulateMesh;
  void PopulateMesh(UiMesh& mesh, const WidgetFrame& frame) const override;

 private:
  void AddSimple(UiMesh& mesh, const Affine2& m, const Rect& r, const Color& c) const;
  void AddSliced(UiMesh& mesh, const Affine2& m, const Rect& r, const Color& c) const;
  void AddFilled(UiMesh& mesh, const Affine2& m, const Rect& r, const Color& c) const;

  SpritePtr sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  FillOrigin fillOrigin_ = FillOrigin::Bottom;
  bool fillClockwise_ = true;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
};

}  // namespace engine::ui
