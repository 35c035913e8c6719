/*
 * Shows the failure panel, reveals its close control after a delay and hides both again. The level
 * context reaches it through a binding that forwards show, hide and listener calls. Click handlers
 * last for one showing: HidePanel clears those added by ShowPanel and those added through the
 * binding.
 */
#include "src/ui/skip_level_ui.h"

#include <utility>

#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"

#include "src/game/game_handler.h"
#include "src/game/level_context.h"

namespace Game::UI {

using engine::RealSeconds;
using engine::Routine;

namespace {
class SkipPanelBinding final : public ISkipLevelPanel {
 public:
  explicit SkipPanelBinding(SkipLevelUI& ui) : ui_(ui) {}
  void ShowSkipLevelPanel() override { ui_.ShowPanel(); }
  void HideSkipLevelPanel() override { ui_.HidePanel(); }
  // The listener is gone after HidePanel, so it has to be added again for each showing.
  void AddClosePanelListener(std::function<void()> fn) override {
    if (ui_.ClosePanelButton) ui_.ClosePanelButton->onClick.Add(std::move(fn));
  }
  void AddSkipLevelListener(std::function<void()> fn) override {
    if (ui_.SkipLevelButton) ui_.SkipLevelButton->onClick.Add(std::move(fn));
  }

 private:
  SkipLevelUI& ui_;
};
}  // namespace

void SkipLevelUI::OnCreate() {
  instance_ = this;
  LevelContext::Of().skipPanel.Own(std::make_unique<SkipPanelBinding>(*this), this);
}

void SkipLevelUI::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

// Handlers add up, so HidePanel must run between two showings, or one press would run the same
// handler twice.
void SkipLevelUI::ShowPanel() {
  engine::Ref<SkipLevelUI> self(this);
  if (ClosePanelButton)
    ClosePanelButton->onClick.Add([self] {
      if (SkipLevelUI* ui = self.Get()) ui->HidePanel();
    });
  if (ContinueButton)
    ContinueButton->onClick.Add([] {
      if (GameHandler* game = GameHandler::Singleton().Get()) game->ContinueStage();
    });
  if (panel) panel->SetActive(true);
  // Stopping an earlier wait first gives this showing its full delay.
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

// Checks the whole hierarchy, so a panel under an inactive parent counts as hidden.
bool SkipLevelUI::IsShown() const { return panel && panel->activeInHierarchy(); }

void SkipLevelUI::SetCloseButtonShown(bool shown) {
  if (ClosePanelButton) ClosePanelButton->gameObject().SetActive(shown);
}

}  // namespace Game::UI
