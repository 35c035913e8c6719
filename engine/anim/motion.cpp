/*
 * Turns clip time into bone rotations, hip offsets and named channel values. Both clip types check
 * and index their data once in the constructor, and their const Sample methods turn seconds into a
 * phase and write into the caller's AnimSample. A pose clip works through SamplePhase and marks
 * the bones it drives in the sample's mask; a curve clip evaluates its channels and stores them by
 * hashed name.
 */
#include "engine/anim/motion.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

int AnimHash(std::string_view name) {
  // FNV-1a: stable across runs and builds, so ids can be computed once per class.
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps bytes above 127 from sign-extending into the high bits. The multiply wraps at
    // 32 bits, as the hash requires.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void AnimSample::SetChannel(int id, float value) {
  for (int i = 0; i < channelCount; ++i) {
    if (channels[static_cast<size_t>(i)].first == id) {
      channels[static_cast<size_t>(i)].second = value;
      return;
    }
  }
  // When the table is full a new id is dropped silently; ids already present still update.
  if (channelCount < kMaxChannels) channels[static_cast<size_t>(channelCount++)] = {id, value};
}

const float* AnimSample::Channel(int id) const {
  for (int i = 0; i < channelCount; ++i)
    if (channels[static_cast<size_t>(i)].first == id)
      return &channels[static_cast<size_t>(i)].second;
  return nullptr;
}

KeyPose& KeyPose::Rot(Bone b, Vec3 euler) {
  for (auto& r : rotations) {
    if (r.first == b) {
      r.second = euler;
      return *this;
    }
  }
  rotations.emplace_back(b, euler);
  return *this;
}

namespace {

// Phase in [0, 1] of a clip at `seconds`.
float Phase(float seconds, float length, bool loop) {
  float p = seconds / length;
  if (loop) {
    // floor also handles negative times: a quarter length before the start gives 0.75. Exactly one
    // length gives 0 again.
    p -= std::floor(p);
    return p;
  }
  return std::clamp(p, 0.0f, 1.0f);
}

template <class T>
T CatmullRom(const T& p0, const T& p1, const T& p2, const T& p3, float t) {
  // The curve passes through p1 at t = 0 and p2 at t = 1, with slopes (p2 - p0) / 2 and (p3 - p1)
  // / 2, so neighbouring segments join smoothly.
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

PoseClip::PoseClip(std::string name, float length, bool loop, std::vector<KeyPose> keys,
                   Procedural extra)
    : Motion(std::move(name)),
      length_(length),
      loop_(loop),
      keys_(std::move(keys)),
      extra_(std::move(extra)) {
  // Written this way round, the test rejects NaN too. The messages use this->name() because the
  // parameter has been moved from.
  if (!(length_ > 0))
    throw std::invalid_argument("pose clip '" + this->name() + "': length must be > 0");
  if (keys_.empty()) throw std::invalid_argument("pose clip '" + this->name() + "': no key poses");
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const KeyPose& a, const KeyPose& b) { return a.time < b.time; });
  for (const auto& k : keys_) {
    if (k.hips != Vec3(0)) animatesHips_ = true;
    for (const auto& [bone, e] : k.rotations) {
      if (std::find(animated_.begin(), animated_.end(), bone) == animated_.end())
        animated_.push_back(bone);
    }
  }
  // A bone missing from a key holds the rest rotation there.
  angles_.assign(keys_.size(), std::vector<Vec3>(animated_.size(), Vec3(0)));
  for (size_t k = 0; k < keys_.size(); ++k)
    for (const auto& [bone, e] : keys_[k].rotations) {
      size_t j = static_cast<size_t>(std::find(animated_.begin(), animated_.end(), bone) -
                                     animated_.begin());
      angles_[k][j] = e;
    }
  for (Bone b : animated_) mask_ |= BoneBit(b);
  if (animatesHips_) mask_ |= BoneBit(Bone::Hips);
  if (extra_) {
    // The procedural layer may touch any bone; find out which by probing it.
    Pose probe;
    // A bone that extra moves must differ from rest in at least one of these phases to get into
    // the mask.
    for (float ph : {0.0f, 0.37f, 0.71f}) extra_(ph, probe);
    Pose rest;
    for (int i = 0; i < kBoneCount; ++i) {
      const auto& a = probe.bones[static_cast<size_t>(i)];
      const auto& r = rest.bones[static_cast<size_t>(i)];
      if (a.position != r.position || a.rotation != r.rotation) mask_ |= 1u << i;
    }
  }
}

void PoseClip::SamplePhase(float phase, Pose& pose) const {
  size_t n = keys_.size();
  // Segment [i, i+1] holding the phase; loops wrap to the first key one length later.
  auto keyTime = [&](long i) {
    long m = static_cast<long>(n);
    if (loop_) {
      // Counts whole loops, rounding down for negative i. With four keys, index 4 is key 0 one
      // loop later and -1 is key 3 one loop earlier.
      long wraps = (i >= 0 ? i / m : (i - m + 1) / m);
      return keys_[static_cast<size_t>(i - wraps * m)].time + static_cast<float>(wraps);
    }
    return keys_[static_cast<size_t>(std::clamp(i, 0L, m - 1))].time;
  };
  auto keyIndex = [&](long i) {
    long m = static_cast<long>(n);
    if (loop_) return static_cast<size_t>(((i % m) + m) % m);
    return static_cast<size_t>(std::clamp(i, 0L, m - 1));
  };
  long seg = -1;
  for (size_t i = 0; i < n; ++i)
    if (keys_[i].time <= phase) seg = static_cast<long>(i);
  if (!loop_ && seg < 0) seg = 0;
  // In Run at phase 0.9 the segment starts at 0.75 and ends at 0 + 1, so u is 0.15 / 0.25 = 0.6.
  float t0 = keyTime(seg), t1 = keyTime(seg + 1);
  float u = t1 > t0 ? (phase - t0) / (t1 - t0) : 0.0f;
  if (!loop_ && seg >= static_cast<long>(n) - 1) u = 0;
  u = std::clamp(u, 0.0f, 1.0f);
  size_t i0 = keyIndex(seg - 1), i1 = keyIndex(seg), i2 = keyIndex(seg + 1), i3 = keyIndex(seg + 2);
  for (size_t j = 0; j < animated_.size(); ++j) {
    Vec3 e = CatmullRom(angles_[i0][j], angles_[i1][j], angles_[i2][j], angles_[i3][j], u);
    pose[animated_[j]].rotation = Euler(e);
  }
  if (animatesHips_) {
    Vec3 h = CatmullRom(keys_[i0].hips, keys_[i1].hips, keys_[i2].hips, keys_[i3].hips, u);
    // Rotations are overwritten but the hips offset is added, so the pose must come in with its
    // hips at rest. Sampling twice into one pose would add the offset twice.
    pose[Bone::Hips].position += h;
  }
  if (extra_) extra_(phase, pose);
}

void PoseClip::Sample(float seconds, AnimSample& out) const {
  SamplePhase(Phase(seconds, length_, loop_), out.pose);
  out.bones |= mask_;
}

CurveClip::CurveClip(std::string name, std::vector<Channel> channels, bool loop, bool smooth)
    : Motion(std::move(name)), loop_(loop), smooth_(smooth) {
  for (auto& c : channels) {
    if (c.keys.empty())
      throw std::invalid_argument("curve clip '" + this->name() + "': channel '" + c.name +
                                  "' has no keys");
    for (size_t i = 1; i < c.keys.size(); ++i)
      if (c.keys[i].time < c.keys[i - 1].time)
        throw std::invalid_argument("curve clip '" + this->name() + "': channel '" + c.name +
                                    "' keys out of order");
    length_ = std::max(length_, c.keys.back().time);
    int id = AnimHash(c.name);
    channels_.emplace_back(id, std::move(c));
  }
  if (channels_.size() > static_cast<size_t>(AnimSample::kMaxChannels))
    throw std::invalid_argument("curve clip '" + this->name() + "': too many channels");
  // When no key lies after time 0, this short length keeps Phase from dividing by zero.
  if (length_ <= 0) length_ = 1.0f / 60.0f;
}

void CurveClip::Sample(float seconds, AnimSample& out) const {
  float t = Phase(seconds, length_, loop_) * length_;
  for (const auto& [id, c] : channels_) {
    const auto& k = c.keys;
    // The last value stands once t is past this channel's keys, as happens when another channel is
    // longer.
    float v = k.back().value;
    if (t <= k.front().time) {
      v = k.front().value;
    } else {
      for (size_t i = 1; i < k.size(); ++i) {
        // Two keys may share a time: at that instant the earlier one counts and just after it the
        // later, which makes a step.
        if (t <= k[i].time) {
          float span = k[i].time - k[i - 1].time;
          float u = span > 0 ? (t - k[i - 1].time) / span : 1.0f;
          if (smooth_) u = u * u * (3 - 2 * u);
          v = k[i - 1].value + (k[i].value - k[i - 1].value) * u;
          break;
        }
      }
    }
    out.SetChannel(id, v);
  }
}

}  // namespace engine
