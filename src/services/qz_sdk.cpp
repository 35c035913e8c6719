/*
 * Turns ad, page and settings requests into static calls by name on the publisher bridge, and
 * brings the results back. An ad request wraps its listener in a fresh NativeCallback; onResult
 * filters the native answer and posts it to the main-thread queue, where the listener finally
 * runs. When the platform or the channel rules a request out, the listener gets ERROR at once,
 * inside the call itself and without the queue, so callers must be ready for an answer before the
 * request returns.
 */
#include "src/services/qz_sdk.h"

#include <cctype>
#include <limits>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include "src/services/sdk/main_thread_queue.h"
#include "src/services/sdk/sdks.h"

namespace QZ {
namespace {
using Services::BridgeArgs;

Services::IPublisherBridge& bridge() { return Services::Sdks::Publisher(); }

void Call(const char* method, BridgeArgs args = {}) {
  bridge().CallStatic(Sdk::CLASS_NAME, method, args);
}

// A fresh callback object for one ad request, passed as the call's last argument.
std::shared_ptr<NativeCallback> Proxy(AdStateCallback callback) {
  auto proxy = std::make_shared<NativeCallback>();
  proxy->setListener(std::move(callback));
  return proxy;
}

void Fail(const AdStateCallback& callback) {
  if (callback) callback(AdState::ERROR);
}
}  // namespace

std::string_view ToString(AdState state) {
  switch (state) {
    case AdState::ERROR:
      return "ERROR";
    case AdState::SUCC:
      return "SUCC";
    case AdState::SHOW:
      return "SHOW";
    case AdState::CLOSE:
      return "CLOSE";
    case AdState::CLICK:
      return "CLICK";
  }
  return "?";
}

// The text is the key sent to the native side, so changing it changes which setting is asked for.
std::string_view ToString(RemoteDataKey key) {
  return key == RemoteDataKey::is_shen_he ? "is_shen_he" : "is_shield_area";
}

// Blanks are trimmed before the sign is read, not after it: " -12 " gives -12, while "- 12" and a
// lone "+" give nothing.
std::optional<int32_t> ParseInt32(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // One past the maximum is let through here because 2147483648 is valid once negated; the range
    // check after the sign refuses it when positive. Stopping at this point also keeps a long run
    // of digits from overflowing the 64-bit value.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

// Keeps a handle instead of the pointer, so the requester may die while the ad is still open.
// bound_ records that an owner was named, which makes the call check the handle first.
AdStateCallback::AdStateCallback(engine::Object* requester, Fn fn)
    : fn_(std::move(fn)),
      requester_(requester ? requester->handle() : engine::Handle{}),
      bound_(true) {}

void AdStateCallback::operator()(AdState state) const {
  if (!fn_) return;
  if (bound_) {
    engine::Object* o = engine::Object::Resolve(requester_);
    // An object can still resolve while already marked as destroyed, so both cases drop the
    // result.
    if (!o || o->IsDestroyed()) return;
  }
  fn_(state);
}

void NativeCallback::setListener(AdStateCallback callback) {
  std::lock_guard lock(mutex_);
  callbackAction = std::move(callback);
}

void NativeCallback::onResult(int adState) {
  if (adState < 0 || adState > 4) return;
  auto state = static_cast<AdState>(adState);
  {
    std::lock_guard lock(mutex_);
    if (!callbackAction) return;
    // The native side may repeat a result; a reward is granted once per request.
    if (state == AdState::SUCC) {
      // Repeats are dropped before they are queued, and only for SUCC: the sequence 1, 3, 1
      // reaches the listener as SUCC, CLOSE.
      if (succReported_) return;
      succReported_ = true;
    }
  }
  // The queued result keeps the callback object alive until the main thread has run it.
  std::shared_ptr<NativeCallback> self = weak_from_this().lock();
  if (!self) return;  // not owned by a request (never handed to the native side)
  Services::MainThreadQueue::Shared().Post([self, state] {
    // Copied under the lock but called outside it, so a listener that calls setListener on this
    // same object does not deadlock.
    AdStateCallback listener;
    {
      std::lock_guard lock(self->mutex_);
      listener = self->callbackAction;
    }
    listener(state);
  });
}

bool Sdk::IsAndroid() { return bridge().IsAndroid(); }

// Unlike the other ad requests, this one does not look at the channel: on Android the video is
// requested even when getChannel gives 0.
void Sdk::showVideo(AdStateCallback callback) {
  if (IsAndroid())
    Call("showVideo", {Proxy(std::move(callback))});
  else
    Fail(callback);
}

void Sdk::showInterVideo(AdStateCallback callback) {
  if (getChannel() != 0 && IsAndroid())
    Call("showInterVideo", {Proxy(std::move(callback))});
  else
    Fail(callback);
}

void Sdk::showInter(AdStateCallback callback) {
  int channel = getChannel();
  if (channel != 0 && IsAndroid()) {
    Call("showInter", {Proxy(std::move(callback))});
    return;
  }
  if (channel == 0) engine::Log::Info("QZ_GAME 展示插屏");
  Fail(callback);
}

void Sdk::hideInter() {
  if (IsAndroid())
    Call("hideInter");
  else
    engine::Log::Info("QZ_GAME 隐藏插屏");
}

void Sdk::showBanner(AdStateCallback callback) {
  if (getChannel() != 0 && IsAndroid()) {
    Call("showBanner", {Proxy(std::move(callback))});
    return;
  }
  engine::Log::Info("QZ_GAME 展示Banner");
  Fail(callback);
}

void Sdk::hideBanner() {
  if (IsAndroid())
    Call("hideBanner");
  else
    engine::Log::Info("QZ_GAME 隐藏Banner");
}

void Sdk::showInner(int left, int top, int width, int height, AdStateCallback callback) {
  int channel = getChannel();
  if (channel != 0 && IsAndroid()) {
    Call("showTempInner", {left, top, width, height, Proxy(std::move(callback))});
    return;
  }
  if (channel == 0) engine::Log::Info("QZ_GAME 展示大图");
  Fail(callback);
}

void Sdk::hideInner() {
  if (IsAndroid())
    Call("hideTempInner");
  else
    engine::Log::Info("QZ_GAME 隐藏大图");
}

void Sdk::showPrivacy() {
  if (IsAndroid()) Call("showPrivacy");
}

void Sdk::showMoreGame() {
  if (IsAndroid()) Call("jumpLeisureSubject");
}

int Sdk::getChannel() {
  if (!IsAndroid()) return static_cast<int>(Channel::NO);
  int32_t answer = bridge().CallStaticInt(CLASS_NAME, "getChannel", {});
  // An answer outside 1 to 3, such as 7, becomes NO, so callers need to compare with 0 alone.
  return answer >= 1 && answer <= 3 ? answer : static_cast<int>(Channel::NO);
}

std::string Sdk::getServiceEmail() {
  if (!IsAndroid()) return {};
  return bridge().CallStaticString(CLASS_NAME, "getServiceEmail", {});
}

Size Sdk::getScreenSize() {
  Size size(engine::Screen::width(), engine::Screen::height());
  if (!IsAndroid()) return size;
  std::string answer = bridge().CallStaticString(CLASS_NAME, "getScreenSize", {});
  if (answer.empty()) return size;
  // Exactly two decimal integers joined by 'x'; anything else keeps the screen's own size.
  size_t x = answer.find('x');
  if (x == std::string::npos || answer.find('x', x + 1) != std::string::npos) return size;
  auto w = ParseInt32(std::string_view(answer).substr(0, x));
  auto h = ParseInt32(std::string_view(answer).substr(x + 1));
  // Both halves must parse before either is used: "1080x2340" gives 1080 by 2340, while "1080x"
  // keeps the screen's own size whole. "1080 x 2340" is read too, since the parser skips blanks.
  if (!w || !h) return size;
  return Size(*w, *h);
}

bool Sdk::isNumber(std::optional<std::string_view> s) {
  if (!s) return true;
  return ParseInt32(*s).has_value();
}

std::string Sdk::RemoteDataAnswer(RemoteDataKey name) {
  std::string key(ToString(name));
  std::string answer = bridge().CallStaticString(CLASS_NAME, "getRemoteData", {key});
  engine::Log::Info("QZ_GAME getRemoteData key: ", key, ", data: ", answer);
  return answer;
}

// Goes down one level per part and returns null as soon as a part has no match; an empty path
// gives the parent itself. The first child with the name wins and there is no backtracking: with
// two children named "a", "a/b" looks for "b" under the first only. A trailing slash leaves an
// empty last part, which matches only a child with an empty name.
engine::Transform* Utils::findChild(engine::Transform* parent, std::string_view path) {
  if (!parent) return nullptr;
  if (path.empty()) return parent;
  engine::Transform* at = parent;
  while (true) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    engine::Transform* next = nullptr;
    for (int i = 0; i < at->childCount() && !next; ++i)
      if (at->GetChild(i)->gameObject().name() == part) next = at->GetChild(i);
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  engine::Log::Info(">>>>>>>>>>>>>>>>>3");
  return at;
}

}  // namespace QZ
