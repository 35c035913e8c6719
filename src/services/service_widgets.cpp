#include "src/services/service_widgets.h"

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/services/gdpr.h"

namespace Services {
namespace {
using namespace engine;
using namespace engine::ui;

// Above every panel of the game.
constexpr int kOverlayOrder = 1000;

void Stretch(SceneObject* o) {
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
}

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
  t->SetRaycastTarget(false);
  return t;
}

Button* AddButton(SceneObject* parent, const char* name, std::string text, Vec2 anchor, Vec2 position, Vec2 size,
                  Color colour) {
  SceneObject* o = CreateWidget(name, parent);
  Place(o, anchor, position, size);
  o->AddComponent<ui::Image>()->SetColor(colour);
  auto* b = o->AddComponent<Button>();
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
  close_->onClick.Add([this] {
    if (onClose_) onClose_();
  });
  DontDestroyOnLoad(root);
  root_ = root;
}

void StandInAdvertOverlay::Show(std::string_view kind, std::function<void()> onClose) {
  if (!root_) Build();
  onClose_ = std::move(onClose);
  if (auto* text = label_ ? label_->GetComponent<ui::Text>() : nullptr)
    text->SetText("Stand-in " + std::string(kind == "video" ? "rewarded video" : kind) + " advert");
  root_->SetActive(true);
}

void StandInAdvertOverlay::Hide() {
  onClose_ = nullptr;
  if (root_) root_->SetActive(false);
}

bool StandInAdvertOverlay::visible() const { return root_ && root_->activeSelf(); }
Button* StandInAdvertOverlay::closeButton() const { return close_.Get(); }

ConsentWindow BuildConsentWindow(GDPR& gdpr) {
  Construction building;
  ConsentWindow w;
  w.window = AddCanvas("GDPRWindow", &gdpr.gameObject(), kOverlayOrder - 1);
  SceneObject* panel = CreateWidget("Panel", w.window);
  Place(panel, {0.5f, 0.5f}, {0, 0}, {1200, 640});
  panel->AddComponent<ui::Image>()->SetColor(Color::FromHex(0x20222c, 0.97f));
  Text* body = AddLabel(panel, "Message",
                        "We and our advertising partners use data from this device to show adverts that suit "
                        "you. Tap Accept to agree.",
                        40);
  body->rectTransform().SetOffsetMin({60, 220});
  body->rectTransform().SetOffsetMax({-60, -60});
  w.accept = AddButton(panel, "AcceptButton", "Accept", {0.5f, 0}, {220, 110}, {360, 120}, Color::FromHex(0x3a8f4a));
  w.privacy = AddButton(panel, "PrivacyLink", "Privacy policy", {0.5f, 0}, {-220, 110}, {400, 120},
                        Color::FromHex(0x3a4a8f));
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
