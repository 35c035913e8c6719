#pragma once
// The phone's vibration, with its persisted on/off switch ("vibro_active", default on).
// Which device buzzes is a plug-in: the phone's vibrator on Android, a connected game
// controller's rumble on the desktop, a recorder in tests, or nothing at all.

#include <memory>
#include <vector>

namespace engine {

class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void Vibrate(int milliseconds) = 0;
};

class VibrationService {
 public:
  static constexpr const char* VibroActiveKey = "vibro_active";

  // The stored switch, read on every call.
  static bool VibroActive();
  // Stores the switch and saves the settings store.
  static void SetVibroActive(bool active);
  // Buzzes for `milliseconds`; nothing while the switch is off, for a non-positive time,
  // or without a vibrator.
  static void Vibrate(int milliseconds);

  static void SetVibrator(std::unique_ptr<Vibrator> vibrator) { vibrator_ = std::move(vibrator); }
  static bool hasVibrator() { return vibrator_ != nullptr; }

 private:
  static inline std::unique_ptr<Vibrator> vibrator_;
};

// Keeps every request; tests read `log`.
class RecordingVibrator : public Vibrator {
 public:
  RecordingVibrator() : log(std::make_shared<std::vector<int>>()) {}
  void Vibrate(int milliseconds) override { log->push_back(milliseconds); }
  std::shared_ptr<std::vector<int>> log;
};

// Rumbles the first connected game controller (through SDL); silent when there is none.
std::unique_ptr<Vibrator> MakeControllerRumble();

}  // namespace engine
