/*
 * Keeps two sets of source and voice tables, one for the main thread and one for the audio thread,
 * joined by a command queue. Play, Stop and SetSource record state on the main side and push
 * commands; Render and Skip drain the queue first and then move each active voice. When a voice
 * ends, Finish publishes its generation, and Collect later frees the main-side slot along with its
 * clip. A voice slot is not reused before that, so the audio thread never loses a clip it is still
 * reading.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace engine {
namespace {
// Gain changes take this long; short enough to feel instant, long enough not to click.
constexpr float kRampSeconds = 0.004f;
// Below the knee the mix is exact; above it, it bends smoothly towards ±1.
constexpr float kKnee = 0.8f;

float SoftLimit(float x) {
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  float y = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
  return std::copysign(y, x);
}

// A NaN pitch would turn a voice's position into NaN for good, so non-finite values fall back to
// normal speed.
float ClampPitch(float p) {
  return std::isfinite(p) ? std::clamp(p, 0.0f, Mixer::kMaxPitch) : 1.0f;
}
// There is no upper bound here; the limiter deals with loud sums.
float ClampVolume(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate) {
  assert(sampleRate > 0);
  // Generation 0 is never given to a voice, so 0 here matches none.
  for (auto& f : finished_) f.store(0, std::memory_order_relaxed);
}

Mixer::~Mixer() = default;

// ---------------------------------------------------------------- main thread

bool Mixer::Send(const Command& c) { return queue_.Push(c); }

int Mixer::CreateSource() {
  for (int i = 0; i < kMaxSources; ++i) {
    if (sources_[i].used) continue;
    // Dirty from the start, because the audio side may still hold the last owner's parameters for
    // this slot. If the queue is full, Collect sends them later.
    sources_[i] = MainSource{.used = true, .dirty = true, .params = {}};
    FlushSource(i);
    return i;
  }
  return -1;
}

void Mixer::ReleaseSource(int source) {
  if (!ValidSource(source)) return;
  // Must come before the voices are disowned below, since it finds them by their source number.
  StopSource(source);
  // Voices still fading out belong to no one now; the slot's next owner starts clean.
  for (auto& v : voices_)
    if (v.busy && v.source == source) v.source = -1;
  sources_[source].used = false;
  sources_[source].dirty = false;
}

void Mixer::SetSource(int source, const SourceParams& params) {
  if (!ValidSource(source)) return;
  SourceParams p{
      .volume = ClampVolume(params.volume), .pitch = ClampPitch(params.pitch), .mute = params.mute};
  auto& s = sources_[source];
  // Setting the same values every frame costs no queue space, while values still waiting to be
  // sent get another try.
  if (!s.dirty && s.params.volume == p.volume && s.params.pitch == p.pitch &&
      s.params.mute == p.mute)
    return;
  s.params = p;
  s.dirty = true;
  FlushSource(source);
}

const SourceParams& Mixer::source(int source) const {
  static const SourceParams kNone{};
  return ValidSource(source) ? sources_[source].params : kNone;
}

bool Mixer::FlushSource(int source) {
  auto& s = sources_[source];
  if (!s.dirty) return true;
  Command c{.kind = Command::Kind::Source, .slot = source, .params = s.params};
  if (!Send(c)) return false;
  s.dirty = false;
  return true;
}

VoiceId Mixer::Play(int source, AudioClipPtr clip, float volume, bool loop) {
  if (!clip || clip->frames() == 0 || !ValidSource(source)) return {};
  // Parameters set before the play must reach the audio thread before the voice does.
  if (!FlushSource(source)) {
    ++dropped_;
    return {};
  }
  // The search starts after the last voice started and wraps: from 63 it tries 63, 0, 1 and so on.
  int slot = -1;
  for (int k = 0; k < kMaxVoices; ++k) {
    int i = (nextVoice_ + k) % kMaxVoices;
    if (!voices_[i].busy) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    ++dropped_;
    return {};
  }
  uint32_t gen = nextGeneration_++;
  // Skips 0 when the counter wraps, as 0 marks a null id.
  if (nextGeneration_ == 0) nextGeneration_ = 1;
  Command c{.kind = Command::Kind::Start,
            .loop = loop,
            .slot = slot,
            .source = source,
            .generation = gen,
            .clip = clip.get(),
            .volume = ClampVolume(volume)};
  if (!Send(c)) {
    ++dropped_;
    return {};
  }
  nextVoice_ = (slot + 1) % kMaxVoices;
  // Filled only after the command was accepted, so a failed send leaves the slot free. The command
  // carries a bare pointer; this shared one keeps the clip alive until Collect clears the slot.
  voices_[slot] = MainVoice{.busy = true,
                            .stopPending = false,
                            .source = source,
                            .generation = gen,
                            .clip = std::move(clip)};
  return VoiceId{slot, gen};
}

void Mixer::Stop(VoiceId voice) {
  if (!IsPlaying(voice)) return;
  auto& v = voices_[voice.slot];
  Command c{.kind = Command::Kind::Stop, .slot = voice.slot, .generation = voice.generation};
  // A stop that finds the queue full is sent again by Collect. Its generation keeps a late one
  // from hitting the slot's next voice.
  v.stopPending = !Send(c);
}

void Mixer::StopSource(int source) {
  for (int i = 0; i < kMaxVoices; ++i)
    if (voices_[i].busy && voices_[i].source == source) Stop(VoiceId{i, voices_[i].generation});
}

void Mixer::SetMasterVolume(float volume) {
  master_ = ClampVolume(volume);
  masterDirty_ = !Send(Command{.kind = Command::Kind::Master, .volume = master_});
}

bool Mixer::IsPlaying(VoiceId voice) const {
  if (!voice || voice.slot < 0 || voice.slot >= kMaxVoices) return false;
  const auto& v = voices_[voice.slot];
  // The finished word is read directly, so a voice counts as ended even before Collect has freed
  // it.
  return v.busy && v.generation == voice.generation &&
         finished_[voice.slot].load(std::memory_order_acquire) != voice.generation;
}

int Mixer::PlayingVoices(int source) const {
  int n = 0;
  for (int i = 0; i < kMaxVoices; ++i)
    if (voices_[i].source == source && IsPlaying(VoiceId{i, voices_[i].generation})) ++n;
  return n;
}

void Mixer::Collect() {
  for (int i = 0; i < kMaxVoices; ++i) {
    auto& v = voices_[i];
    if (!v.busy) continue;
    // The acquire pairs with the release in Finish: the audio thread's last use of the clip comes
    // before the reset below drops it. Dropping it here also keeps the freeing of memory off the
    // audio thread.
    if (finished_[i].load(std::memory_order_acquire) == v.generation) {
      v = MainVoice{};
      continue;
    }
    if (v.stopPending)
      v.stopPending =
          !Send(Command{.kind = Command::Kind::Stop, .slot = i, .generation = v.generation});
  }
  for (int i = 0; i < kMaxSources; ++i)
    if (sources_[i].used) FlushSource(i);
  if (masterDirty_) masterDirty_ = !Send(Command{.kind = Command::Kind::Master, .volume = master_});
}

// ---------------------------------------------------------------- audio thread

void Mixer::Apply(const Command& c) {
  switch (c.kind) {
    case Command::Kind::Source:
      live_[c.slot] = c.params;
      break;
    case Command::Kind::Start: {
      Voice& v = liveVoices_[c.slot];
      v = Voice{.active = true,
                .loop = c.loop,
                .stopping = false,
                .source = c.source,
                .generation = c.generation,
                .clip = c.clip,
                .position = 0,
                .volume = c.volume};
      const SourceParams& s = live_[c.source];
      // A new voice starts at its full gain: the clip's own attack shapes its onset.
      v.gain = s.mute ? 0.0f : liveMaster_ * s.volume * v.volume;
      break;
    }
    case Command::Kind::Stop: {
      Voice& v = liveVoices_[c.slot];
      // The voice may have ended by itself before this command arrived.
      if (v.active && v.generation == c.generation) v.stopping = true;
      break;
    }
    case Command::Kind::Master:
      liveMaster_ = c.volume;
      break;
  }
}

void Mixer::Finish(Voice& v, int slot) {
  v.active = false;
  v.clip = nullptr;
  // Must be the last step, since the main thread may free the clip as soon as it sees this value.
  finished_[slot].store(v.generation, std::memory_order_release);
}

float Mixer::TargetGain(const Voice& v) const {
  const SourceParams& s = live_[v.source];
  // A muted voice also aims for 0 but is not finished: it keeps moving, so unmuting picks it up
  // where it would have been.
  return (v.stopping || s.mute) ? 0.0f : liveMaster_ * s.volume * v.volume;
}

int Mixer::RampFrames() const {
  // 192 frames at 48000 Hz. The minimum of 1 keeps the divisions by this length valid at very low
  // rates.
  return std::max(1, static_cast<int>(kRampSeconds * static_cast<float>(sampleRate_)));
}

void Mixer::MixVoice(Voice& v, int slot, float* out, int frames) {
  const SourceParams& s = live_[v.source];
  const float target = TargetGain(v);
  const int rampFrames = RampFrames();
  // Worked out afresh for each block from the gain the last one ended on, so a change in the
  // middle of a fade makes no jump.
  const float inc = (target - v.gain) / static_cast<float>(rampFrames);
  int rampLeft = v.gain == target ? 0 : rampFrames;
  if (v.stopping && v.gain == 0.0f) {
    Finish(v, slot);
    return;
  }

  const AudioClip& clip = *v.clip;
  const float* d = clip.data();
  const int n = clip.frames();
  const bool stereo = clip.channels() == 2;
  // Clip frames per output frame: a 44100 Hz clip at pitch 2 in a 48000 Hz mix steps by 1.8375.
  // Pitch 0 holds the voice in place, so it does not reach its end.
  const double step =
      static_cast<double>(clip.sampleRate()) / sampleRate_ * static_cast<double>(s.pitch);
  double pos = v.position;
  float g = v.gain;
  bool ended = false;

  for (int i = 0; i < frames; ++i) {
    if (pos >= n) {
      if (!v.loop) {
        ended = true;
        break;
      }
      // A step can be longer than a short loop, so one subtraction might not be enough: 10.5 in a
      // clip of 4 frames becomes 2.5. The kept fraction holds the loop in time.
      pos = std::fmod(pos, static_cast<double>(n));
    }
    const int i0 = static_cast<int>(pos);
    const float f = static_cast<float>(pos - i0);
    // Past the last frame a looping clip wraps; a one-shot fades to silence.
    const int i1 = i0 + 1 < n ? i0 + 1 : 0;
    const bool tail = i0 + 1 >= n && !v.loop;
    if (stereo) {
      const float l0 = d[2 * i0], r0 = d[2 * i0 + 1];
      const float l1 = tail ? 0.0f : d[2 * i1], r1 = tail ? 0.0f : d[2 * i1 + 1];
      // Blends neighbouring frames by the fraction: a quarter of the way from 0.4 to 0.8 reads
      // 0.5. It adds to the buffer because all voices share it.
      out[2 * i] += (l0 + (l1 - l0) * f) * g;
      out[2 * i + 1] += (r0 + (r1 - r0) * f) * g;
    } else {
      const float s0 = d[i0];
      const float s1 = tail ? 0.0f : d[i1];
      const float x = (s0 + (s1 - s0) * f) * g;
      out[2 * i] += x;
      out[2 * i + 1] += x;
    }
    if (rampLeft > 0) {
      g += inc;
      // Summed steps carry rounding errors; landing exactly on the target lets the test for a gain
      // of 0 below succeed.
      if (--rampLeft == 0) g = target;
    }
    pos += step;
  }
  v.position = pos;
  v.gain = g;
  if (ended || (v.stopping && rampLeft == 0 && g == 0.0f)) Finish(v, slot);
}

// Reaches by arithmetic what MixVoice reaches frame by frame, so ends, loops and fades cost the
// same however long the block is.
void Mixer::SkipVoice(Voice& v, int slot, int frames) {
  const SourceParams& s = live_[v.source];
  const float target = TargetGain(v);
  const int rampFrames = RampFrames();
  if (v.stopping && v.gain == 0.0f) {
    Finish(v, slot);
    return;
  }
  // The ramp: the same straight line MixVoice walks, landing exactly on the target.
  if (v.gain != target) {
    // A shorter block covers its share of the way: 96 frames of a 192-frame ramp halve the
    // distance.
    if (frames >= rampFrames)
      v.gain = target;
    else
      v.gain += (target - v.gain) / static_cast<float>(rampFrames) * static_cast<float>(frames);
  }
  const double n = v.clip->frames();
  const double step =
      static_cast<double>(v.clip->sampleRate()) / sampleRate_ * static_cast<double>(s.pitch);
  // With 100 clip frames, position 90 and step 1, a block of 10 last reads frame 99 and the voice
  // lives on; a block of 11 would read frame 100 and finishes it.
  const double last = v.position + step * (frames - 1);  // where the block's last frame reads
  if (!v.loop && last >= n) {
    Finish(v, slot);  // MixVoice stops at the first frame past the end
    return;
  }
  v.position += step * frames;
  if (v.loop && v.position >= n) v.position = std::fmod(v.position, n);
  if (v.stopping && v.gain == 0.0f) Finish(v, slot);
}

void Mixer::ApplyQueued() {
  Command c;
  while (queue_.Pop(c)) Apply(c);
}

void Mixer::Skip(int frames) {
  // Commands are applied even when there are no frames to skip.
  ApplyQueued();
  if (frames <= 0) return;
  for (int i = 0; i < kMaxVoices; ++i)
    if (liveVoices_[i].active) SkipVoice(liveVoices_[i], i, frames);
}

void Mixer::Render(float* out, int frames) {
  ApplyQueued();
  // Voices add into the buffer, so it has to start at zero.
  std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * kChannels);
  for (int i = 0; i < kMaxVoices; ++i)
    if (liveVoices_[i].active) MixVoice(liveVoices_[i], i, out, frames);
  // Limits the sum, not each voice: two voices at 0.7 make 1.4, which comes out at about 0.999.
  for (int i = 0; i < frames * kChannels; ++i) out[i] = SoftLimit(out[i]);
}

}  // namespace engine
