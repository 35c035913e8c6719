#include "src/ui/skip_level_ui.h"

#include <utility>

#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "src/game/flow_hooks.h"
#include "src/game/game_handler.h"

namespace Game::UI {

using engine::RealSeconds;
using engine::Routine;

void SkipLevelUI::OnCreate() {
  instance_ = this;
  auto& h = FlowHooks().panels;
  h.ShowSkipLevelPanel.Connect(this, [this] { ShowPanel(); });
  h.HideSkipLevelPanel.Connect(this, [this] { HidePanel(); });
  h.AddClosePanelListener.Connect(this, [this](std::function<void()> fn) {
    if (ClosePanelButton) ClosePanelButton->onClick.Add(std::move(fn));
  });
  h.AddSkipLevelListener.Connect(this, [this](std::function<void()> fn) {
    if (SkipLevelButton) SkipLevelButton->onClick.Add(std::move(fn));
  });
}

void SkipLevelUI::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

void SkipLevelUI::ShowPanel() {
  engine::Ref<SkipLevelUI> self(this);
  if (ClosePanelButton) ClosePanelButton->onClick.Add([self] {
      if (SkipLevelUI* ui = self.Get()) ui->HidePanel();
    });
  if (ContinueButton) ContinueButton->onClick.Add([] {
      if (GameHandler* game = GameHandler::Singleton().Get()) game->ContinueStage();
    });
  if (panel) panel->SetActive(true);
  StopRoutine(closeButtonSequence_);
  closeButtonSequence_ = StartRoutine(ShowCloseButtonProcess());
}

Routine SkipLevelUI::ShowCloseButtonProcess() {
  co_await RealSeconds{kCloseButtonDelay};
  SetCloseButtonShown(true);
}

void SkipLevelUI::HidePanel() {
  if (panel) panel->SetActive(false);
  if (SkipLevelButton) SkipLevelButton->onClick.Clear();
  if (ClosePanelButton) ClosePanelButton->onClick.Clear();
  if (ContinueButton) ContinueButton->onClick.Clear();
  // A reveal still pending from this showing must not uncover the close control of the
  // next one early.
  StopRoutine(closeButtonSequence_);
  closeButtonSequence_ = {};
  SetCloseButtonShown(false);
}

bool SkipLevelUI::IsShown() const { return panel && panel->activeInHierarchy(); }

void SkipLevelUI::SetCloseButtonShown(bool shown) {
  if (ClosePanelButton) ClosePanelButton->gameObject().SetActive(shown);
}

}  // namespace Game::UI
