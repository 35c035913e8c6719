#pragma once
// A small notice at the top of the screen while the player's progress cannot reach the
// disk (a full disk, a read-only or locked data folder). Play goes on; what is earned is
// kept in memory and saved as soon as the disk takes it.

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class SaveNoticeUI : public engine::Component {
 public:
  // Shown while saving fails, hidden otherwise.
  engine::Ref<engine::SceneObject> notice;

  void Update() override;
};
