/*
 * Loads the services' settings from a JSON file, checks them and keeps the current set for the
 * whole program. Loading and installing are separate steps: LoadServicesConfig returns either a
 * complete, checked config or an error text, and leaves the current set alone. SetCurrent replaces
 * that set without checking it, so validation has to happen before.
 */
#include "src/services/services_config.h"

#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"

namespace Services {
namespace {
ServicesConfig& current() {
  static ServicesConfig c;
  return c;
}

bool IsSdkKey(const std::string& s) {
  if (s.size() != 86) return false;
  // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
  // can hold for bytes above 0x7f.
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// Uppercase digits are refused: sixteen characters with an "A" among them fail, the same with "a"
// pass.
bool IsAdUnitId(const std::string& s) {
  if (s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
}  // namespace

const ServicesConfig& ServicesConfig::Current() { return current(); }
void ServicesConfig::SetCurrent(ServicesConfig config) { current() = std::move(config); }

// A check of form only: a lowercase http or https scheme, something other than a slash right after
// it, and no spaces or control characters. Bytes above 0x7f pass.
bool IsWebAddress(const std::string& url) {
  std::string_view rest;
  if (url.starts_with("https://"))
    rest = std::string_view(url).substr(8);
  else if (url.starts_with("http://"))
    rest = std::string_view(url).substr(7);
  else
    return false;
  if (rest.empty() || rest.front() == '/') return false;
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

// Returns an empty string for a valid config, otherwise the first problem found, in the order key,
// ad units, privacy address.
std::string ValidateServicesConfig(const ServicesConfig& c, const std::string& where) {
  // The key's value stays out of the message: it is a credential of the ad account.
  if (!IsSdkKey(c.adSdkKey)) return where + ": adSdkKey: must be 86 letters, digits, '-' or '_'";
  const std::pair<const char*, const std::string*> units[] = {
      {"interstitialAdUnitId", &c.interstitialAdUnitId},
      {"rewardedAdUnitId", &c.rewardedAdUnitId},
      {"bannerAdUnitId", &c.bannerAdUnitId}};
  for (const auto& [name, value] : units)
    if (!IsAdUnitId(*value))
      return where + ": " + name + ": must be 16 lowercase hexadecimal digits, not \"" + *value +
             "\"";
  if (!IsWebAddress(c.privacyPolicyUrl))
    return where + ": privacyPolicyUrl: must be an http or https address, not \"" +
           c.privacyPolicyUrl + "\"";
  return {};
}

ConfigResult LoadServicesConfig(const std::filesystem::path& file) {
  const std::string where = file.string();
  auto text = engine::ReadWholeFile(file);
  if (!text) return {std::nullopt, where + ": cannot be read"};
  // The false argument turns exceptions off, so malformed text comes back as a discarded value and
  // is reported like the other errors.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) return {std::nullopt, where + ": not valid JSON"};
  if (!j.is_object()) return {std::nullopt, where + ": must be a JSON object"};
  ServicesConfig c;
  const std::pair<const char*, std::string*> fields[] = {
      {"adSdkKey", &c.adSdkKey},
      {"interstitialAdUnitId", &c.interstitialAdUnitId},
      {"rewardedAdUnitId", &c.rewardedAdUnitId},
      {"bannerAdUnitId", &c.bannerAdUnitId},
      {"privacyPolicyUrl", &c.privacyPolicyUrl}};
  // All five fields are required and must be strings; other fields in the file are ignored. Each
  // value is written straight into `c` through its pointer.
  for (const auto& [name, out] : fields) {
    auto it = j.find(name);
    if (it == j.end()) return {std::nullopt, where + ": " + name + ": missing"};
    if (!it->is_string()) return {std::nullopt, where + ": " + name + ": must be a string"};
    *out = it->get<std::string>();
  }
  if (std::string err = ValidateServicesConfig(c, where); !err.empty()) return {std::nullopt, err};
  return {std::move(c), {}};
}

// An explicit directory wins, then the environment variable, then the built-in default. A variable
// that is set but empty counts as unset. Whether the file exists is left for the load to find out.
std::filesystem::path DefaultServicesConfigFile(const std::filesystem::path& contentDir) {
  if (!contentDir.empty()) return contentDir / "services.json";
  if (const char* env = std::getenv("DR_CONTENT_DIR"); env && *env)
    return std::filesystem::path(env) / "services.json";
  return std::filesystem::path(DR_DEFAULT_CONTENT_DIR) / "services.json";
}

}  // namespace Services
