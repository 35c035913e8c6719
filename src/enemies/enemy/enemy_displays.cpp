/*
 * Keeps two overlay widgets current: a health bar that follows one bound enemy, and a counter with
 * a number and an icon. Each registers itself in a static reference on creation, and a second copy
 * destroys its own object instead of taking over. The bar is driven by events: binding records the
 * starting health and subscribes to the enemy's damage signal, and each signal recomputes the fill
 * from the enemy's current health.
 */
#include "src/enemies/enemy/enemy_displays.h"

#include <string>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/enemies/enemy/enemy.h"

namespace Game::UI {

void BossUI::OnCreate() {
  if (BossUI* other = instance_.Get(); other && other != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
}

void BossUI::BossOf(engine::SceneObject* o) {
  if (auto* e = o ? o->GetComponent<Game::Enemy::Enemy>() : nullptr) Boss(e);
}

void BossUI::OnDestroy() {
  // A rejected duplicate never held the reference, so its end must not clear it.
  if (instance_.Get() == this) instance_ = nullptr;
}

void BossUI::Boss(Game::Enemy::Enemy* boss) {
  boss_ = boss;
  if (!boss) return;
  boss->OnTakeDamage.Add(this, &BossUI::OnTakeDamage);
  // The health at binding counts as full: a boss bound at 40 starts with a full bar, and a drop to
  // 10 shows 0.25.
  bossStartHealth = boss->Health;
  UpdateHealthbar();
}

void BossUI::SetActive(bool active) {
  engine::ui::Image* img = HealthbarImage.Get();
  if (!img) return;
  engine::SceneObject* bar = img->gameObject().parent();
  (bar ? bar : &img->gameObject())->SetActive(active);
}

void BossUI::UpdateHealthbar() {
  Game::Enemy::Enemy* boss = boss_.Get();
  engine::ui::Image* img = HealthbarImage.Get();
  if (!boss || !img) return;
  // A boss authored without health reads as an empty bar rather than a division by zero.
  const float fill =
      bossStartHealth > 0 ? static_cast<float>(boss->Health) / bossStartHealth : 0.0f;
  img->SetFillAmount(fill);  // clamped: a boss below zero shows an empty bar
}

void BossUI::OnTakeDamage(int) { UpdateHealthbar(); }

}  // namespace Game::UI

void EnemyCountUI::OnCreate() {
  if (EnemyCountUI* other = enemyCount_.Get(); other && other != this) {
    engine::Destroy(&gameObject());
    return;
  }
  enemyCount_ = this;
}

void EnemyCountUI::OnDestroy() {
  if (enemyCount_.Get() == this) enemyCount_ = nullptr;
}

void EnemyCountUI::SetCount(int count) {
  if (engine::ui::Text* t = text.Get()) t->SetText(std::to_string(count));
}

void EnemyCountUI::SetIcon(engine::ui::SpritePtr sprite) {
  engine::ui::Image* img = enemyImage.Get();
  if (!img) return;
  img->SetSprite(std::move(sprite));
  img->SetPreserveAspect(true);
}
