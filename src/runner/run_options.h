#pragma once
// The command line of `duskrover`: the desktop window, an offscreen screenshot, or the
// headless runner (fixed frame time, a seed, scripted or automatic input, a trace).

#include <cstdint>
#include <optional>
#include <string>

namespace Runner {

struct RunOptions {
  bool headless = false;
  std::string dataDir;
  std::string contentDir;
  std::optional<uint64_t> seed;  // none: from the clock
  float frameTime = 1.0f / 60.0f;
  std::optional<int64_t> maxFrames;
  std::optional<int> untilLevel;
  std::string scene;  // empty: build index 0
  std::string inputFile;
  bool autoplay = false;
  std::string traceFile;
  std::string simulateAds = "none";
  std::string screenshot;
  int frames = 1;
  bool dev = false;
  std::optional<int> width, height;
  bool fullscreen = false;
  bool vsync = true;
  std::optional<float> renderScale;  // none: dynamic in the window, 1 offscreen
  bool showcase = false;
  // Not on the command line: false writes the saves inside the frames that make them, as
  // the game once did, for the benchmark that compares the two.
  bool savesOnWorker = true;
};

enum class ParseResult { Run, Help, Error };

// Reads a command line. On Error, `message` says which option is wrong and why; on Help it
// holds the usage text.
ParseResult ParseRunOptions(int argc, const char* const* argv, RunOptions& out,
                            std::string& message);

// Exit codes of the program (the README and --help list the same).
inline constexpr int kExitDone = 0;
inline constexpr int kExitRunFailed = 1;  // the window, GL or an output file failed while running
inline constexpr int kExitBadInput = 2;   // bad arguments, content, script or output path
inline constexpr int kExitGoalMissed = 3;

}  // namespace Runner
