// The `duskrover` program itself: what a window run does with the runner's options, what
// a screenshot holds, and the command lines refused before a single frame runs.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/texture.h"

#include "tests/runner/run_program.h"

using nlohmann::ordered_json;
using runtest::ReadTrace;
using runtest::RunProgram;
using runtest::TempFolder;

namespace {

// The game drawn here uses the system GL driver, whose allocations outlive it where the leak
// checker cannot name them (as for the GL suites); every other sanitizer check stays on.
[[maybe_unused]] const bool kChildSanitizerOptions = [] {
  return setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 0) == 0;
}();

bool HasLine(const std::vector<ordered_json>& trace, const ordered_json& want) {
  for (const auto& l : trace) {
    bool all = true;
    for (auto it = want.begin(); it != want.end(); ++it)
      all = all && l.contains(it.key()) && l[it.key()] == *it;
    if (all) return true;
  }
  return false;
}

}  // namespace

// Without --headless the game opens its window (SDL's offscreen driver under the tests):
// the autoplayer and an input script drive it, and the trace records it, as headless.
TEST(ProgramWindow, AutoplayInputAndTraceWorkInTheWindow) {
  TempFolder tmp("dr-window");
  const auto script = tmp.path / "play.jsonl";
  std::ofstream(script) << "{\"frame\":150,\"tap\":\"Play\"}\n";
  struct Case {
    const char* name;
    std::vector<std::string> drive;
  } cases[] = {{"autoplay", {"--autoplay", "--seed", "1"}},
               {"script", {"--input", script.string()}}};
  for (const Case& c : cases) {
    const auto trace = tmp.path / (std::string(c.name) + ".jsonl");
    std::vector<std::string> args = {"--data-dir",   (tmp.path / c.name).string(),
                                     "--trace",      trace.string(),
                                     "--max-frames", "260",
                                     "--no-vsync",   "--width",
                                     "640",          "--height",
                                     "360"};
    args.insert(args.end(), c.drive.begin(), c.drive.end());
    const auto run = RunProgram(args);
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
    const std::vector<ordered_json> lines = ReadTrace(trace);
    EXPECT_TRUE(HasLine(lines, {{"event", "panel"}, {"name", "MenuPanel"}, {"shown", false}}))
        << c.name << ": Play was never tapped in the window";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "summary") << c.name;
    EXPECT_EQ(lines.back()["frames"], 260) << c.name;
  }
}

// Frame 700 of the start screen: past the 600 frames a headless run without a limit stops
// at (a screenshot's frame is its limit), and opaque as the screen shows it.
TEST(ProgramScreenshot, TheNamedFrameIsWrittenOpaqueLikeTheScreen) {
  TempFolder tmp("dr-shot");
  const auto png = tmp.path / "start.png";
  const auto run = RunProgram({"--screenshot", png.string(), "--frames", "700", "--width", "320",
                               "--height", "180", "--data-dir", (tmp.path / "data").string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const engine::Image shot = engine::Image::LoadPng(png);
  ASSERT_EQ(shot.width, 320);
  size_t translucent = 0;
  for (size_t i = 3; i < shot.rgba.size(); i += 4) translucent += shot.rgba[i] != 255;
  EXPECT_EQ(translucent, 0u) << "pixels with alpha below 255";
}

// Every one of these is found before the first frame: exit 2 with a short message naming
// the option, and no frame run.
TEST(ProgramCommandLine, OutputsThatCannotBeWrittenStopBeforeTheFirstFrame) {
  TempFolder tmp("dr-refused");
  const std::string data = (tmp.path / "data").string();
  const std::string shot = (tmp.path / "shot.png").string();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--screenshot", shot, "--frames", "50", "--max-frames", "10"}, "beyond --max-frames"},
      {{"--screenshot", shot}, "--screenshot needs --frames"},
      {{"--screenshot", (tmp.path / "no" / "such" / "folder.png").string(), "--frames", "5"},
       "--screenshot: cannot write"},
      {{"--screenshot", tmp.path.string(), "--frames", "5"}, "folder"},
      {{"--headless", "--trace", (tmp.path / "no" / "t.jsonl").string()}, "--trace: cannot write"},
      {{"--headless", "--max-frames", "-5"}, "--max-frames"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data-dir", data});
    const auto run = RunProgram(args);
    EXPECT_EQ(run.exitCode, 2) << c.says << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ran "), std::string::npos) << "frames ran: " << run.output;
    EXPECT_LT(run.output.size(), 400u) << "a long message: " << run.output;
    EXPECT_FALSE(std::filesystem::exists(shot)) << c.says;
  }
}

TEST(ProgramCommandLine, HelpListsEveryExitCode) {
  const auto run = RunProgram({"--help"});
  ASSERT_EQ(run.exitCode, 0);
  for (const char* code : {"0 done", "1 the window", "2 bad arguments", "3 --until-level"})
    EXPECT_NE(run.output.find(code), std::string::npos) << code << " missing from:\n" << run.output;
}
