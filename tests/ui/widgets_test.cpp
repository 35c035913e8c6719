#include <cmath>
#include <functional>

#include "engine/core/time.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_animator.h"

#include "ui_fixture.h"

namespace uitest {
namespace {

// Stage icons in a row: placed left to right with spacing, inactive ones skipped, the row
// centred when the alignment says so, and rebuilt children picked up in the next frame.
TEST_F(UiTest, HorizontalLayoutPlacesActiveChildrenInARow) {
  SceneObject* row = CreateWidget("row", canvasObj);
  Place(row, Vec2(0.5f), {0, 0}, {1000, 100});
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 20;
  group->padding.left = 10;
  std::vector<SceneObject*> icons;
  for (int i = 0; i < 4; ++i) {
    SceneObject* icon = CreateWidget("icon", row);
    Place(icon, Vec2(0.5f), {0, 0}, {100, 60});
    icons.push_back(icon);
  }
  icons[2]->SetActive(false);
  world.Step();
  auto left = [&](SceneObject* o) { return EnsureRect(*o).screenRect().x - (960 - 500); };
  EXPECT_NEAR(left(icons[0]), 10, 1e-3f);
  EXPECT_NEAR(left(icons[1]), 130, 1e-3f);
  EXPECT_NEAR(left(icons[3]), 250, 1e-3f);
  EXPECT_NEAR(EnsureRect(*icons[0]).screenRect().y + 60, 540 + 50, 1e-3f);  // top aligned

  group->SetChildAlignment(TextAnchor::MiddleCenter);
  Destroy(icons[3]);
  world.Step(2);
  // Two icons of 100 with one gap of 20 centred in 990 units after the padding.
  EXPECT_NEAR(left(icons[0]), 10 + (990 - 220) / 2.0f, 1e-3f);
  EXPECT_NEAR(EnsureRect(*icons[0]).screenRect().center().y, 540, 1e-3f);

  group->childForceExpandWidth = true;
  group->Arrange();
  EXPECT_NEAR(EnsureRect(*icons[1]).rect().width, (990 - 20) / 2.0f, 1e-3f);
}

// The layout is not worked out again while nothing it reads has changed; whatever does
// change, the next frame shows it laid out.
TEST_F(UiTest, EveryKindOfChangeIsLaidOutInTheNextFrame) {
  SceneObject* row = CreateWidget("row", canvasObj);
  Place(row, Vec2(0.5f), {0, 0}, {1000, 100});
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  std::vector<SceneObject*> icons;
  for (int i = 0; i < 3; ++i) {
    SceneObject* icon = CreateWidget("icon", row);
    Place(icon, Vec2(0.5f), {0, 0}, {100, 60});
    icons.push_back(icon);
  }
  SceneObject* corner = CreateWidget("corner", canvasObj);
  Place(corner, {1, 1}, {-50, -50}, {100, 100});
  // Where the frame put things: Transform::position reads screen pixels for widgets.
  auto x = [&](SceneObject* o) { return o->transform().position().x; };
  world.Step(3);
  const float first = x(icons[1]);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> laidOut;
  };
  const Case cases[] = {
      {"a row setting written directly", [&] { group->spacing = 40; },
       [&] { return x(icons[1]) > first + 30; }},
      {"a child hidden", [&] { icons[0]->SetActive(false); }, [&] { return x(icons[1]) < first; }},
      {"a child resized",
       [&] {
         EnsureRect(*icons[1]).SetSizeDelta({300, 60});
       },
       [&] { return x(icons[2]) > x(icons[1]) + 150; }},
      {"the screen resized", [&] { Screen::SetSize(1440, 1080); },
       [&] { return std::fabs(x(corner) - (1440 - 50)) < 0.5f; }},
      {"a widget moved by hand",
       [&] {
         corner->transform().SetLocalPosition({0, 0, 0});
       },
       [&] { return std::fabs(x(corner) - (1440 - 50)) < 0.5f; }},
      {"a child added",
       [&] {
         Place(CreateWidget("late", row), Vec2(0.5f), {0, 0}, {100, 60});
       },
       [&] {
         return std::fabs(row->children().back()->transform().position().x - x(icons[2])) > 50;
       }},
  };
  for (const Case& c : cases) {
    world.Step(2);  // settled: nothing changes, the passes are left out
    c.change();
    world.Step();
    EXPECT_TRUE(c.laidOut()) << c.what;
  }
}

UiClip SlideClip(float from, float to, float seconds) {
  return {.tracks = {{.path = "",
                      .property = UiProperty::AnchoredPosition,
                      .keys = {{0, Vec4(from, 0, 0, 0)}, {seconds, Vec4(to, 0, 0, 0)}}}}};
}

// Named states play on real time by default, so a panel slides in while the game is
// stopped; a bool parameter picks the state; the end is reported once.
TEST_F(UiTest, AnimatorPlaysNamedStatesOnRealTime) {
  SceneObject* panel = CreateWidget("panel", canvasObj);
  RectTransform* r = Place(panel, Vec2(0.5f), {-800, 0}, {300, 100});
  auto* anim = panel->AddComponent<UiAnimator>();
  anim->AddState("StageProgressShow", SlideClip(-800, 0, 0.5f));
  anim->AddState("StageProgressHide", SlideClip(0, -800, 0.5f));
  std::vector<std::string> finished;
  anim->onStateFinished.Add([&](std::string s) { finished.push_back(s); });
  EXPECT_FALSE(anim->Play("NoSuchState"));

  Time::SetTimeScale(0);
  ASSERT_TRUE(anim->Play("StageProgressShow"));
  world.StepSeconds(0.25);
  EXPECT_NEAR(r->anchoredPosition().x, -400, 40);
  world.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(r->anchoredPosition().x, 0);
  EXPECT_EQ(finished, std::vector<std::string>{"StageProgressShow"});
  Time::SetTimeScale(1);

  // A heart's "Show" parameter.
  SceneObject* heart = CreateWidget("heart", canvasObj);
  auto* img = heart->AddComponent<Image>();
  auto* ha = heart->AddComponent<UiAnimator>();
  ha->AddState(
      "Shown",
      {.tracks = {{.property = UiProperty::Alpha, .keys = {{0, Vec4(0)}, {0.2f, Vec4(1)}}}}});
  ha->AddState(
      "Hidden",
      {.tracks = {{.property = UiProperty::Alpha, .keys = {{0, Vec4(1)}, {0.2f, Vec4(0)}}}}});
  ha->AddBoolTransition("Show", true, "Shown");
  ha->AddBoolTransition("Show", false, "Hidden");
  ha->SetBool("Show", true);
  world.StepSeconds(0.3);
  EXPECT_EQ(ha->currentState(), "Shown");
  EXPECT_FLOAT_EQ(img->color().a, 1);
  ha->SetBool("Show", true);  // no change: the state does not restart
  EXPECT_FLOAT_EQ(ha->normalizedTime(), 1);
  ha->SetBool("Show", false);
  world.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(img->color().a, 0);
}

// The numeric field of the developer panels: typed digits only, a leading minus, Backspace,
// Enter ends the edit with the value.
TEST_F(UiTest, NumericInputFieldTakesDigitsAndEndsOnEnter) {
  SceneObject* fieldObj = CreateWidget("field", canvasObj);
  Place(fieldObj, Vec2(0.5f), {0, 0}, {300, 80});
  fieldObj->AddComponent<Image>();
  auto* field = fieldObj->AddComponent<InputField>();
  Text* label = CreateWidget("label", fieldObj)->AddComponent<Text>();
  field->textComponent = label;
  field->SetCharacterLimit(4);
  std::vector<std::string> ended;
  field->onEndEdit.Add([&](std::string s) { ended.push_back(s); });

  Input::QueueText("12");  // not focused yet: ignored
  world.Step();
  EXPECT_EQ(field->text(), "");
  Tap(ScreenAt({0, 0}));
  EXPECT_TRUE(field->isFocused());
  Input::QueueText("-4a2.7");
  world.Step();
  EXPECT_EQ(field->text(), "-427");  // letters and the point refused, limit of 4 reached
  Input::QueueText("9");
  world.Step();
  EXPECT_EQ(field->text(), "-427");
  Input::QueueKey(Key::Backspace);
  Input::QueueKey(Key::Backspace, false);
  world.Step(2);
  EXPECT_EQ(field->text(), "-42");
  EXPECT_EQ(label->text(), "-42");
  Input::QueueKey(Key::Enter);
  Input::QueueKey(Key::Enter, false);
  world.Step(2);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"-42"});
  EXPECT_EQ(field->IntValue(), -42);

  // A tap elsewhere also ends an edit.
  Tap(ScreenAt({0, 0}));
  Tap(ScreenAt({600, 300}));
  EXPECT_EQ(ended.size(), 2u);
  field->SetText("x");
  EXPECT_EQ(field->IntValue(7), 7);
  field->SetContentType(ContentType::DecimalNumber);
  field->SetText("1.5.2");
  EXPECT_DOUBLE_EQ(field->DoubleValue(), 1.52);
}

}  // namespace
}  // namespace uitest
