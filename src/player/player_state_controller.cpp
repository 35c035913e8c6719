#include "src/player/player_state_controller.h"

#include "engine/scene/transform.h"
#include "src/player/player.h"

void PlayerStateController::SetPosition(const engine::Vec3& pos) {
  if (!playerControll_ || !player_) return;
  engine::Transform& t = player_->transform();
  t.SetPosition({pos.x, pos.y, t.position().z});
}
