#pragma once
// The calls the level flow makes into subsystems that are built beside it: the interface
// panels, audio, adverts, analytics, the publisher's video bridge, enemies, chests, skins,
// dialogue, the camera and the colour schemes. Each subsystem connects its slots when its
// single instance is created, bound to that instance; a slot that is empty, or whose
// instance has been destroyed, is skipped (and a reading slot answers zero or false), so
// a level plays on without any of them.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace engine {
class Component;
class Material;
class SceneObject;
}  // namespace engine
class BaseLevel;
class Stage;
class PlayerProfile;  // coins and keys
namespace Skins {
class ISkinService;  // owned and worn skins
class Skin;
}  // namespace Skins

template <class Sig>
class Hook;

template <class R, class... A>
class Hook<R(A...)> {
 public:
  using Fn = std::function<R(A...)>;

  // A free function (factories, start-up wiring, tests).
  void Connect(Fn fn) {
    fn_ = std::move(fn);
    life_ = {};
    checkLife_ = false;
  }
  // A call that lives only as long as `owner`.
  void Connect(const engine::Object* owner, Fn fn) {
    fn_ = std::move(fn);
    life_ = owner ? owner->handle() : engine::Handle{};
    checkLife_ = true;
  }
  void Disconnect() { Connect(Fn{}); }
  bool Connected() const {
    if (!fn_) return false;
    return !checkLife_ || engine::Object::Resolve(life_) != nullptr;
  }
  R operator()(A... args) const {
    if (!Connected()) return R();
    return fn_(std::forward<A>(args)...);
  }

 private:
  Fn fn_;
  engine::Handle life_;
  bool checkLife_ = false;
};

// One stage icon of the level panel.
struct StageIconParams {
  bool Bonus = false;
  bool Boss = false;
  bool Completed = false;
  bool Current = false;
  bool Skin = false;
  friend bool operator==(const StageIconParams&, const StageIconParams&) = default;
};

// The "level_finish" analytics event: one stage outcome.
struct LevelFinishReport {
  std::string result;  // "win", "lose_lose", "lose_continue", "lose_skip"
  int numLevel = 0;
  int numStage = 0;  // 1-based
  int location = 0;
  int config = 0;  // difficulty index + 1
  int aliveEnemies = 0;
  int health = 0;
  float time = 0;  // seconds since the stage was loaded
  int loseCountHp = 0;
  int pickHp = 0;
};

struct LevelFlowHooks {
  struct LevelInfo {  // the level information panel
    Hook<void(bool)> SetActiveStagesCountPanel;
    Hook<void(bool)> SetActiveLevelText;
    Hook<void(bool)> SetActiveKeysPanel;
    Hook<void()> FinalStage;
    Hook<void()> HideFinalStage;
    Hook<void()> FinalLevel;
    Hook<void()> HideFinalLevel;
    Hook<void(const std::vector<StageIconParams>&)> SetParamsLevelIcon;
    Hook<void(int)> SetNameLevel;
    Hook<void(int level, int stage)> SetCurrLvlAndStageText;
    Hook<void(int config)> SetCurrConfigText;
    // Slide the stage-progress panel in or out after a delay (the start elevator's ride).
    Hook<void(float delay)> AnimShowStageProgressPanel;
    Hook<void(float delay)> AnimHideStageProgressPanel;
  } levelInfo;

  struct NewSkin {  // the new-skin progress panel
    Hook<void(bool)> SetProgressAnimationShown;
    Hook<void(bool)> SetNeedProgressAnimation;
    Hook<void(bool)> SetSkinForOpenShown;
    Hook<bool()> IsNewSkin;
    Hook<void(float delay)> ShowWithDelayIfSkin;
  } newSkin;

  struct SkinShop {  // the start screen's shop buttons
    Hook<void(bool)> SetActiveSkinShopPanel;
  } skinShop;

  struct Skins {  // the skin catalogue and service
    Hook<int()> SkinStage2;
    Hook<bool(int level, int stage)> HasSkinForOpen;
    Hook<std::shared_ptr<::Skins::ISkinService>()> CreateSkinService;
    // The after-reward panel presents the worn hero and weapon skins under `header` and is shown.
    Hook<void(const std::string& header)> ShowAfterSkinReward;
    // The shop's preview puts the skin on (hero or weapon, by its kind) and the shop selects it.
    Hook<void(::Skins::Skin*)> ApplyShopSkin;
  } skins;

  struct Economy {  // coins, keys, chests and the chest room
    Hook<std::shared_ptr<PlayerProfile>()> CreatePlayerProfile;
    Hook<int()> KeysCount;
    Hook<void()> DestroyChestItems;
    Hook<std::vector<engine::Ref<engine::Component>>()> CollectChests;
    Hook<void(int)> SetChestNumber;
    Hook<int()> OpenNumber;
    Hook<void(int)> SetOpenNumber;
    Hook<void(bool active, float delay)> SetChestRoomActiveWithDelay;
  } economy;

  struct LevelProgress {  // the menu's level progress bar
    // Draws the bar for (level number - 1, 0-based stage) without animation.
    Hook<void(int level, int stage)> UpdateLevelProgress;
    // Shows or hides the bar with the menu panel.
    Hook<void(bool)> SetActive;
  } levelProgress;

  struct Audio {
    Hook<void()> PlayClickButtonSound;
    Hook<void()> PlayWinSound;
    Hook<void()> PlayLoseSound;
    Hook<void(float volume, float time)> SetMusicVolumeSmooth;
    Hook<float()> MusicInGameVolume;
  } audio;

  struct Panels {  // the advert-loading panel and the failure (skip-level) panel
    Hook<void(const std::string& placement)> ShowInterstitialAd;
    Hook<void()> HideAdLoadingPanel;
    Hook<void()> ShowSkipLevelPanel;
    Hook<void()> HideSkipLevelPanel;
    // Add a listener to the failure panel's close control / skip control.
    Hook<void(std::function<void()>)> AddClosePanelListener;
    Hook<void(std::function<void()>)> AddSkipLevelListener;
  } panels;

  struct Menu {  // what the start screen and pause menu show beside their own controls
    // The level progress bar: level number - 1 and the 0-based stage.
    Hook<void(int level, int stage)> UpdateLevelProgress;
    // The skin shop's buttons on the start screen.
    Hook<void(bool)> SetActiveSkinShopPanel;
  } menu;

  struct Video {  // the publisher's rewarded videos; the callback gets true only on success
    Hook<void(std::function<void(bool success)>)> ShowVideo;
  } video;

  struct Analytics {
    Hook<void(const LevelFinishReport&)> Event_LevelFinish;
  } analytics;

  struct TimeControl {  // the slow-motion controller
    Hook<void()> PauseTimeControl;
    Hook<void()> UnpauseTimeControl;
    Hook<void(float scale)> ChannelTimeTo;
  } timeControl;

  struct Enemies {  // the enemy registry, bosses and breakables
    Hook<int()> EnemiesCount;
    // Every registered enemy starts attacking with its limb aiming on.
    Hook<void()> StartAttackAll;
    Hook<engine::Connection(std::function<void()>)> AddEnemiesOver;
    Hook<void(engine::Connection)> RemoveEnemiesOver;
    // Every successful removal from the registry (the kill buzz listens).
    Hook<engine::Connection(std::function<void()>)> AddEnemyDead;
    Hook<void(engine::Connection)> RemoveEnemyDead;
    // The enemy on this object stops attacking (the boss riding off in the end elevator).
    Hook<void(engine::SceneObject&)> StopAttack;
    Hook<bool(engine::SceneObject&)> IsDead;
    // A freshly placed boss: no start delay; attackSpeed > 0 overrides its attack speed.
    Hook<void(engine::SceneObject& boss, float attackSpeed)> PrepareBoss;
    Hook<void(bool)> SetBossBarActive;
    Hook<void(engine::SceneObject*)> SetBossBarBoss;
    Hook<std::vector<engine::Ref<engine::Component>>()> CollectBreakables;
    // The talking boss of the boss arrival, passed as the enemy's object: whether it turns
    // to its target, its limb aiming, its weapon and right finger, its run and idle
    // animations, and its renderers' own materials.
    Hook<void(engine::SceneObject& boss, bool)> SetNeedUpdateTarget;
    Hook<void(engine::SceneObject& boss, bool)> SetActiveIKFabrics;
    Hook<engine::SceneObject*(engine::SceneObject& boss)> WeaponOf;
    Hook<engine::SceneObject*(engine::SceneObject& boss)> RightFingerOf;
    Hook<void(engine::SceneObject& boss)> RunAnim;
    Hook<void(engine::SceneObject& boss)> IdleAnim;
    Hook<std::vector<engine::Material*>(engine::SceneObject& boss)> GetMaterials;
  } enemies;

  struct Presentation {
    Hook<void(bool)> SetFlipHorizontal;  // the main camera's mirroring
    Hook<void(Stage&, const std::string& scheme)> ApplyColorScheme;
    // The platform of a stage event that is an end elevator, else null.
    Hook<engine::SceneObject*(engine::Component& stageEvent)> EndElevatorPlatform;
  } presentation;

  struct Narrative {  // the dialogue data and the boss arrival sequence
    Hook<int()> StageDialogueCount;
    // Index of the first stage-dialogue entry for (level, stage), or -1.
    Hook<int(int level, int stage)> FindStageDialogue;
    Hook<void(BaseLevel&, int entry)> StartBossArrival;
  } narrative;
};

// The game's one set of hooks.
LevelFlowHooks& FlowHooks();
// Empties every slot (between tests).
void ResetFlowHooks();
