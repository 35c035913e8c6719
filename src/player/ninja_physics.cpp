/*
 * Handles a new contact of the enemy ninja: it corrects the position for each ceiling contact,
 * then stores the mean normal before listeners hear of the contact.
 */
#include "src/player/ninja_physics.h"

#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"

using engine::Vec3;

void NinjaPhysics::Connect(const engine::Collision& collision) {
  if (isBlock) return;
  if (collision.layer == engine::kLayerBorder || collision.layer == engine::kLayerEnemyRagdoll)
    return;
  Vec3 sum(0);
  for (const engine::ContactPoint& cp : collision.contacts) {
    const Vec3 n = cp.normal;
    // A surface facing downwards is a ceiling: step out of it by the penetration.
    if (-glm::dot(engine::Up(), n) > kCeilingDot && rigidbody) {
      engine::Transform& t = rigidbody->gameObject().transform();
      // A separation of -0.1 with normal (0, -1, 0) moves the body down by 0.1.
      t.SetPosition(t.position() - cp.separation * n);
    }
    sum += n;
  }
  // Without contacts the previous normal stays and nothing is divided by zero.
  if (!collision.contacts.empty())
    connectNormal = sum / static_cast<float>(collision.contacts.size());
  if (!PlayerConnect.Empty()) PlayerConnect(collision);
}
