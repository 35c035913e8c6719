#pragma once
// The bridge to the publisher's native SDK: rewarded videos, interstitials, banners, the
// store channel, the privacy and more-games pages, the customer-service address and remote
// settings. Every operation has a fixed answer off Android. Callers of showVideo grant a
// reward only on AdState::SUCC.
//
// Results from the native side arrive on its threads; NativeCallback only queues them and
// the listener runs on the main thread during the next frame's drain. A listener bound to
// an object (AdStateCallback(this, ...)) is skipped once that object is gone, and one
// request reports SUCC at most once however often the native side repeats it.

#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/object.h"

#include "src/services/sdk/publisher_bridge.h"

namespace engine {
class Transform;
}

namespace QZ {

enum class AdState : int { ERROR = 0, SUCC = 1, SHOW = 2, CLOSE = 3, CLICK = 4 };
enum class Channel : int { NO = 0, STORE_A = 1, STORE_B = 2, STORE_C = 3 };
enum class RemoteDataKey : int { is_shen_he = 0, is_shield_area = 1 };

std::string_view ToString(AdState state);
// A 32-bit integer in decimal, with optional blanks around it and an optional sign.
std::optional<int32_t> ParseInt32(std::string_view s);
std::string_view ToString(RemoteDataKey key);

struct Size {
  int32_t Width = 0;
  int32_t Height = 0;
  Size(int32_t width, int32_t height) : Width(width), Height(height) {}
};

// A listener for ad results, optionally bound to the object that asked.
class AdStateCallback {
 public:
  using Fn = std::function<void(AdState)>;
  AdStateCallback() = default;
  AdStateCallback(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, AdState> &&
                                              !std::is_same_v<std::decay_t<F>, AdStateCallback>>>
  AdStateCallback(F fn) : fn_(std::move(fn)) {}
  // Skipped once `requester` has been destroyed.
  AdStateCallback(engine::Object* requester, Fn fn);

  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(AdState state) const;

 private:
  Fn fn_;
  engine::Handle requester_;
  bool bound_ = false;
};

// The game's object behind the SDK's callback interface; one per ad request, always made
// with std::make_shared (the native side holds it while the request is open).
class NativeCallback : public Services::NativeResultSink,
                       public std::enable_shared_from_this<NativeCallback> {
 public:
  static constexpr const char* INTERFACE_NAME = "com.qz.Interface.NativeCallback";

  NativeCallback() = default;
  void setListener(AdStateCallback callback);
  // Called by the native side, on any thread: 0 to 4 are queued for the listener, any
  // other value is ignored.
  void onResult(int adState);
  void OnNativeResult(int adState) override { onResult(adState); }

 private:
  std::mutex mutex_;
  AdStateCallback callbackAction;
  bool succReported_ = false;
};

class Sdk {
 public:
  static constexpr const char* CLASS_NAME = "com.qz.mini_game.JSBridge";

  static void showVideo(AdStateCallback callback);
  static void showInterVideo(AdStateCallback callback);
  static void showInter(AdStateCallback callback);
  static void hideInter();
  static void showBanner(AdStateCallback callback);
  static void hideBanner();
  static void showInner(int left, int top, int width, int height, AdStateCallback callback);
  static void hideInner();
  static void showPrivacy();
  static void showMoreGame();
  static int getChannel();
  static std::string getServiceEmail();
  static Size getScreenSize();
  // A 32-bit integer; a missing string (nullopt) counts as 0 and is a number.
  static bool isNumber(std::optional<std::string_view> s);

  template <class T>
  static T getRemoteData(RemoteDataKey name, T defaultValue);

 private:
  static bool IsAndroid();
  static std::string RemoteDataAnswer(RemoteDataKey name);
  template <class T>
  static std::optional<T> Convert(const std::string& answer);
};

class Utils {
 public:
  // The descendant of `parent` reached by one named child per '/'-separated part.
  static engine::Transform* findChild(engine::Transform* parent, std::string_view path);
};

// --- template implementation ---

template <class T>
std::optional<T> Sdk::Convert(const std::string& answer) {
  if constexpr (std::is_same_v<T, std::string>) {
    return answer;
  } else if constexpr (std::is_same_v<T, bool>) {
    std::string lower;
    for (char c : answer) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
  } else if constexpr (std::is_arithmetic_v<T>) {
    T value{};
    const char* end = answer.data() + answer.size();
    auto [ptr, ec] = std::from_chars(answer.data(), end, value);
    if (ec != std::errc() || ptr != end || answer.empty()) return std::nullopt;
    return value;
  } else {
    static_assert(std::is_same_v<T, std::string>,
                  "remote data is read as a string, bool or number");
  }
}

template <class T>
T Sdk::getRemoteData(RemoteDataKey name, T defaultValue) {
  T value = defaultValue;
  if (!IsAndroid()) return value;
  std::string answer = RemoteDataAnswer(name);
  if constexpr (std::is_same_v<T, bool>) {
    if (auto n = ParseInt32(answer)) return *n != 0;
  }
  if (auto converted = Convert<T>(answer)) value = *converted;
  return value;
}

}  // namespace QZ
