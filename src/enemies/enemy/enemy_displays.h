#pragma once
// The boss's health bar and the enemy counter of the screen overlay. One of each per scene.

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/ui/sprite.h"

#include "src/enemies/enemy/enemy.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace Game::Enemy {
class Enemy;
}

namespace Game::UI {

class BossUI : public engine::Component {
 public:
  static BossUI* Instance() { return instance_.Get(); }

  // A horizontally filling image; its parent object is the whole bar.
  engine::Ref<engine::ui::Image> HealthbarImage;
  int bossStartHealth = 0;

  Game::Enemy::Enemy* Boss() const { return boss_.Get(); }
  // Binds the bar to `boss` at its current health. An earlier boss stays subscribed, but
  // the bar always shows the one bound last.
  void Boss(Game::Enemy::Enemy* boss);
  // The boss carried by a freshly placed boss copy, if any.
  void BossOf(engine::SceneObject* bossCopy);
  void SetActive(bool active);
  void UpdateHealthbar();
  void OnTakeDamage(int damage);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<BossUI> instance_;
  engine::Ref<Game::Enemy::Enemy> boss_;
};

}  // namespace Game::UI

class EnemyCountUI : public engine::Component {
 public:
  static EnemyCountUI* EnemyCount() { return enemyCount_.Get(); }

  engine::Ref<engine::ui::Text> text;
  engine::ui::SpritePtr soldierIcon;
  engine::Ref<engine::ui::Image> enemyImage;

  void SetCount(int count);
  // Shows the sprite at its own aspect ratio.
  void SetIcon(engine::ui::SpritePtr sprite);
  void SetSoldierIcon() { SetIcon(soldierIcon); }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<EnemyCountUI> enemyCount_;
};
