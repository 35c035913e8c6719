#pragma once
// What the level flow asks of the layers above it: the interface around play, audio, the
// outside services, the stores of the run, the chest room and the skin panels. The level
// flow owns these interfaces; the composition root (BuildLevelScene) binds each to the
// object that does the job, and tests bind fakes. Facts travel the other way as signals
// (the level's StageComplete and LevelComplete, the stage context's EnemyDead and
// PlayerDied). Every method has a body that answers "absent", which is what an unbound
// part answers (see bound.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/stage/bound.h"

class BaseLevel;
class PlayerProfile;
namespace Skins {
class ISkinService;
}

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

// The level information panel.
class ILevelInfoPanel {
 public:
  virtual ~ILevelInfoPanel() = default;
  virtual void SetActiveStagesCountPanel(bool) {}
  virtual void SetActiveLevelText(bool) {}
  virtual void SetActiveKeysPanel(bool) {}
  virtual void FinalStage() {}
  virtual void HideFinalStage() {}
  virtual void FinalLevel() {}
  virtual void HideFinalLevel() {}
  virtual void SetParamsLevelIcon(const std::vector<StageIconParams>&) {}
  virtual void SetNameLevel(int) {}
  virtual void SetCurrLvlAndStageText(int level, int stage) { (void)level, (void)stage; }
  virtual void SetCurrConfigText(int config) { (void)config; }
  // Slide the stage-progress panel in or out after `delay` real seconds.
  virtual void AnimShowStageProgressPanel(float delay) { (void)delay; }
  virtual void AnimHideStageProgressPanel(float delay) { (void)delay; }
};

// The new-skin progress panel.
class INewSkinPanel {
 public:
  virtual ~INewSkinPanel() = default;
  virtual void SetProgressAnimationShown(bool) {}
  virtual void SetNeedProgressAnimation(bool) {}
  virtual void SetSkinForOpenShown(bool) {}
  virtual bool IsNewSkin() const { return false; }
  virtual void ShowWithDelayIfSkin(float delay) { (void)delay; }
};

// The panel that presents the worn hero and weapon skins after a reward.
class ISkinRewardPanel {
 public:
  virtual ~ISkinRewardPanel() = default;
  // Presents the worn skins under `header` and shows itself.
  virtual void ShowAfterSkinReward(const std::string& header) { (void)header; }
};

// The skin shop's buttons on the start screen.
class ISkinShopPanel {
 public:
  virtual ~ISkinShopPanel() = default;
  virtual void SetActiveSkinShopPanel(bool) {}
};

// The menu's level progress bar.
class ILevelProgressBar {
 public:
  virtual ~ILevelProgressBar() = default;
  // Draws the bar for (level number - 1, 0-based stage) without animation.
  virtual void UpdateLevelProgress(int level, int stage) { (void)level, (void)stage; }
};

// The chest room of the interface.
class IChestRoom {
 public:
  virtual ~IChestRoom() = default;
  virtual void SetChestNumber(int) {}
  virtual int OpenNumber() const { return 0; }
  virtual void SetOpenNumber(int) {}
  virtual void SetChestRoomActiveWithDelay(bool active, float delay) { (void)active, (void)delay; }
};

// The advert-loading panel.
class IAdLoadingPanel {
 public:
  virtual ~IAdLoadingPanel() = default;
  virtual void ShowInterstitialAd(const std::string& placement) { (void)placement; }
  virtual void HideAdLoadingPanel() {}
};

// The failure (skip-level) panel.
class ISkipLevelPanel {
 public:
  virtual ~ISkipLevelPanel() = default;
  virtual void ShowSkipLevelPanel() {}
  virtual void HideSkipLevelPanel() {}
  // Add a listener to the panel's close control / skip control.
  virtual void AddClosePanelListener(std::function<void()> fn) { (void)fn; }
  virtual void AddSkipLevelListener(std::function<void()> fn) { (void)fn; }
};

class ILevelAudio {
 public:
  virtual ~ILevelAudio() = default;
  virtual void PlayClickButtonSound() {}
  virtual void PlayWinSound() {}
  virtual void PlayLoseSound() {}
  virtual void SetMusicVolumeSmooth(float volume, float time) { (void)volume, (void)time; }
  virtual float GetMusicInGameVolume() const { return 0; }
};

// Analytics and the publisher's rewarded videos.
class ILevelServices {
 public:
  virtual ~ILevelServices() = default;
  virtual void Event_LevelFinish(const LevelFinishReport&) {}
  // The callback gets true only on success; an absent bridge never calls it.
  virtual void ShowVideo(std::function<void(bool success)> done) { (void)done; }
};

// The stores of the run that outlive a level scene: coins and keys, skins, chest items.
class IRunStores {
 public:
  virtual ~IRunStores() = default;
  virtual std::shared_ptr<PlayerProfile> CreatePlayerProfile() { return nullptr; }
  virtual int KeysCount() const { return 0; }
  virtual void DestroyChestItems() {}
  virtual std::shared_ptr<Skins::ISkinService> CreateSkinService() { return nullptr; }
  virtual int SkinStage2() const { return 0; }
  virtual bool HasSkinForOpen(int level, int stage) const {
    (void)level, (void)stage;
    return false;
  }
};

// The dialogue data of the boss arrivals.
class IStageDialogues {
 public:
  virtual ~IStageDialogues() = default;
  virtual int StageDialogueCount() const { return 0; }
  // Index of the first stage-dialogue entry for (level, stage), or -1.
  virtual int FindStageDialogue(int level, int stage) const {
    (void)level, (void)stage;
    return -1;
  }
  // Runs the boss arrival of entry `entry` on the level.
  virtual void StartBossArrival(BaseLevel& level, int entry) { (void)level, (void)entry; }
};

class LevelContext {
 public:
  // The current world's context.
  static LevelContext& Of();

  Bound<ILevelInfoPanel> levelInfo;
  Bound<INewSkinPanel> newSkin;
  Bound<ISkinRewardPanel> skinReward;
  Bound<ISkinShopPanel> skinShop;
  Bound<ILevelProgressBar> progressBar;
  Bound<IChestRoom> chestRoom;
  Bound<IAdLoadingPanel> adPanel;
  Bound<ISkipLevelPanel> skipPanel;
  Bound<ILevelAudio> audio;
  Bound<ILevelServices> services;
  Bound<IRunStores> stores;
  Bound<IStageDialogues> dialogues;

  // The names of the references that are not bound to a live object.
  std::vector<std::string> Unbound() const;
};
