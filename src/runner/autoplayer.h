#pragma once
// The autoplayer: plays the way a careful player would, with nothing but a player's input
// (pointer down, drag and up on the screen; taps on the panels' controls). It reads the
// game's state and the stage's content to decide: where the ninja is, the enemies, the
// chests, the exit elevator and the walls between. Each leap is chosen by trying a fan of
// drags, predicting each flight as the aim's own preview does and scoring where it ends.
// Deterministic for a given seed.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

class Player;

namespace Runner {

struct AutoplayOptions {
  uint64_t seed = 1;
  // Rewarded videos end with their reward (--simulate-ads succeed): the autoplayer then
  // takes the skip and keep paths the videos pay for.
  bool adsSucceed = false;
};

// One planned leap: the drag on the screen and the flight it predicts.
struct LeapPlan {
  engine::Vec2 press{0};
  engine::Vec2 release{0};
  engine::Vec3 velocity{0};
  float score = 0;
  bool reaches = false;  // the flight passes the target
};

// The stage's free space on a grid of cells, and walking distances through it: a leap
// that lands nearer the target as the ninja must travel (around walls, over platforms)
// scores better than one that is merely nearer as the crow flies.
class NavGrid {
 public:
  // Samples the level geometry of the stage around `centre`, `height` the room's range.
  void Build(engine::Vec3 centre, engine::Vec2 height);
  bool empty() const { return cells_.empty(); }
  // Travel distances from `target` to every cell.
  std::vector<float> DistancesFrom(engine::Vec3 target) const;
  // The distance at `p` from a field of DistancesFrom; infinite outside the free space.
  float At(const std::vector<float>& field, engine::Vec3 p) const;

 private:
  int Cell(engine::Vec3 p) const;
  engine::Vec2 origin_{0};
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> cells_;  // 1: free
};

class Autoplayer {
 public:
  explicit Autoplayer(AutoplayOptions options);

  // Queues this frame's input (call before running the frame).
  void Queue(int64_t frame);

  // The best leap from `from` towards `target` for `player`, or none when no drag gives a
  // flight. `reach` is how close the flight must come to count as arriving.
  std::optional<LeapPlan> PlanLeap(Player& player, engine::Vec3 from, engine::Vec3 target, float reach);

  int leaps() const { return leaps_; }
  int taps() const { return taps_; }

 private:
  enum class Step { Idle, Aiming, Tapped };
  bool AnswerPanels(int64_t frame);
  void Tap(engine::Vec2 at, int64_t frame);
  bool ChooseTarget(Player& player, engine::Vec3& target, float& reach, uint64_t& id);
  bool ReadyToLeap(Player& player, int64_t frame) const;

  AutoplayOptions options_;
  std::mt19937_64 rng_;
  Step step_ = Step::Idle;
  int64_t stepFrame_ = 0;
  int64_t lastLeapFrame_ = -1000;
  int64_t lastTapFrame_ = -1000;
  LeapPlan plan_;
  engine::Vec2 tapAt_{0};
  // Leaps spent on the current target; targets that resist too long are left alone.
  uint64_t targetId_ = 0;
  int targetLeaps_ = 0;
  std::vector<uint64_t> givenUp_;
  struct FailedLeap {
    engine::Vec3 from;
    engine::Vec3 velocity;
  };
  std::vector<FailedLeap> failed_;
  engine::Vec3 lastLeapFrom_{0};
  NavGrid grid_;
  uint64_t fieldId_ = 0;
  std::vector<float> field_;
  engine::Ref<engine::Component> stage_;
  int leaps_ = 0, taps_ = 0;
};

}  // namespace Runner
