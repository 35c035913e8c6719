#pragma once
// The autoplayer: plays the way a careful player would, with nothing but a player's input
// (pointer down, drag and up on the screen; taps on the panels' controls). It reads the
// game's state and the stage's content to decide: where the ninja is, the enemies and how
// far their attacks have charged, the shells in the air, the chests, the exit elevator and
// the walls between. Each leap is chosen by trying a fan of drags, predicting each flight
// as the aim's own preview does (a drag whose preview line meets an enemy is an assisted
// leap: faster, and shells bounce off), and scoring it: enemies cut on the way, how near
// it ends to the goal, shells it would meet and the sight lines of enemies about to fire
// where it ends. In the air it keeps judging its flight against a fresh leap.
// Deterministic for a given seed.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

#include "src/runner/room_grid.h"

class Player;
class Stage;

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
  bool reaches = false;  // the predicted flight arrives at the goal
  bool coast = false;    // keep the flight going: no leap
};

class Autoplayer {
 public:
  explicit Autoplayer(AutoplayOptions options);

  // Queues this frame's input (call before running the frame).
  void Queue(int64_t frame);

  // The leap the autoplayer would make from `from` towards the point `target`, arriving
  // within `reach` of it; none when no drag gives a flight.
  std::optional<LeapPlan> PlanLeap(Player& player, engine::Vec3 from, engine::Vec3 target,
                                   float reach);

  int leaps() const { return leaps_; }
  int taps() const { return taps_; }

 private:
  enum class Step { Idle, Aiming, Tapped };
  struct Goal {
    engine::Vec3 at{0};
    uint64_t id = 0;
    float reach = 1;  // a point goal: how near the flight must pass
    // The exit: the end elevator's entry zone (world x range, centre line and half height).
    engine::Vec2 zoneX{0};
    float zoneY = 0, zoneHalf = 0;
  };
  // What the room holds at the moment of a decision.
  struct Threat {
    engine::Vec3 muzzle{0};
    engine::Vec3 barrel{0};
    float shotIn = 0;       // seconds of game time until the next shot, at the earliest
    bool ray = false;       // an instant ray along the held barrel
    bool aimHeld = false;   // the charge is complete: the barrel no longer follows
    bool spareNear = true;  // a ninja inside the cancellation radius is not shot
    uint64_t enemy = 0;
  };
  struct Target {
    engine::Vec3 centre{0};
    engine::Vec3 extents{0};
    uint64_t id = 0;
  };
  struct Flying {
    engine::Vec3 at{0};
    engine::Vec3 velocity{0};
  };
  struct Room {
    std::vector<Threat> threats;
    std::vector<Target> enemies, chests, hearts;
    std::vector<Flying> shells;
    float cancelRadius = 0;
  };
  struct FlightScore {
    float score = 0;
    bool reaches = false;
  };

  bool AnswerPanels(int64_t frame);
  void Tap(engine::Vec2 at, int64_t frame);
  void EnterStage(Stage& stage, float z);
  bool ChooseGoal(Player& player, Goal& goal);
  void ReadRoom(Player& player);
  std::optional<LeapPlan> Plan(Player& player, engine::Vec3 from, const Goal& goal, bool airborne,
                               bool fine = false);
  FlightScore ScoreFlight(engine::Vec3 from, engine::Vec3 velocity, uint64_t assistedOn,
                          bool assisted, const Goal& goal) const;

  AutoplayOptions options_;
  std::mt19937_64 rng_;
  Step step_ = Step::Idle;
  int64_t stepFrame_ = 0;
  int64_t lastLeapFrame_ = -1000;
  int64_t lastTapFrame_ = -1000;
  int64_t lastPanelLook_ = -1000;
  int64_t lastJudged_ = -1000;
  LeapPlan plan_;
  engine::Vec2 tapAt_{0};
  // Leaps spent on the current goal; goals that resist too long are left alone.
  uint64_t goalId_ = 0;
  int goalLeaps_ = 0;
  std::vector<uint64_t> givenUp_;
  std::vector<std::string> tappedAlike_;
  struct FailedLeap {
    engine::Vec3 from;
    engine::Vec3 velocity;
  };
  std::vector<FailedLeap> failed_;
  engine::Vec3 lastLeapFrom_{0};
  RoomGrid grid_;
  uint64_t fieldId_ = 0;
  engine::Vec2 fieldAt_{0};
  std::vector<float> field_;
  engine::Ref<engine::Component> stage_;
  Room room_;
  int leaps_ = 0, taps_ = 0;
};

}  // namespace Runner
