#pragma once
// The one kit for building the game's panels in code: a widget placed by anchor and size
// (or pinned by its anchor point), stretched over its parent, a picture from the art atlas,
// a label, a pressable image, a button. Controls are named after the fields that hold
// them, so scripted runs can tap them by name.

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace Game::UI::Kit {

// A canvas of its own, drawn over canvases with a lower order.
engine::SceneObject* Canvas(std::string name, int sortingOrder,
                            engine::SceneObject* parent = nullptr);
// A widget whose centre stands at `position` from `anchor` (0..1 of the parent).
engine::SceneObject* Widget(std::string name, engine::SceneObject* parent, engine::Vec2 anchor,
                            engine::Vec2 position, engine::Vec2 size);
// A widget whose anchor point is also its pivot: `position` moves that point of the widget
// (a widget at anchor {1, 1} and position {-40, -40} has its top right corner 40 px in).
engine::SceneObject* Pinned(std::string name, engine::SceneObject* parent, engine::Vec2 anchor,
                            engine::Vec2 position, engine::Vec2 size);
engine::SceneObject* Stretched(std::string name, engine::SceneObject* parent);
// The same placements on an object that exists: stretched with `inset` pixels each side,
// or placed by anchor and size.
void Stretch(engine::SceneObject* o, float inset = 0);
void Place(engine::SceneObject* o, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
// A sprite of the game's atlas, or null when the atlas has none of that name.
engine::ui::SpritePtr Sprite(std::string_view name);
engine::ui::Image* Picture(engine::SceneObject* o, std::string_view sprite,
                           engine::Color colour = {1, 1, 1, 1});
// A picture of a sprite already looked up; nine-sliced only on request.
engine::ui::Image* Picture(engine::SceneObject* o, engine::ui::SpritePtr sprite,
                           engine::Color colour = {1, 1, 1, 1}, bool sliced = false);
engine::ui::Text* Label(engine::SceneObject* o, std::string text, int size,
                        engine::Color colour = {1, 1, 1, 1});
engine::ui::Text* Label(engine::SceneObject* o, std::string text, int size,
                        engine::ui::TextAnchor align, engine::Color colour = {1, 1, 1, 1});
// A picture that catches the pointer, with a button (or another selectable) on it.
template <class B = engine::ui::Button>
B* Pressable(engine::SceneObject* o, engine::ui::SpritePtr sprite,
             engine::Color colour = {1, 1, 1, 1}, bool sliced = false);
// A button drawn with the nine-sliced button art, with a label over it.
engine::ui::Button* TextButton(std::string name, engine::SceneObject* parent, engine::Vec2 anchor,
                               engine::Vec2 position, engine::Vec2 size, std::string text,
                               engine::Color colour);

engine::ui::Image* PressablePicture(engine::SceneObject* o, engine::ui::SpritePtr sprite,
                                    engine::Color colour, bool sliced);

template <class B>
B* Pressable(engine::SceneObject* o, engine::ui::SpritePtr sprite, engine::Color colour,
             bool sliced) {
  engine::ui::Image* face = PressablePicture(o, std::move(sprite), colour, sliced);
  auto* b = o->template AddComponent<B>();
  b->SetTargetGraphic(face);
  return b;
}

}  // namespace Game::UI::Kit
