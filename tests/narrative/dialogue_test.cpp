// The exchange shown line by line in typed bubbles, its skip controls and the bubbles'
// placement over their speakers.

#include "src/narrative/dialogue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include "src/narrative/dialogue_scene.h"
#include "src/narrative/dialogue_ui.h"
#include "src/narrative/replica_ui.h"

using namespace engine;
using namespace Narrative;

namespace {

// A bare bubble: a text widget and the typing, no art.
void RegisterPlainBubble(const char* name, float delay) {
  // The delay is captured by value because the builder runs later, when the template is copied.
  Templates::Register(name, [delay](SceneObject& root) {
    ui::EnsureRect(root);
    auto* bubble = root.AddComponent<ReplicaUI>();
    SceneObject* t = ui::CreateWidget("Text", &root);
    bubble->dialogueText = t->AddComponent<ui::Text>();
    bubble->DelayBetweenChars = delay;
  });
}

// Builds the smallest scene in which an exchange can play: a camera, a canvas with a container for
// bubbles, and two speakers.
class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlainBubble("TestBubbleA", 0.1f);
    RegisterPlainBubble("TestBubbleB", 0.1f);
    Construction c;
    SceneObject* camObj = CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camera = camObj->AddComponent<Camera>();
    camObj->transform().SetPosition({0, 0, -10});
    SceneObject* canvasObj = CreateObject("Canvas");
    canvas = canvasObj->AddComponent<ui::Canvas>();
    container = ui::CreateWidget("Container", canvasObj);
    auto& r = ui::EnsureRect(*container);
    // Anchors from corner to corner with no extra size make the container cover the canvas
    // exactly, so positions inside it can be compared with canvas coordinates.
    r.SetAnchors(Vec2(0), Vec2(1));
    r.SetSizeDelta(Vec2(0));
    ninja = CreateObject("Ninja");
    boss = CreateObject("Boss");
    boss->transform().SetPosition({3, 1, 0});
  }

  Dialogue* MakeDialogue(std::vector<Replica> lines) {
    // The fields are filled in while the `Construction` scope is open, so they are all in place
    // when it closes.
    Construction c;
    auto* d = CreateObject("Level")->AddComponent<Dialogue>();
    d->Replicas = std::move(lines);
    d->DelayBetweenReplicas = 0.5f;
    d->Canvas = canvas;
    d->ReplicasContainer = container;
    // Each entry ties an author's name to a bubble template, the speaker it stands over and an
    // offset from that speaker. Lines find their bubble by this name.
    d->AuthorsReplicasUI = {{"Player", {"TestBubbleA"}, ninja, {-124, 103}},
                            {"Boss", {"TestBubbleB"}, boss, {152.84f, 282.35f}}};
    return d;
  }

  // Hidden bubbles are included, in the order they were created. The tests rely on this to see
  // that a finished line is hidden rather than destroyed.
  std::vector<ReplicaUI*> Bubbles() const {
    std::vector<ReplicaUI*> out;
    for (const auto& ch : container->children())
      if (auto* r = ch->GetComponent<ReplicaUI>()) out.push_back(r);
    return out;
  }
  static std::string Shown(ReplicaUI* r) { return r->dialogueText->text(); }

  TestWorld tw;  // 60 frames a second
  Camera* camera = nullptr;
  ui::Canvas* canvas = nullptr;
  SceneObject* container = nullptr;
  SceneObject* ninja = nullptr;
  SceneObject* boss = nullptr;
};

TEST(ReplicaText, TypingStepsByWholeCharacters) {
  struct Case {
    std::string text;
    // These are byte counts, one per typing step: "你好!" takes three bytes, three bytes and one.
    // Stepping by single bytes would show broken characters halfway through a line.
    std::vector<size_t> lengths;
  } cases[] = {{"", {}},
               {"ab", {1, 1}},
               {"你好!", {3, 3, 1}},
               {"\xF0\x9F\x98\x80x", {4, 1}},  // a character beyond 16 bits stays whole
               {"\xE4\xBD", {1, 1}},           // cut short: each byte on its own
               {"\xFFz", {1, 1}}};
  for (const Case& c : cases) EXPECT_EQ(Utf8CharLengths(c.text), c.lengths) << c.text;
}

TEST_F(DialogueTest, LinesTypeOneCharacterPerDelayAndSkippingShowsTheRestOneAFrame) {
  Dialogue* d = MakeDialogue({{"Boss", "你好吗呀"}, {"Player", "好"}});
  d->ShowDialog();
  ASSERT_EQ(Bubbles().size(), 1u) << "the first bubble is copied at once";
  ReplicaUI* first = Bubbles()[0];
  tw.Step();  // the bubble gets its line a frame later and starts typing
  EXPECT_EQ(first->GetReplica().Text, "你好吗呀");
  EXPECT_EQ(Shown(first), "你");
  // The first character came with the frame above, so the next is due 0.1 s later: not yet at 0.05
  // s, but there at 0.12 s.
  tw.StepSeconds(0.05);
  EXPECT_EQ(Shown(first), "你") << "0.1 s between characters";
  tw.StepSeconds(0.07);
  EXPECT_EQ(Shown(first), "你好");
  EXPECT_FALSE(first->IsTextShowed());

  d->SkipCurrentReplica();
  // The wait already running ends as it would; the rest comes at one character a frame.
  std::vector<size_t> lengths;
  // The limit of 30 frames keeps the loop from running forever if the line never finishes, and the
  // check after it then fails.
  for (int frame = 0; frame < 30 && !first->IsTextShowed(); ++frame) {
    tw.Step();
    lengths.push_back(Shown(first).size());
  }
  EXPECT_TRUE(first->IsTextShowed());
  EXPECT_EQ(Shown(first), "你好吗呀");
  EXPECT_LE(lengths.size(), 6u + 3u) << "at most the pending 0.1 s, then a frame a character";
  // Each character here is three bytes long, so growth of more than three bytes would mean two
  // appeared in one frame. The sizes are unsigned, so text that shrank would wrap to a huge
  // difference and fail too.
  for (size_t i = 1; i < lengths.size(); ++i)
    EXPECT_LE(lengths[i] - lengths[i - 1], 3u) << "one at a time";
  // The line's 0.5 s stay is checked from both sides: still visible after 0.4 s, hidden after 0.6
  // s with the next bubble already created.
  tw.StepSeconds(0.4);
  EXPECT_TRUE(first->gameObject().activeSelf()) << "a skipped line still stays its 0.5 s";
  EXPECT_EQ(Bubbles().size(), 1u);
  tw.StepSeconds(0.2);
  EXPECT_FALSE(first->gameObject().activeSelf()) << "hidden, not destroyed";
  ASSERT_EQ(Bubbles().size(), 2u);
  EXPECT_FALSE(d->IsShowed);
  // One second covers the second line's single character and its own 0.5 s stay.
  tw.StepSeconds(1.0);
  EXPECT_TRUE(d->IsShowed);
  EXPECT_EQ(Bubbles()[1]->GetReplica().Author, "Player");
}

TEST_F(DialogueTest, EmptyExchangesAndLinesFinishAtOnce) {
  Dialogue* none = MakeDialogue({});
  none->ShowDialog();
  EXPECT_TRUE(none->IsShowed) << "in the frame it starts";

  Dialogue* blank = MakeDialogue({{"Player", ""}});
  blank->ShowDialog();
  tw.Step();
  // The empty exchange before it created no bubble, so the only one in the shared container
  // belongs to this line.
  ASSERT_EQ(Bubbles().size(), 1u);
  EXPECT_TRUE(Bubbles()[0]->IsTextShowed()) << "a line with no characters is finished at once";
}

TEST_F(DialogueTest, SkippingTheExchange) {
  Dialogue* idle = MakeDialogue({{"Boss", "等等"}});
  idle->SkipDialogue();
  EXPECT_FALSE(idle->IsShowed) << "nothing runs, nothing changes";

  Dialogue* d = MakeDialogue({{"Boss", "等等我"}, {"Player", "不"}});
  d->ShowDialog();
  tw.Step(3);
  d->SkipDialogue();
  EXPECT_TRUE(d->IsShowed);
  ASSERT_EQ(Bubbles().size(), 1u);
  EXPECT_FALSE(Bubbles()[0]->gameObject().activeSelf());
  // The text is noted right after the skip. Two seconds would be enough to type the other
  // characters and bring up the second line if anything were still running.
  std::string typed = Shown(Bubbles()[0]);
  tw.StepSeconds(2);
  EXPECT_EQ(Bubbles().size(), 1u) << "no further line appears";
  EXPECT_EQ(Shown(Bubbles()[0]), typed) << "typing stopped with the bubble";
  d->ResetDialogueState();
  EXPECT_FALSE(d->IsShowed);
}

TEST_F(DialogueTest, ALineWithNoSpeakerIsLeftOutAndTheRestPlays) {
  // "Narrator" has no entry in `AuthorsReplicasUI`, so this line gets no bubble, and it must not
  // hold up the one after it.
  Dialogue* d = MakeDialogue({{"Narrator", "从前"}, {"Player", "嗯"}});
  d->ShowDialog();
  tw.StepSeconds(2);
  EXPECT_TRUE(d->IsShowed);
  ASSERT_EQ(Bubbles().size(), 1u);
  EXPECT_EQ(Bubbles()[0]->GetReplica().Text, "嗯");
}

TEST_F(DialogueTest, BubblesStandOverTheirSpeakerAsDrawn) {
  Vec2 size = canvas->size();
  ui::RectTransform& r = ui::EnsureRect(*ui::CreateWidget("probe", container));
  Dialogue* d;
  {
    Construction c;
    d = CreateObject("Level")->AddComponent<Dialogue>();
    d->Canvas = canvas;
  }
  ASSERT_EQ(d->camera.Get(), camera) << "the main camera, found on creation";

  // Straight ahead of the camera is the canvas centre.
  d->SetScreenSpacePos(r, {0, 0, 0}, {-124, 103});
  EXPECT_NEAR(r.localPosition().x, -124, 1e-3);
  EXPECT_NEAR(r.localPosition().y, 103, 1e-3);

  Vec3 v = camera->WorldToViewportPoint(boss->transform().position());
  d->SetScreenSpacePos(r, boss->transform().position(), {10, 20});
  // Viewport coordinates run from 0 to 1, while the bubble's position is measured from the canvas
  // centre. On a canvas 1000 units wide, for example, a viewport x of 0.75 gives 750 - 500 + 10 =
  // 260.
  EXPECT_NEAR(r.localPosition().x, v.x * size.x - size.x / 2 + 10, 1e-2);
  EXPECT_NEAR(r.localPosition().y, v.y * size.y - size.y / 2 + 20, 1e-2);

  // A mirrored view shows the boss on the other side; its bubble follows it there.
  camera->SetProjectionMatrix(camera->defaultProjectionMatrix() *
                              glm::scale(Mat4(1), Vec3(-1, 1, 1)));
  d->SetScreenSpacePos(r, boss->transform().position(), {10, 20});
  // Only the projected point is mirrored, not the offset: the same example gives 250 - 500 + 10 =
  // -240.
  EXPECT_NEAR(r.localPosition().x, (1 - v.x) * size.x - size.x / 2 + 10, 1e-2);
}

TEST_F(DialogueTest, ControlsActOnTheLevelsCurrentExchangeOnly) {
  DialogueScene scene = BuildDialogueUI();
  ASSERT_EQ(DialogueUI::Singleton.Get(), scene.ui);
  DialogueUI& controls = *scene.ui;
  controls.SetActive(true);
  Dialogue* d = MakeDialogue({{"Boss", "一二三四五六"}});
  // The bubbles go into the container of the built controls instead of the fixture's, so the test
  // reaches the line through `currentReplicaUi`.
  d->ReplicasContainer = controls.ReplicasContainer;
  d->ShowDialog();
  tw.Step(2);

  DialogueUI::SetCurrentDialogueSource([] { return nullptr; });
  controls.skipDialogueButton->Press();
  controls.skipReplicaButton->Press();
  EXPECT_FALSE(d->IsShowed) << "no current exchange: the controls do nothing";
  EXPECT_TRUE(controls.panel->activeSelf());
  EXPECT_FLOAT_EQ(d->currentReplicaUi->DelayBetweenChars, 0.1f);

  DialogueUI::SetCurrentDialogueSource([d] { return d; });
  // The line is skipped before the exchange, because skipping the exchange ends it and would leave
  // no running line to test.
  controls.skipReplicaButton->Press();
  EXPECT_EQ(d->currentReplicaUi->DelayBetweenChars, 0) << "a tap finishes the line";
  controls.skipDialogueButton->Press();
  EXPECT_TRUE(d->IsShowed);
  EXPECT_FALSE(controls.panel->activeSelf());

  {
    Construction c2;
    SceneObject* second = CreateObject("Second");
    second->AddComponent<DialogueUI>();
  }
  tw.Step();
  EXPECT_EQ(DialogueUI::Singleton.Get(), &controls) << "a second copy removes itself";
  // The source is shared by all controls and its function holds a pointer to this test's dialogue,
  // so it is cleared before that dialogue goes away.
  DialogueUI::SetCurrentDialogueSource(nullptr);
}

TEST_F(DialogueTest, ShippedBubblesFitTheirLineAndWrapLongOnes) {
  RegisterReplicaTemplates();
  struct Case {
    const char* templ;
    std::string text;
  } cases[] = {{PlayerReplicaUiTemplate, "好。"},
               {BossReplicaUiTemplate, "又一个忍者？这栋楼是我的。"},
               {BossReplicaUiTemplate,
                "这是一句很长很长的台词，长得一行放不下，所以它会折成两行或者更多行。"}};
  float lastHeight = 0;
  for (const Case& c : cases) {
    SceneObject* copy = Templates::Instantiate(c.templ, container);
    auto* bubble = copy->GetComponent<ReplicaUI>();
    ASSERT_NE(bubble, nullptr);
    bubble->SetReplica({"Boss", c.text});
    Vec2 size = bubble->RectTransform()->sizeDelta();
    ui::Text& text = *bubble->dialogueText;
    EXPECT_GE(text.fontSize(), 40) << "readable on a phone: the canvas is 1080 units high";
    // The frame is the text plus padding on both sides, so its width is limited by the widest text
    // allowed plus twice the padding. The extra unit here and below allows for rounding.
    EXPECT_LE(size.x, bubble->maxTextWidth + 2 * bubble->padding.x + 1) << c.text;
    EXPECT_GE(size.x, bubble->minSize.x);
    ui::TextLayout layout = text.Layout();
    EXPECT_LE(layout.height, size.y - 2 * bubble->padding.y + 1)
        << "every line inside the frame: " << c.text;
    EXPECT_LE(layout.width, size.x - 2 * bubble->padding.x + 1) << c.text;
    EXPECT_GE(size.y, lastHeight);
    lastHeight = size.y;
  }
  EXPECT_GT(lastHeight, 150) << "the long line wraps";
}

}  // namespace
