#pragma once
// Runs the `duskrover` program of this build and reads its trace.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace runtest {

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

inline std::filesystem::path ProgramPath() {
  const char* dir = std::getenv("DR_BINARY_DIR");
  return std::filesystem::path(dir ? dir : "build/release") / "app" / "duskrover";
}

// Runs the program with `args` (each passed as one quoted word).
inline ProgramRun RunProgram(const std::vector<std::string>& args) {
  std::string cmd = "'" + ProgramPath().string() + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  ProgramRun run;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::vector<nlohmann::ordered_json> ReadTrace(const std::filesystem::path& file) {
  std::vector<nlohmann::ordered_json> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

// A trace as play: the summary's timings (how long the frames took on this machine) left out,
// so two runs of one seed compare equal.
inline std::vector<nlohmann::ordered_json> ReadPlay(const std::filesystem::path& file) {
  std::vector<nlohmann::ordered_json> lines = ReadTrace(file);
  for (auto& l : lines)
    if (l.value("event", "") == "summary")
      for (const char* key :
           {"frame_ms_p50", "frame_ms_p90", "frame_ms_p99", "frame_ms_max", "slowest_frame"})
        l.erase(key);
  return lines;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder under the system's temporary folder, removed with the object.
struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& name) {
    path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace runtest
