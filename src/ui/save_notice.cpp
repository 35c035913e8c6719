/*
 * Polls the save health each frame and touches the notice only on a change.
 */
#include "src/ui/save_notice.h"

#include "engine/platform/save_health.h"

void SaveNoticeUI::Update() {
  engine::SceneObject* shown = notice.Get();
  if (!shown) return;
  const bool failing = engine::SaveHealth::Failing();
  if (shown->activeSelf() != failing) shown->SetActive(failing);
}
