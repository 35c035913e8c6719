#pragma once
// What an animation state plays. A motion is sampled at a time in seconds into a sample:
// local bone poses (for a character rig) and named float channels (for anything else an
// animator drives: an interface panel's offset, a heart's scale).

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/pose.h"

namespace engine {

// The stable id of a parameter, state or channel name (the same value on every run).
int AnimHash(std::string_view name);

struct AnimSample {
  Pose pose;           // starts as the rig's rest pose
  BoneMask bones = 0;  // bones this sample wrote
  static constexpr int kMaxChannels = 8;
  std::array<std::pair<int, float>, kMaxChannels> channels{};
  int channelCount = 0;

  void SetChannel(int id, float value);
  // Null when the channel was not written.
  const float* Channel(int id) const;
};

class Motion {
 public:
  explicit Motion(std::string name) : name_(std::move(name)) {}
  virtual ~Motion() = default;
  const std::string& name() const { return name_; }
  virtual float length() const = 0;  // seconds, > 0
  virtual bool loop() const = 0;
  // The bones the motion poses (none for curve motions).
  virtual BoneMask bones() const { return 0; }
  // Writes the motion at `seconds` (wrapped for loops, held at the end otherwise).
  virtual void Sample(float seconds, AnimSample& out) const = 0;

 private:
  std::string name_;
};

// A key of a pose clip: Euler rotations (degrees, see math.h) of some bones and an offset
// of the hips from their rest position.
struct KeyPose {
  float time = 0;  // 0..1 of the clip's length
  std::vector<std::pair<Bone, Vec3>> rotations;
  Vec3 hips{0};

  KeyPose& At(float t) {
    time = t;
    return *this;
  }
  KeyPose& Rot(Bone b, Vec3 euler);
  KeyPose& Hips(Vec3 offset) {
    hips = offset;
    return *this;
  }
};

// Key poses joined by smooth (Catmull-Rom) curves through their Euler angles, plus an
// optional procedural layer for what keys draw badly (breathing, spins).
class PoseClip : public Motion {
 public:
  using Procedural = std::function<void(float phase, Pose& pose)>;
  PoseClip(std::string name, float length, bool loop, std::vector<KeyPose> keys,
           Procedural extra = {});

  float length() const override { return length_; }
  bool loop() const override { return loop_; }
  void Sample(float seconds, AnimSample& out) const override;
  BoneMask bones() const override { return mask_; }
  // The pose at a phase in [0, 1], for key-pose sheets and tests.
  void SamplePhase(float phase, Pose& pose) const;

 private:
  float length_;
  bool loop_;
  bool animatesHips_ = false;
  std::vector<KeyPose> keys_;
  // Dense per-key tables: every animated bone's Euler angles at every key.
  std::vector<Bone> animated_;
  std::vector<std::vector<Vec3>> angles_;  // [key][animated bone]
  Procedural extra_;
  BoneMask mask_ = 0;
};

// Float channels keyed over time, interpolated linearly or smoothly between keys.
class CurveClip : public Motion {
 public:
  struct Key {
    float time;
    float value;
  };
  struct Channel {
    std::string name;
    std::vector<Key> keys;  // ascending times
  };
  CurveClip(std::string name, std::vector<Channel> channels, bool loop = false, bool smooth = true);

  float length() const override { return length_; }
  bool loop() const override { return loop_; }
  void Sample(float seconds, AnimSample& out) const override;

 private:
  std::vector<std::pair<int, Channel>> channels_;
  float length_ = 0;
  bool loop_;
  bool smooth_;
};

}  // namespace engine
