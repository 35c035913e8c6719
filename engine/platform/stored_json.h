#pragma once
// Checked reads of JSON values kept in the settings store (the chest and skin records),
// and keeping a damaged value aside. This header brings the JSON library: include it from
// the .cpp files that read such values, never from a header.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class SettingsStore;

namespace stored {

using Json = nlohmann::ordered_json;

// What the readers below throw for a value of the wrong type or out of range.
class BadValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const Json& Field(const Json& record, const char* name);
int32_t Int32(const Json& j);  // an integer (or a whole float) within int32's range
bool Bool(const Json& j);
std::string String(const Json& j);

// Keeps `text`, a value of `key` that could not be read in full, under "<key>.damaged"
// (or "<key>.damaged-2", ... when that holds another one) before the game writes over it.
// Returns the key it went to.
std::string KeepDamagedValue(SettingsStore& store, std::string_view key, std::string_view text);

}  // namespace stored
}  // namespace engine
