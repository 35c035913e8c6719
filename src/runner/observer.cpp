/*
 * Turns a running game into trace lines by two routes. Handlers subscribed to the game's own
 * events write while a frame runs; AfterFrame then compares the scene, stage, player and panels
 * with what it saw last time and writes the differences. That same pass finds new levels, players,
 * profiles, enemies and chests and subscribes to them, remembering them by reference, shared
 * pointer or handle key so that one still known is not subscribed twice. BeginFrame has to come
 * before the frame, so that the trace has the frame's number when handlers fire. ReadGameState
 * stands apart from this and also serves the final summary line.
 */
#include "src/runner/observer.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/platform/frame_stats.h"
#include "engine/platform/input.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include "src/economy/chest.h"
#include "src/economy/player_profile.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/weapon.h"
#include "src/game/base_level.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"

namespace Runner {

using engine::SceneObject;

namespace {

template <class T>
T* As(const engine::Ref<engine::Component>& r) {
  return dynamic_cast<T*>(r.Get());
}

// Packs generation and index into one set key, so an object that reuses a slot under a new
// generation counts as new. Index 5 of generation 2 gives 2 * 2^32 + 5 = 8589934597.
uint64_t HandleKey(const engine::Object* o) {
  const engine::Handle h = o->handle();
  return (uint64_t{h.generation} << 32) | h.index;
}

// The length test has to come first: for "HUD" and "Panel" the subtraction 3 - 5 would wrap around
// and substr would throw.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Panels are the interface's widgets named "...Panel" (not a 3D part that happens to be
// called so, such as the elevator cabin's), and the chest room.
bool IsPanel(const SceneObject& o) {
  if (o.name() == "ChestRoom") return true;
  return EndsWith(o.name(), "Panel") && o.GetComponent<engine::ui::RectTransform>() != nullptr;
}

// A panel is on screen while something under it is drawn: an enabled graphic on a live
// canvas, not fully transparent, with an area that overlaps the screen. An active canvas
// whose panel is switched off, or a panel parked off screen, is not showing.
bool Drawn(const SceneObject& o, const engine::ui::Rect& screen) {
  // An inactive object ends the search for its whole subtree; its children are not looked at.
  if (o.IsDestroyed() || !o.activeInHierarchy()) return false;
  for (const auto& c : o.components()) {
    auto* g = dynamic_cast<engine::ui::Graphic*>(c.get());
    if (!g || g->IsDestroyed() || !g->enabled() || g->drawColor().a <= 0.004f) continue;
    engine::ui::Canvas* canvas = g->canvas();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    const engine::ui::Rect r = g->rectTransform().screenRect();
    // The comparisons are strict, so a rectangle that merely touches the edge is off screen: with
    // a screen 1920 wide, a panel parked at x = 1920 fails the first test, and one at x = 1919
    // passes it.
    if (r.width > 0 && r.height > 0 && r.x < screen.x + screen.width &&
        r.y < screen.y + screen.height && r.x + r.width > screen.x && r.y + r.height > screen.y)
      return true;
  }
  for (const auto& ch : o.children())
    if (Drawn(*ch, screen)) return true;
  return false;
}

std::string ItemName(Game::Chests::ChestItem* item) {
  // A chest can open without an item, and the trace then says "none". An item of some other type
  // falls through the casts below and goes by its object's name.
  if (!item) return "none";
  if (dynamic_cast<Game::Chests::KeyChestItem*>(item)) return "key";
  if (dynamic_cast<Game::Chests::HeartChestItem*>(item)) return "heart";
  if (dynamic_cast<Game::Chests::CoinChestItem*>(item)) return "coins";
  return item->gameObject().name();
}

std::string TemplateName(BaseLevel& level) {
  const auto& stages = level.GetStages();
  const int i = level.CurrStageNumber;
  // The number is checked against the list before it is used as an index; outside it, the name
  // comes from the live stage object, and with no stage either the result is empty.
  if (i >= 0 && i < static_cast<int>(stages.size())) return stages[static_cast<size_t>(i)].name;
  if (Stage* s = level.CurrentStage.Get()) return s->gameObject().name();
  return "";
}

}  // namespace

GameState ReadGameState() {
  GameState s;
  StaticGameObserver::LoadStartProgress(s.level, s.stage);
  GameHandler* gh = GameHandler::Singleton().Get();
  Player* p = gh ? gh->Player.Get() : nullptr;
  // Without an open store, health, coins and keys keep their zero defaults, even if a player is
  // alive. With one, the live player's health wins over the saved value, which is used when there
  // is no player.
  if (engine::Prefs::IsOpen()) {
    s.health = p ? p->Health() : engine::Prefs::GetInt(Player::CurrHPKey, 0);
    PlayerProfile profile(engine::Prefs::Store());  // reads straight from the store
    s.coins = profile.SoftCoins();
    s.keys = profile.KeysCount();
  }
  // The live repository comes first and needs no open store; the saved index is the fallback.
  if (DifficultyRepository* d = DifficultyRepository::Instance().Get())
    s.difficulty = d->CurrentDifficultyConfig();
  else if (engine::Prefs::IsOpen())
    s.difficulty = engine::Prefs::GetInt(DifficultyRepository::CurrentDifficultyConfigKey, 0);
  return s;
}

GameObserver::GameObserver(Trace& trace)
    : trace_(trace), self_(std::make_shared<GameObserver*>(this)) {}

// Handlers hold weak pointers to this token. Clearing the pointer covers a handler that has the
// token locked while the observer goes away; afterwards the lock itself fails.
GameObserver::~GameObserver() { *self_ = nullptr; }

void GameObserver::BeginFrame(int64_t frame) {
  frame_ = frame;
  trace_.SetFrame(frame);
}

void GameObserver::AfterFrame() {
  if (!engine::World::HasCurrent()) return;
  // Has to be read before WatchScene, which sets the mark again. WatchNewComponents needs the
  // answer at the end of the pass to refill the panel list that WatchScene emptied.
  const bool newScene = !sceneMark_.Get();
  WatchScene();
  GameHandler* gh = GameHandler::Singleton().Get();
  BaseLevel* level = gh ? gh->Level() : nullptr;
  WatchLevel(level);
  WatchStage(level);
  WatchPlayer(gh);
  WatchProfile(gh);
  WatchEnemies();
  WatchNewComponents(newScene);
  WatchPanels();
}

void GameObserver::WatchScene() {
  if (sceneMark_.Get()) return;
  engine::Scene& scene = engine::World::Current().activeScene();
  // With no root object there is nothing to mark, so the scene stays unannounced and the next
  // frame tries again.
  if (scene.roots().empty()) return;
  sceneMark_ = scene.roots().front().get();
  panels_.clear();
  trace_.Event("scene_loaded").String("scene", scene.name());
}

void GameObserver::WatchLevel(BaseLevel* level) {
  // While the level stays the same it is not subscribed again; a second subscription would double
  // its lines and counts.
  if (level_.Get() == level) return;
  level_ = level;
  if (!level) return;
  std::weak_ptr<GameObserver*> self = self_;
  // The handler reports the numbers WatchStage stored when it last saw a new stage and does not
  // ask the level, whose current stage may be changing while the event is raised.
  level->StageComplete.Add([self](bool skip) {
    auto s = self.lock();
    if (!s || !*s) return;
    GameObserver& o = **s;
    ++o.stagesCompleted_;
    o.trace_.Event("stage_complete")
        .Int("level", o.stageLevel_)
        .Int("stage", o.stageIndex_)
        .Bool("skip", skip);
  });
  // Finishing a level counts as finishing its stage too: both counters go up and stage_complete is
  // written before level_complete.
  level->LevelComplete.Add([self](bool skip) {
    auto s = self.lock();
    if (!s || !*s) return;
    GameObserver& o = **s;
    ++o.stagesCompleted_;
    ++o.levelsCompleted_;
    o.trace_.Event("stage_complete")
        .Int("level", o.stageLevel_)
        .Int("stage", o.stageIndex_)
        .Bool("skip", skip);
    o.trace_.Event("level_complete").Int("level", o.stageLevel_).Bool("skip", skip);
  });
}

void GameObserver::WatchStage(BaseLevel* level) {
  Stage* stage = level ? level->CurrentStage.Get() : nullptr;
  if (stage_.Get() == stage) return;
  stage_ = stage;
  if (!stage) return;
  // Stored for the completion handlers as well as for the line below, so they have to be set as
  // soon as the stage changes.
  stageLevel_ = level->GetNumLevel();
  stageIndex_ = level->CurrStageNumber;
  trace_.Event("stage_loaded")
      .Int("level", stageLevel_)
      .Int("stage", stageIndex_)
      .String("template", TemplateName(*level));
}

void GameObserver::WatchPlayer(GameHandler* gh) {
  Player* p = gh ? gh->Player.Get() : nullptr;
  if (As<Player>(player_) != p) {
    player_ = p;
    // Starting from the player's present state keeps one who is already dead when first seen from
    // being counted as a new death.
    playerDead_ = p && p->IsDead();
    if (p) {
      // Set before subscribing, so that the first change is compared with this player's health and
      // not with the previous player's.
      lastHealth_ = p->Health();
      std::weak_ptr<GameObserver*> self = self_;
      p->OnHealthChanged.Add([self](int health) {
        auto s = self.lock();
        if (!s || !*s) return;
        GameObserver& o = **s;
        // A drop is a hit, a rise is not: 3 to 2 writes player_hit with health 2, while 2 to 3
        // just moves the value the next change is compared with.
        if (health < o.lastHealth_) o.trace_.Event("player_hit").Int("health", health);
        o.lastHealth_ = health;
      });
    }
  }
  if (!p) return;
  if (p->IsDead() && !playerDead_) {
    ++deaths_;
    trace_.Event("player_dead");
  }
  // Updated on each look, so a player who is revived and dies again is counted again.
  playerDead_ = p->IsDead();
}

void GameObserver::WatchProfile(GameHandler* gh) {
  PlayerProfile* profile = gh ? gh->PlayerProfile.get() : nullptr;
  // A missing profile leaves the old one held, so if that same profile comes back it is not
  // subscribed a second time.
  if (!profile || profile == profile_.get()) return;
  profile_ = gh->PlayerProfile;
  std::weak_ptr<GameObserver*> self = self_;
  profile->OnKeysCountChanged.Add([self](int32_t now, int32_t) {
    auto s = self.lock();
    if (s && *s) (*s)->trace_.Event("keys").Int("count", now);
  });
  profile->OnSoftCoinsChanged.Add([self](int32_t now, int32_t) {
    auto s = self.lock();
    if (s && *s) (*s)->trace_.Event("coins").Int("count", now);
  });
}

void GameObserver::WatchEnemies() {
  std::vector<engine::Ref<engine::Component>> list = StageContext::Of().enemies->Enemies();
  GameHandler* gh = GameHandler::Singleton().Get();
  BaseLevel* level = gh ? gh->Level() : nullptr;
  // The boss is added from the level's own reference. If the stage's list holds it as well, the
  // handle check below drops the duplicate.
  if (SceneObject* boss = level ? level->Boss.Get() : nullptr)
    if (auto* e = boss->GetComponent<Game::Enemy::Enemy>()) list.emplace_back(e);
  for (const auto& r : list) {
    auto* e = As<Game::Enemy::Enemy>(r);
    if (!e || !enemies_.insert(HandleKey(e)).second) continue;
    std::weak_ptr<GameObserver*> self = self_;
    // The name is copied into the handlers, so that they don't have to reach the enemy when they
    // fire.
    std::string name = e->gameObject().name();
    e->OnDie.Add([self, name] {
      auto s = self.lock();
      if (s && *s) (*s)->trace_.Event("enemy_dead").String("name", name);
    });
    if (Game::Enemy::Weapon::Weapon* w = e->weapon.Get())
      w->OnFire.Add([self, name](engine::Ray) {
        auto s = self.lock();
        if (s && *s) (*s)->trace_.Event("enemy_shot").String("name", name);
      });
  }
}

void GameObserver::WatchNewComponents(bool everything) {
  engine::World& w = engine::World::Current();
  // Passing 0 asks for the components of the world from the start, which a new scene needs.
  // Otherwise just those made since the stored count are looked at, which spares a full scan per
  // frame. Chests met again in a full scan are stopped by their handle keys.
  const std::vector<engine::Component*> fresh =
      w.ComponentsMadeAfter(everything ? 0 : componentsSeen_);
  componentsSeen_ = w.componentsMade();
  for (engine::Component* c : fresh) {
    if (auto* chest = dynamic_cast<Game::Chests::Chest*>(c);
        chest && chests_.insert(HandleKey(chest)).second) {
      std::weak_ptr<GameObserver*> self = self_;
      chest->OnOpened.Add([self](Game::Chests::Chest* ch, Game::Chests::ChestItem* item) {
        auto s = self.lock();
        if (s && *s)
          (*s)->trace_.Event("chest_opened")
              .String("name", ch->gameObject().name())
              .String("item", ItemName(item));
      });
    }
    SceneObject& o = c->gameObject();
    if (o.IsDestroyed() || !IsPanel(o)) continue;
    bool known = false;
    // Several new components can sit on one object, and a later one can join a panel already
    // watched; without this test the panel would be listed and reported twice.
    for (const PanelWatch& p : panels_) known = known || p.object.Get() == &o;
    // Starts as not shown, so WatchPanels, which runs next, reports a panel that is already
    // visible in this same frame.
    if (!known) panels_.push_back({&o, o.name(), false});
  }
}

void GameObserver::WatchPanels() {
  const engine::ui::Rect screen{0, 0, static_cast<float>(engine::Screen::width()),
                                static_cast<float>(engine::Screen::height())};
  for (auto it = panels_.begin(); it != panels_.end();) {
    SceneObject* o = it->object.Get();
    // A destroyed object counts as hidden, so a panel that was showing still gets its closing
    // line, under the name saved in the entry, before the entry is erased.
    const bool shown = o && Drawn(*o, screen);
    if (shown != it->shown) {
      trace_.Event("panel").String("name", it->name).Bool("shown", shown);
      it->shown = shown;
    }
    it = o ? it + 1 : panels_.erase(it);
  }
}

void GameObserver::Analytics(std::string_view line) {
  // With exceptions switched off, malformed text comes back as a discarded value and is dropped on
  // the next line. The ordered type keeps the parameters in the order they were sent.
  auto j = nlohmann::ordered_json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  const std::string name = j.value("event", "");
  // An event without parameters gets an empty object, since Raw needs a piece of JSON to write.
  const std::string params = j.contains("params") ? j["params"].dump() : "{}";
  trace_.Event("analytics").String("name", name).Raw("params", params);
}

void GameObserver::Ad(std::string_view kind, std::string_view state) {
  trace_.Event("ad").String("kind", kind).String("state", state);
}

void GameObserver::Summary(int64_t frames, double secondsSimulated, int exitCode,
                           const engine::FrameTimeSummary& times) {
  const GameState s = ReadGameState();
  trace_.Event("summary")
      .Int("frames", frames)
      .Number("seconds_simulated", secondsSimulated)
      .Int("level", s.level)
      .Int("stage", s.stage)
      .Int("health", s.health)
      .Int("coins", s.coins)
      .Int("keys", s.keys)
      .Int("difficulty", s.difficulty)
      .Int("exit", exitCode)
      .Number("frame_ms_p50", times.p50)
      .Number("frame_ms_p90", times.p90)
      .Number("frame_ms_p99", times.p99)
      .Number("frame_ms_max", times.max)
      .Int("slowest_frame", times.slowestFrame);
}

}  // namespace Runner
