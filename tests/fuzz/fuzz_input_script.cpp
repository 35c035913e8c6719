// The runner's input script: any text is a script or a ScriptError naming file and line.
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"

#include "src/runner/input_script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Runner::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size),
                             "fuzz.jsonl");
  } catch (const Runner::ScriptError&) {
  }
  return 0;
}
