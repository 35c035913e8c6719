/*
 * Checks the text that goes into and out of a run: command-line options, input scripts and trace
 * lines. Good input is compared value by value. Bad input is run from tables, where each row pairs
 * one mistake with a fragment the error text must contain, so the user is told what to correct.
 * Options report errors through a result and a message, while scripts throw ScriptError.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/runner/input_script.h"
#include "src/runner/run_options.h"
#include "src/runner/trace.h"

using namespace Runner;

namespace {

// Takes the arguments by value so it can put a program name in slot 0, where argv has one, and the
// rows can list options only.
ParseResult Parse(std::vector<const char*> args, RunOptions& o, std::string& message) {
  args.insert(args.begin(), "duskrover");
  return ParseRunOptions(static_cast<int>(args.size()), args.data(), o, message);
}

}  // namespace

TEST(RunOptions, ReadsEveryValueOfAHeadlessRun) {
  RunOptions o;
  std::string message;
  ASSERT_EQ(Parse({"--headless", "--data-dir", "/tmp/x", "--seed", "7", "--frame-time", "0.02",
                   "--max-frames", "90", "--until-level", "4", "--scene", "LVL$Roof$2",
                   "--autoplay", "--trace", "t.jsonl", "--simulate-ads", "succeed", "--dev"},
                  o, message),
            ParseResult::Run)
      << message;
  EXPECT_TRUE(o.headless && o.autoplay && o.dev);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_FLOAT_EQ(o.frameTime, 0.02f);
  EXPECT_EQ(o.maxFrames, 90);
  EXPECT_EQ(o.untilLevel, 4);
  EXPECT_EQ(o.scene, "LVL$Roof$2");
  EXPECT_EQ(o.traceFile, "t.jsonl");
  EXPECT_EQ(o.simulateAds, "succeed");

  RunOptions d;
  // The program name alone is a valid command line, which leaves the defaults to be checked.
  ASSERT_EQ(Parse({}, d, message), ParseResult::Run);
  EXPECT_FALSE(d.seed.has_value()) << "no seed: the clock seeds the run";
  EXPECT_FLOAT_EQ(d.frameTime, 1.0f / 60.0f);
  EXPECT_EQ(d.simulateAds, "none");
}

TEST(RunOptions, BadCommandLinesNameTheOption) {
  // Both ends of the frame time are tried, 0 and 5. The nan row matters because NaN compares false
  // with every bound, so a check that only rejects values below or above a limit would let it
  // through.
  struct Case {
    std::vector<const char*> args;
    const char* names;
  } cases[] = {
      {{"--seed", "minus"}, "--seed"},
      {{"--frame-time", "0"}, "--frame-time"},
      {{"--frame-time", "5"}, "--frame-time"},
      {{"--max-frames", "-1"}, "--max-frames"},
      {{"--until-level", "0"}, "--until-level"},
      {{"--simulate-ads", "sometimes"}, "--simulate-ads"},
      {{"--frames", "0"}, "--frames"},
      {{"--trace"}, "--trace"},
      {{"--bogus"}, "--bogus"},
      {{"--autoplay", "--input", "a.jsonl"}, "--autoplay"},
      {{"--frame-time", "nan"}, "--frame-time"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--input", ""}, "--input"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    // Fresh for each row, so text left from an earlier error cannot satisfy the search.
    std::string message;
    EXPECT_EQ(Parse(c.args, o, message), ParseResult::Error) << c.names;
    EXPECT_NE(message.find(c.names), std::string::npos) << "message: " << message;
  }
}

TEST(InputScript, ReadsPointerKeyAndTapEventsInFrameOrder) {
  // Out of order on purpose, with a blank line and one CRLF ending. Six lines give five events,
  // and the first line, at frame 5, must come out last.
  const std::string text =
      "{\"frame\":5,\"pointer\":\"up\",\"x\":10,\"y\":20.5}\n"
      "\n"
      "{\"frame\":2,\"pointer\":\"down\",\"x\":960,\"y\":540}\n"
      "{\"frame\":2,\"key\":\"Escape\"}\n"
      "{\"frame\":3,\"tap\":\"ClosePanelButton\"}\n"
      "{\"frame\":4,\"key\":\"D\"}\r\n";
  std::vector<ScriptEvent> e = ParseInputScript(text, "s.jsonl");
  // Asserted, not expected, because the lines below index up to e[4].
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].frame, 2);
  EXPECT_EQ(e[0].action, engine::InputPointerAction::Down);
  EXPECT_EQ(e[0].position, engine::Vec2(960, 540));
  EXPECT_EQ(e[1].kind, ScriptEvent::Kind::Key) << "same frame: file order kept";
  EXPECT_EQ(e[1].key, engine::Key::Escape);
  EXPECT_EQ(e[2].control, "ClosePanelButton");
  EXPECT_EQ(e[3].key, engine::Key::D);
  EXPECT_EQ(e[4].position, engine::Vec2(10, 20.5f));
}

TEST(InputScript, BadLinesAreRefusedWithFileAndLine) {
  // The large numbers fail at different stages. 1e300 fits a double but not a float, and so does
  // -1e39, as a float ends near 3.4e38; both name the coordinate. 1e400 is too big even for a
  // double, so the line fails as JSON. 18446744073709551615 is 2^64-1, beyond a signed 64-bit
  // integer.
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"not json", "not a JSON object"},
      {"[1,2]", "JSON object"},
      {"{\"pointer\":\"down\",\"x\":1,\"y\":1}", "\"frame\""},
      {"{\"frame\":-3,\"key\":\"A\"}", "\"frame\""},
      {"{\"frame\":1.5,\"key\":\"A\"}", "\"frame\""},
      {"{\"frame\":1}", "exactly one"},
      {"{\"frame\":1,\"key\":\"A\",\"tap\":\"Play\"}", "exactly one"},
      {"{\"frame\":1,\"pointer\":\"drag\",\"x\":1,\"y\":1}", "\"down\", \"move\" or \"up\""},
      {"{\"frame\":1,\"pointer\":\"down\",\"y\":1}", "\"x\""},
      {"{\"frame\":1,\"pointer\":\"down\",\"x\":\"1\",\"y\":1}", "\"x\""},
      {"{\"frame\":1,\"key\":\"AB\"}", "unknown key"},
      {"{\"frame\":1,\"key\":\"a\"}", "unknown key"},
      {"{\"frame\":1,\"tap\":\"\"}", "names a control"},
      {"{\"frame\":1,\"pointer\":\"down\",\"x\":1e300,\"y\":1}", "\"x\""},
      {"{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":-1e39}", "\"y\""},
      {"{\"frame\":1,\"pointer\":\"down\",\"x\":1e400,\"y\":1}", "not a JSON object"},
      {"{\"frame\":18446744073709551615,\"key\":\"A\"}", "\"frame\""},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("{\"frame\":0,\"key\":\"A\"}\n") + c.line + "\n";
    try {
      ParseInputScript(text, "play.jsonl");
      // Reached only when nothing was thrown; the loop then goes on to the remaining rows.
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      // With position 0, rfind can match only at the start, so this is a prefix test.
      EXPECT_EQ(what.rfind("play.jsonl:2: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  EXPECT_THROW(LoadInputScript("/nonexistent/script.jsonl"), ScriptError);
  EXPECT_THROW(LoadInputScript(std::filesystem::temp_directory_path()), ScriptError)
      << "a folder is not an empty script";
}

TEST(Trace, LinesKeepTheirMembersInOrderAndEscapeText) {
  std::vector<std::string> lines;
  Trace t;
  t.SetListener([&](const std::string& l) { lines.push_back(l); });
  t.SetFrame(12);
  // Each chain must arrive at the listener as one complete line, and the frame set once above
  // applies to both.
  t.Event("chest_opened").String("name", "Wood \"Chest\"\n").Int("count", -2).Bool("skip", true);
  // Raw puts JSON text in unquoted and unsorted: b stays ahead of a.
  t.Event("analytics").Raw("params", "{\"b\":1,\"a\":\"x\"}").Number("seconds", 1.5);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "{\"frame\":12,\"event\":\"chest_opened\",\"name\":\"Wood "
            "\\\"Chest\\\"\\n\",\"count\":-2,\"skip\":true}");
  EXPECT_EQ(
      lines[1],
      "{\"frame\":12,\"event\":\"analytics\",\"params\":{\"b\":1,\"a\":\"x\"},\"seconds\":1.5}");
  EXPECT_EQ(JsonString(std::string("\x01", 1)), "\"\\u0001\"");
}
