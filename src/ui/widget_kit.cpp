/*
 * Builds interface widgets from code. The layout helpers create or place an object, the drawing
 * helpers add an image or text to it and return that component for further setup, and TextButton
 * combines the two. Pictures and labels ignore the pointer unless a helper turns it on for them.
 */
#include "src/ui/widget_kit.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Game::UI::Kit {

using namespace engine;
using engine::ui::Button;
using engine::ui::HasBorder;
using engine::ui::HorizontalWrapMode;
using engine::ui::ImageType;
using engine::ui::RectTransform;
using engine::ui::SpriteLibrary;
using engine::ui::SpritePtr;
using engine::ui::Text;
using engine::ui::TextAnchor;
using Image = engine::ui::Image;

SceneObject* Canvas(std::string name, int sortingOrder, SceneObject* parent) {
  SceneObject* root = engine::ui::CreateWidget(std::move(name), parent);
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(sortingOrder);
  return root;
}

// Both anchors share one point, so the size delta is the widget's real size and does not follow
// the parent's.
SceneObject* Widget(std::string name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject* o = engine::ui::CreateWidget(std::move(name), parent);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return o;
}

// The pivot equals the anchor, so the matching corners meet. With anchor {1, 1} and position {-10,
// -10}, the widget's {1, 1} corner lies 10 units inside the parent's on both axes.
SceneObject* Pinned(std::string name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject* o = engine::ui::CreateWidget(std::move(name), parent);
  RectTransform& r = engine::ui::EnsureRect(*o);
  r.SetAnchors(anchor, anchor);
  r.SetPivot(anchor);
  r.SetAnchoredPosition(position);
  r.SetSizeDelta(size);
  return o;
}

SceneObject* Stretched(std::string name, SceneObject* parent) {
  SceneObject* o = engine::ui::CreateWidget(std::move(name), parent);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  return o;
}

// The far offset is negative because it is measured from the parent's far corner. An inset of 8 in
// a 100 by 60 parent leaves 84 by 44.
void Stretch(SceneObject* o, float inset) {
  RectTransform& rt = engine::ui::EnsureRect(*o);
  rt.SetAnchors({0, 0}, {1, 1});
  rt.SetOffsetMin({inset, inset});
  rt.SetOffsetMax({-inset, -inset});
}

// Does for an existing object what Widget does for a new one, and leaves its pivot alone.
void Place(SceneObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
  RectTransform& rt = engine::ui::EnsureRect(*o);
  rt.SetAnchors(anchor, anchor);
  rt.SetAnchoredPosition(position);
  rt.SetSizeDelta(size);
}

SpritePtr Sprite(std::string_view name) { return SpriteLibrary::Default().Find(name); }

Image* Picture(SceneObject* o, std::string_view sprite, Color colour) {
  auto* image = o->AddComponent<Image>();
  image->SetSprite(Sprite(sprite));
  // The lookup may find no sprite, so that is tested before the border. Slicing keeps the borders
  // from being distorted when the image is resized.
  if (image->sprite() && HasBorder(*image->sprite())) image->SetType(ImageType::Sliced);
  image->SetColor(colour);
  image->SetRaycastTarget(false);
  return image;
}

// Here the caller decides on slicing; the sprite's border is not consulted.
Image* Picture(SceneObject* o, SpritePtr sprite, Color colour, bool sliced) {
  auto* img = o->AddComponent<Image>();
  img->SetSprite(std::move(sprite));
  img->SetColor(colour);
  if (sliced) img->SetType(ImageType::Sliced);
  img->SetRaycastTarget(false);
  return img;
}

Image* PressablePicture(SceneObject* o, SpritePtr sprite, Color colour, bool sliced) {
  Image* img = Picture(o, std::move(sprite), colour, sliced);
  // Has to follow Picture, which turns the raycast target off.
  img->SetRaycastTarget(true);
  return img;
}

Text* Label(SceneObject* o, std::string text, int size, Color colour) {
  return Label(o, std::move(text), size, TextAnchor::MiddleCenter, colour);
}

Text* Label(SceneObject* o, std::string text, int size, TextAnchor align, Color colour) {
  auto* t = o->AddComponent<Text>();
  t->SetText(std::move(text));
  t->SetFontSize(size);
  t->SetAlignment(align);
  // Text runs past its rectangle instead of wrapping, so a long label stays on its line.
  t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  t->SetColor(colour);
  t->SetRaycastTarget(false);
  return t;
}

Button* TextButton(std::string name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size,
                   std::string text, Color colour) {
  SceneObject* o = Widget(std::move(name), parent, anchor, position, size);
  Image* face = Picture(o, "button", colour);
  face->SetRaycastTarget(true);
  auto* b = o->AddComponent<Button>();
  b->SetTargetGraphic(face);
  // The label covers the whole button but is no raycast target, so presses reach the face beneath
  // it.
  Label(Stretched("Text", o), std::move(text), 48);
  return b;
}

}  // namespace Game::UI::Kit
