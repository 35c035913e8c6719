/*
 * Turns JSON values into plain C++ types, or throws BadValue where the type or range does not fit,
 * so a caller can chain Field with a typed reader and catch one exception type. A text that fails
 * can go to KeepDamagedValue, which files it under a free key and saves.
 */
#include "engine/platform/stored_json.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"

namespace engine::stored {

// The result refers into `record`, so it must not outlive it.
const Json& Field(const Json& record, const char* name) {
  if (!record.is_object()) throw BadValue("a record is not an object");
  auto it = record.find(name);
  if (it == record.end()) throw BadValue(std::string("no field \"") + name + "\"");
  return *it;
}

int32_t Int32(const Json& j) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(),
                    hi = std::numeric_limits<int32_t>::max();
  // The library counts unsigned numbers as integers too, so this test comes first: read as
  // int64_t, 18446744073709551615 would turn into -1 and pass the range check.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(hi)) throw BadValue("integer out of range");
    return static_cast<int32_t>(j.get<uint64_t>());
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < lo || v > hi) throw BadValue("integer out of range");
    return static_cast<int32_t>(v);
  }
  if (j.is_number_float()) {
    // Converting a double outside int's range is undefined; check before.
    double v = j.get<double>();
    if (!std::isfinite(v) || v != std::floor(v) || v < static_cast<double>(lo) ||
        v > static_cast<double>(hi))
      throw BadValue("not a whole number in range");
    return static_cast<int32_t>(v);
  }
  throw BadValue("expected an integer");
}

bool Bool(const Json& j) {
  if (!j.is_boolean()) throw BadValue("expected true/false");
  return j.get<bool>();
}

std::string String(const Json& j) {
  if (!j.is_string()) throw BadValue("expected a string");
  return j.get<std::string>();
}

std::string KeepDamagedValue(SettingsStore& store, std::string_view key, std::string_view text) {
  std::string aside = std::string(key) + ".damaged";
  // Stops at a free name or one already holding this same text, so keeping the same damage twice
  // makes no second copy.
  for (int n = 2; store.HasKey(aside) && store.GetString(aside) != text && n < 100; ++n)
    aside = std::string(key) + ".damaged-" + std::to_string(n);
  store.SetString(aside, text);
  store.Save();
  Log::Warn("settings \"", key, "\": damaged records kept under \"", aside, "\"");
  return aside;
}

}  // namespace engine::stored
