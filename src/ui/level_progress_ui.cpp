/*
 * Draws the row of bosses as beaten, current and coming icons over a background in the level's
 * look, rebuilding the row on each update. BuildBar lays the icons out and returns the number of
 * beaten bosses, n, which is also the index of the current one; the callers then set the icon
 * states and shift the strips to centre the right icon. UpdateLevelProgress does this at once,
 * while UpdateLevelProgressProcess starts one boss back and slides forward. Start chooses between
 * them, and other code reaches the immediate path through the binding placed in the level context.
 */
#include "src/ui/level_progress_ui.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"

namespace Game::UI {

using engine::ui::Image;
using engine::ui::RectTransform;

namespace {
// Both overloads ignore null, so an icon lacking one of its parts still shows the rest.
void Show(engine::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}
void Show(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

BaseLevel* CurrentLevel() {
  GameHandler* game = GameHandler::Singleton().Get();
  return game ? game->Level() : nullptr;
}

std::string StageText(int stage) { return std::to_string(stage) + "/7"; }
// Holds a bare reference to the bar, so it must not be called once the bar has been destroyed.
class ProgressBarBinding final : public ILevelProgressBar {
 public:
  explicit ProgressBarBinding(LevelProgressUI& ui) : ui_(ui) {}
  void UpdateLevelProgress(int level, int stage) override { ui_.UpdateLevelProgress(level, stage); }

 private:
  LevelProgressUI& ui_;
};

}  // namespace

// Each of the three Show methods sets all seven switchable parts, so they can follow one another
// in any order without leftovers from the previous state. A part added to the icon has to be set
// in all three.
void BossProgressIcon::ShowPrevious() {
  Show(StageProgressPanel.Get(), false);
  Show(BossImage.Get(), false);
  Show(CircleCurrBossImage.Get(), false);
  Show(CircleNextBossImage.Get(), false);
  Show(KilledImage.Get(), true);
  Show(DeadBossImage.Get(), true);
  Show(CirclePrevBossImage.Get(), true);
}

void BossProgressIcon::ShowCurrent(int stage) {
  if (auto* t = StageProgressText.Get()) t->SetText(StageText(stage));
  Show(StageProgressPanel.Get(), true);
  Show(BossImage.Get(), true);
  Show(CircleCurrBossImage.Get(), true);
  Show(KilledImage.Get(), false);
  Show(DeadBossImage.Get(), false);
  Show(CirclePrevBossImage.Get(), false);
  Show(CircleNextBossImage.Get(), false);
}

// No face is shown, only the faint ring: the icons for coming bosses are just the first two
// configured ones and do not tell who really comes next.
void BossProgressIcon::ShowNext() {
  Show(StageProgressPanel.Get(), false);
  Show(BossImage.Get(), false);
  Show(CircleCurrBossImage.Get(), false);
  Show(KilledImage.Get(), false);
  Show(DeadBossImage.Get(), false);
  Show(CirclePrevBossImage.Get(), false);
  Show(CircleNextBossImage.Get(), true);
}

void LevelProgressUI::OnCreate() {
  // An instance that fails the claim leaves before registering its binding, so it does not replace
  // the one belonging to the instance in charge.
  if (!engine::ClaimSingleInstance(this, Singleton)) return;
  bossProgressIcons.clear();
  LevelContext::Of().progressBar.Own(std::make_unique<ProgressBarBinding>(*this), this);
}

void LevelProgressUI::OnDestroy() {
  // The check keeps a refused duplicate from clearing the reference to the instance in charge.
  if (Singleton.Get() == this) Singleton = {};
}

void LevelProgressUI::Start() {
  GameFile saved = FileSystem::LoadFile();
  // With ShowOnLaunch set, the bar is drawn at once and the flag cleared; otherwise the step from
  // the last beaten boss is played, with a slide of 2 seconds after two half-second pauses.
  if (ShowOnLaunch) {
    UpdateLevelProgress(saved.CurrentLevel - 1, saved.CurrentStage);
    ShowOnLaunch = false;
  } else {
    StartRoutine(UpdateLevelProgressProcess(saved.CurrentLevel - 1, saved.CurrentStage, 2));
  }
}

// Measures the line template once by instantiating and destroying a probe. A negative lineWidth
// means not measured yet; it is set to 0 before the attempt, so a failed measurement is remembered
// as 0 and not repeated, and the icons then all share one position.
float LevelProgressUI::LineWidth() const {
  if (lineWidth >= 0) return lineWidth;
  lineWidth = 0;
  engine::Construction probing;
  if (engine::SceneObject* probe = LineTemplate.Instantiate()) {
    if (auto* rt = probe->GetComponent<RectTransform>()) lineWidth = rt->sizeDelta().x;
    engine::Destroy(probe);
  }
  return lineWidth;
}

// The screen's width in canvas units, equal to the aspect times 1080: 1440 at 4:3 and 1920 at
// 16:9. The height is held to at least 1 to avoid dividing by zero.
float LevelProgressUI::LocationWidth() {
  float aspect = static_cast<float>(engine::Screen::width()) /
                 static_cast<float>(std::max(1, engine::Screen::height()));
  return aspect / 1.7777778f * 1920.0f;
}

// The result points into BossIcons and holds only until that vector changes.
const BossIcon* LevelProgressUI::FindBossIcon(const std::string& bossName) const {
  for (const BossIcon& b : BossIcons)
    if (b.BossTemplate.name == bossName) return &b;
  return nullptr;
}

BossProgressIcon* LevelProgressUI::PlaceIcon(const BossIcon* entry, float x) {
  RectTransform* bosses = BossProgressPanel.Get();
  if (!entry || !bosses) return nullptr;
  engine::SceneObject* copy = entry->BossProgressIconTemplate.Instantiate(&bosses->gameObject());
  if (!copy) return nullptr;
  engine::ui::EnsureRect(*copy).SetAnchoredPosition({x, 0});
  return copy->GetComponent<BossProgressIcon>();
}

void LevelProgressUI::SetPanelX(RectTransform* strip, float x) {
  if (!strip) return;
  engine::Vec2 p = strip->anchoredPosition();
  strip->SetAnchoredPosition({x, p.y});
}

// Lays out the beaten bosses, the current one and two to come, with icon i at x = w * i. Two
// beaten bosses and a spacing of 300 give five icons at 0, 300, 600, 900 and 1200, and the
// returned 2 is the index of the current one. The icons' states and the strips' positions are left
// to the caller.
int LevelProgressUI::BuildBar() {
  const float w = LineWidth();
  std::vector<std::string> beaten = BaseLevel::GetPrevLevelBosses();
  const int n = static_cast<int>(beaten.size());

  bossProgressIcons.clear();
  RectTransform* bosses = BossProgressPanel.Get();
  if (bosses)
    for (const auto& child : bosses->gameObject().children()) {
      // Hidden at once: the destroyed pieces stay in the tree until the end of the frame.
      child->SetActive(false);
      // The loop relies on Destroy leaving the child list untouched until the end of the frame.
      engine::Destroy(child.get());
    }
  // Lines go in a layer of their own, made first, so they are drawn behind the icons.
  engine::SceneObject* lines = nullptr;
  if (bosses) {
    engine::Construction building;
    lines = engine::ui::CreateWidget("Lines", &bosses->gameObject());
    auto* rt = lines->GetComponent<RectTransform>();
    // Centred and of zero size like the boss panel itself, so a line and an icon given the same x
    // line up.
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta({0, 0});
  }

  BaseLevel* level = CurrentLevel();
  const std::string current = level ? level->bossTemplate.name : std::string();
  // Bosses without an icon enter as null instead of being skipped, which keeps the indexes in step
  // with beaten and lets the loop below look up the missing name.
  std::vector<const BossIcon*> entries;
  for (const std::string& name : beaten) entries.push_back(FindBossIcon(name));
  entries.push_back(FindBossIcon(current));
  entries.push_back(BossIcons.size() > 0 ? &BossIcons[0] : nullptr);
  entries.push_back(BossIcons.size() > 1 ? &BossIcons[1] : nullptr);

  for (size_t i = 0; i < entries.size(); ++i) {
    const BossIcon* entry = entries[i];
    if (!entry) {
      // A boss without an icon of its own keeps its place on the bar with the first icon
      // (a level without a boss has nothing to name).
      const std::string& name = i < beaten.size() ? beaten[i] : current;
      if (!name.empty())
        engine::Log::Error("level progress bar: no icon for the boss \"", name, "\"");
      entry = BossIcons.empty() ? nullptr : &BossIcons[0];
    }
    float x = w * static_cast<float>(i);
    BossProgressIcon* icon = PlaceIcon(entry, x);
    if (!icon) continue;
    // Each line is centred halfway to the next icon: for icon 1 at a spacing of 300 that is 450,
    // between 300 and 600. The last icon gets one as well, so the row runs on past it.
    if (lines)
      if (engine::SceneObject* line = LineTemplate.Instantiate(lines))
        engine::ui::EnsureRect(*line).SetAnchoredPosition({x + w / 2, 0});
    bossProgressIcons.push_back(icon);
  }

  const float W = LocationWidth();
  // Moving both offsets by the same amount shifts a location without changing its width, so at 4:3
  // the two stand side by side at 0 and 1440.
  for (size_t k = 0; k < Locations.size(); ++k)
    if (RectTransform* loc = Locations[k].Get())
      loc->SetHorizontalOffsets(W * static_cast<float>(k), W * static_cast<float>(k));
  return n;
}

// An unknown picture leaves the previous one in place, while the patterns still take the new
// colour.
void LevelProgressUI::ShowLevel(LevelBackground& background, const std::string& picture,
                                const engine::Color& colour) {
  if (Image* image = background.LevelImage.Get())
    if (auto sprite = engine::ui::SpriteLibrary::Default().Find(picture)) image->SetSprite(sprite);
  if (Image* top = background.TopPattern.Get()) top->SetColor(colour);
  if (Image* bottom = background.BottomPattern.Get()) bottom->SetColor(colour);
}

void LevelProgressUI::ShowCurrentLevel(LevelBackground& background) {
  if (BaseLevel* level = CurrentLevel())
    ShowLevel(background, level->LevelMenuBackground, level->LevelMenuColor);
}

// The level number is ignored: the beaten bosses come from BaseLevel and the look from the level
// that is open. Only the stage is taken from the caller.
void LevelProgressUI::UpdateLevelProgress(int, int stage) {
  const int n = BuildBar();
  if (!LevelBackgrounds.empty()) ShowCurrentLevel(LevelBackgrounds[0]);
  for (size_t j = 0; j < bossProgressIcons.size(); ++j) {
    BossProgressIcon* icon = bossProgressIcons[j].Get();
    if (!icon) continue;
    if (auto* t = icon->StageProgressText.Get()) t->SetText(StageText(stage));
    int i = static_cast<int>(j);
    if (i < n)
      icon->ShowPrevious();
    else if (i == n)
      icon->ShowCurrent(stage);
    else
      icon->ShowNext();
  }
  // Brings icon n to the centre: with n = 2 and a spacing of 300 the panel goes to -600,
  // cancelling the icon's own 600. The location strip returns to 0 because an earlier slide may
  // have left it one screen to the left.
  SetPanelX(BossProgressPanel.Get(), -LineWidth() * static_cast<float>(n));
  SetPanelX(LocationProgressPanel.Get(), 0);
}

// Plays the step from the last beaten boss to the current one: the old boss stands as current, is
// marked beaten, and then both strips slide left, the icons by one spacing and the backgrounds by
// one screen. The widgets are fetched again through their handles after each wait, since they may
// be gone by then.
engine::Routine LevelProgressUI::UpdateLevelProgressProcess(int level, int stage, float time) {
  const int n = BuildBar();
  // With no beaten boss there is no step to show: the bar is drawn as it stands.
  if (n == 0) {
    UpdateLevelProgress(level, stage);
    co_return;
  }
  const float w = LineWidth();
  if (LevelBackgrounds.size() > 0) {
    // A negative index counts as 0. One beyond LevelParams falls back to the current level's look,
    // so both backgrounds are then the same.
    size_t prev = static_cast<size_t>(std::max(0, BaseLevel::PrevStageLevelIdx()));
    if (prev < LevelParams.size())
      ShowLevel(LevelBackgrounds[0], LevelParams[prev].LevelMenuBackground,
                LevelParams[prev].LevelMenuColor);
    else
      ShowCurrentLevel(LevelBackgrounds[0]);
  }
  if (LevelBackgrounds.size() > 1) ShowCurrentLevel(LevelBackgrounds[1]);

  for (size_t j = 0; j < bossProgressIcons.size(); ++j) {
    BossProgressIcon* icon = bossProgressIcons[j].Get();
    if (!icon) continue;
    int i = static_cast<int>(j);
    // Everything is set one step back, with icon n - 1 as the current boss and the real current
    // one still among those to come. For n = 3 and a spacing of 300 the panel starts at -600, with
    // icon 2 in the centre.
    if (i == n - 1)
      icon->ShowCurrent(stage);
    else if (i < n - 1)
      icon->ShowPrevious();
    else
      icon->ShowNext();
  }
  SetPanelX(BossProgressPanel.Get(), -w * static_cast<float>(n - 1));
  SetPanelX(LocationProgressPanel.Get(), 0);

  co_await engine::Seconds{0.5f};
  if (static_cast<size_t>(n - 1) < bossProgressIcons.size())
    if (BossProgressIcon* beaten = bossProgressIcons[static_cast<size_t>(n - 1)].Get())
      beaten->ShowPrevious();
  co_await engine::Seconds{0.5f};

  RectTransform* bosses = BossProgressPanel.Get();
  RectTransform* locations = LocationProgressPanel.Get();
  const float bossFrom = bosses ? bosses->anchoredPosition().x : 0;
  const float locFrom = locations ? locations->anchoredPosition().x : 0;
  const float bossTo = bossFrom - w;
  const float locTo = locFrom - LocationWidth();
  for (float remaining = time; remaining > 0;) {
    // The fraction grows evenly from 0: with a time of 2 and 1.5 remaining it is 0.25.
    float f = time > 0 ? 1.0f - remaining / time : 1.0f;
    SetPanelX(BossProgressPanel.Get(), bossFrom + (bossTo - bossFrom) * f);
    SetPanelX(LocationProgressPanel.Get(), locFrom + (locTo - locFrom) * f);
    co_await engine::NextFrame{};
    remaining -= engine::Time::deltaTime();
  }
  // The loop ends before drawing a fraction of 1, so the exact end positions are set here; a time
  // of zero skips the loop and jumps straight to them.
  SetPanelX(BossProgressPanel.Get(), bossTo);
  SetPanelX(LocationProgressPanel.Get(), locTo);

  // The new boss gets its face and stage counter only after arriving in the centre.
  if (static_cast<size_t>(n) < bossProgressIcons.size())
    if (BossProgressIcon* current = bossProgressIcons[static_cast<size_t>(n)].Get())
      current->ShowCurrent(stage);
}

}  // namespace Game::UI
