#pragma once
// The build settings of the services: the ad SDK key, the three ad unit ids and the
// privacy-policy page address, read from one settings file (content/services.json) so that
// a build for the stores swaps the file, not the code. The key is never logged.

#include <filesystem>
#include <optional>
#include <string>

namespace Services {

struct ServicesConfig {
  std::string adSdkKey;              // 86 letters, digits, '-' or '_'
  std::string interstitialAdUnitId;  // 16 lowercase hexadecimal digits
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId;
  std::string privacyPolicyUrl;  // an http or https address

  bool valid() const { return !adSdkKey.empty(); }

  // The settings in force (empty until loaded or set).
  static const ServicesConfig& Current();
  static void SetCurrent(ServicesConfig config);
};

struct ConfigResult {
  std::optional<ServicesConfig> config;
  std::string error;  // "file: field: what is wrong" when config is empty
};

// Reads and checks the settings file; every error names the file and the field.
ConfigResult LoadServicesConfig(const std::filesystem::path& file);
// Checks the fields of an already-read configuration ("" when fine).
std::string ValidateServicesConfig(const ServicesConfig& config, const std::string& where);
// content/services.json under `contentDir`, or under the build's content folder.
std::filesystem::path DefaultServicesConfigFile(const std::filesystem::path& contentDir = {});

// An address the privacy link may open: http(s), no blanks or control characters.
bool IsWebAddress(const std::string& url);

}  // namespace Services
