/*
 * Keeps a list of arrows, one per attacking enemy that passes the off-screen test, and turns each
 * towards its enemy about the screen's centre. Update does nothing until the active flag is set;
 * the level's events and the player's death clear it and remove the arrows. Each frame enemies are
 * matched to arrows by index, missing arrows are instantiated and surplus ones destroyed.
 * SetDirection rotates an arrow and pushes its marker out towards the edge, and BuildWarningArrows
 * registers the template and assembles the overlay.
 */
#include "src/enemies/enemy/warning_attack_enemy_ui.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/player/player.h"
#include "src/stage/stage_context.h"

using engine::Vec2;
using engine::Vec3;

void WarningAttackEnemyUI::OnCreate() { engine::ClaimSingleInstance(this, instance_); }

void WarningAttackEnemyUI::OnDestroy() {
  if (LevelView* level = StageContext::Of().Level()) {
    level->StageComplete.Remove(this, &WarningAttackEnemyUI::OnLevelFinished);
    level->LevelComplete.Remove(this, &WarningAttackEnemyUI::OnLevelFinished);
  }
}

void WarningAttackEnemyUI::Start() {
  // The arrows warn while a stage's fight runs: the fight's start switches them on, and the
  // stage's completion (or the ninja's death, below) switches them off.
  if (LevelView* level = StageContext::Of().Level()) {
    level->StageComplete.Add(this, &WarningAttackEnemyUI::OnLevelFinished);
    level->LevelComplete.Add(this, &WarningAttackEnemyUI::OnLevelFinished);
  }
}

engine::Camera* WarningAttackEnemyUI::GameCamera() {
  if (!camera_) camera_ = engine::Camera::main();
  return camera_.Get();
}

// The flag is ignored, since both events end the warnings in the same way.
void WarningAttackEnemyUI::OnLevelFinished(bool) { ActiveWithDelay(false, 0); }

void WarningAttackEnemyUI::ActiveWithDelay(bool active, float delay) {
  StartRoutine(ActiveWithDelayProcess(active, delay));
}

engine::Routine WarningAttackEnemyUI::ActiveWithDelayProcess(bool active, float delay) {
  // Each request waits on its own and none is cancelled, so the state follows whichever wait ends
  // last.
  co_await engine::RealSeconds{delay};
  // Update returns early once the flag is down, so arrows left here would stay on the screen.
  if (!active) RemoveIcons();
  active_ = active;
}

void WarningAttackEnemyUI::RemoveIcons() {
  for (auto& icon : icons)
    if (engine::SceneObject* o = icon.Get()) engine::Destroy(o);
  icons.clear();
}

void WarningAttackEnemyUI::Update() {
  if (!active_) return;
  if (Player* p = player.Get(); p && p->IsDead()) {
    RemoveIcons();
    active_ = false;
    return;
  }
  Game::Enemy::EnemyControll* registry = Game::Enemy::EnemyControll::Singleton();
  engine::Camera* cam = GameCamera();
  if (!registry || !cam) return;
  const float width = static_cast<float>(cam->pixelWidth());
  const float height = static_cast<float>(cam->pixelHeight());
  // Index of the last warned enemy: -1 means none, and after the loop i + 1 arrows are needed.
  int i = -1;
  for (Game::Enemy::Enemy* e : registry->GetArray()) {
    if (!e->attackTarget.IsAttack) continue;
    Vec3 screen = cam->WorldToScreenPoint(e->transform().position());
    if (!(std::fabs(screen.x) > width || std::fabs(screen.y) > height)) continue;
    ++i;
    // Arrows are reused by position and belong to no particular enemy; one may serve another enemy
    // next frame, because its direction is set anew each time.
    if (i >= static_cast<int>(icons.size())) {
      engine::SceneObject* copy = templateIcon.Instantiate(iconsParent.Get());
      if (!copy) return;
      // The template is registered inactive, so each copy has to be switched on.
      copy->SetActive(true);
      icons.emplace_back(copy);
    }
    if (engine::SceneObject* arrow = icons[static_cast<size_t>(i)].Get())
      SetDirection(arrow->transform(), *e);
  }
  // Arrows beyond the enemies warned about go from the front of the list, until exactly
  // one is left per warned enemy. Only the list shrinks here: counting i up with every
  // removal as well would stop halfway and leave stale arrows (three arrows and one enemy
  // left two; three and none left one).
  while (i < static_cast<int>(icons.size()) - 1) {
    if (engine::SceneObject* o = icons.front().Get()) engine::Destroy(o);
    icons.erase(icons.begin());
  }
}

void WarningAttackEnemyUI::SetDirection(engine::Transform& arrow, Game::Enemy::Enemy& enemy) {
  Player* p = player.Get();
  engine::Camera* cam = GameCamera();
  if (!p || !cam) return;
  Vec3 d = enemy.transform().position() - p->transform().position();
  // Absolute values fold all four quadrants into the upper right one; the arrow's rotation below
  // carries the marker to the proper side.
  Vec2 a = engine::Normalized(Vec2(std::fabs(d.x), std::fabs(d.y)));
  const int hw = cam->pixelWidth() / 2;
  const int hh = cam->pixelHeight() / 2;
  const float D = glm::length(Vec2(static_cast<float>(hw), static_cast<float>(hh)));
  const Vec2 corner(static_cast<float>(hw), static_cast<float>(hh));
  auto place = [&arrow](float along) {
    if (arrow.childCount() == 0) return;
    engine::SceneObject& marker = arrow.GetChild(0)->gameObject();
    if (auto* rt = marker.GetComponent<engine::ui::RectTransform>())
      rt->SetLocalPosition({0, along, 0});
    else
      marker.transform().SetLocalPosition({0, along, 0});
  };
  // The crossing with the top edge, pulled in by a tenth; else the right edge.
  float t = GetTContactLines({0, 0}, a * D, {0, static_cast<float>(hh)}, corner) - 0.1f;
  // On a 1920 by 1080 screen D is about 1101. At 45 degrees the top edge is crossed at 540 / 779 =
  // 0.693, so the marker goes 0.593 * 1101, about 653 units out. For 1 up and 10 across the top
  // edge gives about 4.8, so the right edge is used: 0.876 - 0.1 puts it about 855 out.
  if (t <= 1) {
    place(t * D);
  } else {
    t = GetTContactLines({0, 0}, a * D, {static_cast<float>(hw), 0}, corner) - 0.1f;
    if (t <= 1) place(t * D);
  }
  // The signed offset is used here. The arrow keeps facing along the forward axis while its local
  // y, on which the marker lies, turns towards the enemy.
  Vec3 up = engine::Normalized(d);
  if (up != Vec3(0)) arrow.SetRotation(engine::LookRotation(engine::Forward(), up));
}

// Puts p1 + t * (p2 - p1) into the equation of the line through m1 and m2 and solves for t, so 0
// is p1, 1 is p2, and larger values lie beyond p2.
float WarningAttackEnemyUI::GetTContactLines(Vec2 p1, Vec2 p2, Vec2 m1, Vec2 m2) {
  return (-p1.x * (m2.y - m1.y) - p1.y * (m1.x - m2.x) - (m1.y * m2.x - m1.x * m2.y)) /
         ((p2.x - p1.x) * (m2.y - m1.y) + (p2.y - p1.y) * (m1.x - m2.x));
}

WarningAttackEnemyUI* BuildWarningArrows(Player* player) {
  engine::Templates::Register("WarningArrow", [](engine::SceneObject& root) {
    auto& r = engine::ui::EnsureRect(root);
    // The root has no size and serves as a pivot; the marker below it carries the picture.
    r.SetSizeDelta({0, 0});
    engine::SceneObject* marker = engine::ui::CreateWidget("Marker", &root);
    engine::ui::EnsureRect(*marker).SetSizeDelta({72, 72});
    auto* image = marker->AddComponent<engine::ui::Image>();
    image->SetSprite(engine::ui::SpriteLibrary::Default().Find("arrow"));
    image->SetPreserveAspect(true);
    image->SetColor(engine::Color::FromHex(0xff3b30));
    root.SetActive(false);
  });
  engine::Construction c;
  engine::SceneObject* canvasObj = engine::ui::CreateWidget("WarningAttackEnemyUI");
  canvasObj->AddComponent<engine::ui::Canvas>()->SetSortingOrder(5);
  // The arrows turn about the screen's centre.
  engine::SceneObject* centre = engine::ui::CreateWidget("Arrows", canvasObj);
  auto& rc = engine::ui::EnsureRect(*centre);
  rc.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rc.SetSizeDelta({0, 0});
  auto* ui = canvasObj->AddComponent<WarningAttackEnemyUI>();
  ui->player = player;
  // Has to match the name registered above.
  ui->templateIcon = {"WarningArrow"};
  ui->iconsParent = centre;
  // The overlay is returned inactive and shows no arrows until SetActive or ActiveWithDelay
  // switches it on.
  return ui;
}
