#include "engine/ui/event_system.h"

#include "ui_fixture.h"

namespace uitest {
namespace {

// Records the pointer events it receives.
struct PointerProbe : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  std::string log;
  void OnPointerDown(PointerEventData&) override { log += "down;"; }
  void OnPointerUp(PointerEventData&) override { log += "up;"; }
  void OnPointerClick(PointerEventData&) override { log += "click;"; }
};

TEST_F(UiTest, OverlappingButtonsTheTopmostTakesTheClick) {
  AddButton("under", {0, 0}, {300, 300});
  AddButton("over", {100, 0}, {300, 300});  // later sibling: drawn on top
  Tap(ScreenAt({150, 0}));                  // inside both
  EXPECT_EQ(clicks, "over;");
  Tap(ScreenAt({-120, 0}));  // only under
  EXPECT_EQ(clicks, "over;under;");
  Tap(ScreenAt({600, 0}));  // nothing
  EXPECT_EQ(clicks, "over;under;");
}

// A disabled button still covers what lies beneath it, and does not click itself.
TEST_F(UiTest, DisabledButtonBlocksWithoutClicking) {
  AddButton("under", {0, 0}, {300, 300});
  Button* over = AddButton("over", {0, 0}, {300, 300});
  over->SetInteractable(false);
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(clicks, "");
  over->SetInteractable(true);
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(clicks, "over;");
}

// An image that is not a raycast target lets the press through to the button beneath;
// one that is blocks it.
TEST_F(UiTest, NonRaycastImageOverAButtonLetsThePressThrough) {
  AddButton("button", {0, 0}, {300, 300});
  Image* cover = AddImage("cover", {0, 0}, {500, 500});
  cover->SetRaycastTarget(false);
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(clicks, "button;");
  cover->SetRaycastTarget(true);
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(clicks, "button;");
}

// Click only when released over the pressed button; release elsewhere still ends the
// press (up), and pressing elsewhere then releasing over the button clicks nothing.
TEST_F(UiTest, ClickOnlyWhenReleasedOverThePressedButton) {
  Button* a = AddButton("a", {-300, 0}, {200, 200});
  auto* probe = a->gameObject().AddComponent<PointerProbe>();
  AddButton("b", {300, 0}, {200, 200});

  world.PointerDown(ScreenAt({-300, 0}));
  world.Step();
  EXPECT_EQ(a->currentSelectionState(), SelectionState::Pressed);
  world.PointerMove(ScreenAt({300, 0}));
  world.PointerUp(ScreenAt({300, 0}));
  world.Step(2);
  EXPECT_EQ(clicks, "");
  EXPECT_EQ(probe->log, "down;up;");

  world.PointerDown(ScreenAt({0, 400}));  // empty space
  world.Step();
  world.PointerMove(ScreenAt({-300, 0}));
  world.PointerUp(ScreenAt({-300, 0}));
  world.Step(2);
  EXPECT_EQ(clicks, "");

  // Released over a child of the pressed button still counts as over it.
  Image* icon = AddImage("icon", {0, 0}, {50, 50}, &a->gameObject());
  (void)icon;
  world.PointerDown(ScreenAt({-300, 0}));
  world.Step();
  world.PointerUp(ScreenAt({-300, 0}));
  world.Step();
  EXPECT_EQ(clicks, "a;");
}

// Events bubble from the hit image to the nearest parent with a handler.
TEST_F(UiTest, EventsGoToTheNearestParentThatHandlesThem) {
  Image* panel = AddImage("panel", {0, 0}, {600, 600});
  auto* probe = panel->gameObject().AddComponent<PointerProbe>();
  AddImage("picture", {0, 0}, {100, 100}, &panel->gameObject());
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(probe->log, "down;up;click;");
}

TEST_F(UiTest, RaycastAllListsHitsTopmostFirstAcrossCanvases) {
  AddImage("back", {0, 0}, {400, 400});
  Image* front = AddImage("front", {0, 0}, {200, 200});
  AddImage("child", {0, 0}, {50, 50}, &front->gameObject());
  AddImage("elsewhere", {500, 0}, {50, 50});

  SceneObject* topObj = CreateObject("TopCanvas");
  auto* top = topObj->AddComponent<Canvas>();
  top->SetSortingOrder(5);
  SceneObject* popup = CreateWidget("popup", topObj);
  Place(popup, Vec2(0.5f), {0, 0}, {10, 10});
  popup->AddComponent<Image>();

  auto hits = EventSystem::RaycastAll(ScreenAt({0, 0}));
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"popup", "child", "front", "back"}));

  // Hidden objects and disabled graphics are not hit.
  popup->SetActive(false);
  front->SetEnabled(false);
  names.clear();
  for (auto& h : EventSystem::RaycastAll(ScreenAt({0, 0}))) names.push_back(h.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"child", "back"}));

  auto* raycaster = canvasObj->AddComponent<GraphicRaycaster>();
  PointerEventData e;
  e.position = ScreenAt({500, 0});
  std::vector<RaycastResult> one;
  raycaster->Raycast(e, one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].gameObject->name(), "elsewhere");
}

// A press over a widget is claimed before gameplay's Update sees it; one over empty
// space is not. The claim lasts until the press ends.
TEST_F(UiTest, ThePressIsClaimedBeforeGameplaySeesIt) {
  struct Gameplay : Component {
    std::string log;
    void Update() override {
      if (Input::GetMouseButtonDown()) log += Input::pointerClaimedByUI() ? "ui;" : "game;";
      if (Input::GetMouseButton() && Input::pointerClaimedByUI()) log += "held-ui;";
    }
  };
  auto* game = CreateObject("game")->AddComponent<Gameplay>();
  AddButton("b", {0, 0}, {200, 200});
  world.Step();
  Tap(ScreenAt({0, 0}));
  Tap(ScreenAt({400, 0}));
  EXPECT_EQ(game->log, "ui;held-ui;game;");
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(ScreenAt({0, 0})));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(ScreenAt({400, 0})));
}

// A handler that destroys its own button mid-click leaves the event system sound.
TEST_F(UiTest, ButtonDestroyedByItsOwnClickIsForgotten) {
  Button* b = AddButton("b", {0, 0}, {200, 200});
  b->onClick.Add([b] { Destroy(&b->gameObject()); });
  Tap(ScreenAt({0, 0}));
  world.Step();
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(clicks, "b;");
}

}  // namespace
}  // namespace uitest
