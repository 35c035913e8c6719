#include "src/services/service_widgets.h"

#include "engine/platform/strings.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

#include "src/services/gdpr.h"

namespace Services {
namespace {
using namespace engine;
using namespace engine::ui;

// Above every panel of the game.
constexpr int kOverlayOrder = 1000;

// Anchors at opposite corners with zero offsets make the widget fill its parent and follow its
// size. The RectTransform is used without a check, so the object must already have one.
void Stretch(SceneObject* o) {
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
}

// Both anchors share one point, so `size` is the widget's own size whatever the parent measures,
// and `position` is counted from that point. The advert's close button, for example, is anchored
// at {1, 1} and moved by {-90, -90}, which keeps it by the same corner on any screen.
void Place(SceneObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
}

Text* AddLabel(SceneObject* parent, const char* name, std::string text, int size) {
  SceneObject* o = CreateWidget(name, parent);
  Stretch(o);
  auto* t = o->AddComponent<ui::Text>();
  t->SetText(std::move(text));
  t->SetFontSize(size);
  t->SetAlignment(TextAnchor::MiddleCenter);
  // The label covers its whole parent, so as a pointer target it could take the pointer in place
  // of the button's image beneath it.
  t->SetRaycastTarget(false);
  return t;
}

Button* AddButton(SceneObject* parent, const char* name, std::string text, Vec2 anchor,
                  Vec2 position, Vec2 size, Color colour) {
  SceneObject* o = CreateWidget(name, parent);
  Place(o, anchor, position, size);
  o->AddComponent<ui::Image>()->SetColor(colour);
  auto* b = o->AddComponent<Button>();
  // BuildConsentWindow looks this child up by the name "Text" to restyle it; with another name its
  // buttons would keep the plain label.
  AddLabel(o, "Text", std::move(text), 44);
  return b;
}

SceneObject* AddCanvas(const char* name, SceneObject* parent, int order) {
  SceneObject* root = CreateWidget(name, parent);
  root->AddComponent<Canvas>()->SetSortingOrder(order);
  return root;
}
}  // namespace

void StandInAdvertOverlay::Build() {
  Construction building;
  SceneObject* root = AddCanvas("StandInAdvert", nullptr, kOverlayOrder);
  SceneObject* backdrop = CreateWidget("Backdrop", root);
  Stretch(backdrop);
  backdrop->AddComponent<ui::Image>()->SetColor(Color::FromHex(0x101018, 0.96f));
  label_ = &AddLabel(root, "Label", "", 72)->gameObject();
  close_ = AddButton(root, "Close", "X", {1, 1}, {-90, -90}, {120, 120}, Color::FromHex(0x404050));
  // Bound once, at build time: the handler reads onClose_ when the click comes, so later calls of
  // Show need only replace that member.
  close_->onClick.Add([this] {
    if (onClose_) onClose_();
  });
  DontDestroyOnLoad(root);
  root_ = root;
}

void StandInAdvertOverlay::Show(std::string_view kind, std::function<void()> onClose) {
  if (!root_) Build();
  // One callback is held at a time; a second Show replaces the first one's without calling it.
  onClose_ = std::move(onClose);
  // The kind is part of a text key: "video" looks up "advert.kind.video", and the result is filled
  // into "advert.stand_in".
  if (auto* text = label_ ? label_->GetComponent<ui::Text>() : nullptr)
    text->SetText(
        Strings::Format("advert.stand_in", {Strings::Get("advert.kind." + std::string(kind))}));
  root_->SetActive(true);
}

void StandInAdvertOverlay::Hide() {
  onClose_ = nullptr;
  // Hide may come before any Show, when nothing has been built yet.
  if (root_) root_->SetActive(false);
}

bool StandInAdvertOverlay::visible() const { return root_ && root_->activeSelf(); }
Button* StandInAdvertOverlay::closeButton() const { return close_.Get(); }

// The consent window wears the game's own panel and buttons: a shaded backdrop that holds
// the pointer, the framed panel, and two sliced buttons with dark labels. Its texts follow
// the interface's language, also when it changes while the window is open.
ConsentWindow BuildConsentWindow(GDPR& gdpr) {
  Construction building;
  ConsentWindow w;
  w.window = AddCanvas("GDPRWindow", &gdpr.gameObject(), kOverlayOrder - 1);
  SceneObject* shade = CreateWidget("Shade", w.window);
  Stretch(shade);
  auto* shadeImage = shade->AddComponent<ui::Image>();
  shadeImage->SetSprite(SpriteLibrary::Default().Find("white"));
  shadeImage->SetColor(Color::FromHex(0x0b0a18, 0.6f));
  SceneObject* panel = CreateWidget("Panel", w.window);
  Place(panel, {0.5f, 0.5f}, {0, 0}, {1200, 640});
  auto* frame = panel->AddComponent<ui::Image>();
  frame->SetSprite(SpriteLibrary::Default().Find("panel"));
  frame->SetType(ImageType::Sliced);
  // The frame lets the pointer through to the shade, which stays a target and keeps it from the
  // game's panels below.
  frame->SetRaycastTarget(false);
  Text* body = AddLabel(panel, "Message", Strings::Get("consent.message"), 40);
  body->gameObject().AddComponent<LocalizedText>()->key = "consent.message";
  // The label was stretched over the panel; these offsets inset it. Of the panel's 1200 by 640
  // they leave 1040 by 330 for the message and keep the bottom 240 clear for the buttons.
  body->rectTransform().SetOffsetMin({80, 240});
  body->rectTransform().SetOffsetMax({-80, -70});
  // Works on a button made by AddButton: it relies on that button's Image, which it uses
  // unchecked, and on the "Text" child. The LocalizedText key is what lets the label follow a
  // change of language; the text given to AddButton is only the first one.
  auto styled = [](Button* b, const char* key, Color colour) {
    auto* face = b->gameObject().GetComponent<ui::Image>();
    face->SetSprite(SpriteLibrary::Default().Find("button"));
    face->SetType(ImageType::Sliced);
    face->SetColor(colour);
    b->SetTargetGraphic(face);
    if (SceneObject* label = b->gameObject().Find("Text")) {
      label->GetComponent<Text>()->SetColor(Color::FromHex(0x2b2840));
      label->AddComponent<LocalizedText>()->key = key;
    }
  };
  // The two buttons sit at 220 and -220, 440 apart, and are 380 wide, which leaves a gap of 60
  // between them.
  w.accept = AddButton(panel, "AcceptButton", Strings::Get("consent.accept"), {0.5f, 0}, {220, 110},
                       {380, 130}, Color::FromHex(0x7be08a));
  styled(w.accept, "consent.accept", Color::FromHex(0x7be08a));
  w.privacy = AddButton(panel, "PrivacyLink", Strings::Get("consent.privacy"), {0.5f, 0},
                        {-220, 110}, {380, 130}, Color::FromHex(0xffc36b));
  styled(w.privacy, "consent.privacy", Color::FromHex(0xffc36b));
  // The handlers hold a Ref and look the object up on each click, so a click that finds no GDPR
  // object does nothing.
  Ref<GDPR> owner(&gdpr);
  w.accept->onClick.Add([owner] {
    if (GDPR* g = owner.Get()) g->OnClickAcceptButton();
  });
  w.privacy->onClick.Add([owner] {
    if (GDPR* g = owner.Get()) g->OpenPrivacyPolicyLink();
  });
  w.window->SetActive(false);
  gdpr.gdprWindow = w.window;
  return w;
}

}  // namespace Services
