/*
 * Turns the command line into RunOptions and refuses combinations that could not run as asked.
 * CLI11 writes straight into the caller's struct while parsing and checks single values; the rules
 * that involve several options, or that CLI11 can't express here, follow after the parse. The
 * first rule broken sets the message and ends the function, so after Help or Error the struct may
 * be partly filled and should not be used.
 */
#include "src/runner/run_options.h"

#include <cmath>

#include <CLI/CLI.hpp>

namespace Runner {

ParseResult ParseRunOptions(int argc, const char* const* argv, RunOptions& o,
                            std::string& message) {
  CLI::App app{"Dusk Rover: with no options, the game window (mouse = touch, F11 full screen)",
               "duskrover"};
  app.add_flag("--headless", o.headless,
               "no window and no sound device; fixed frame time, as fast as it goes");
  app.add_option("--data-dir", o.dataDir,
                 "the persistent data folder (settings, save file, analytics log)");
  app.add_option("--content-dir", o.contentDir, "read the game's content from this folder");
  app.add_option("--seed", o.seed,
                 "seed of every random number generator (default: from the clock)");
  app.add_option("--frame-time", o.frameTime, "headless frame time in seconds (default 1/60)")
      ->check(CLI::Range(0.001f, 0.1f));
  // CLI11's own range checks print the type's whole range (a 300-digit bound for a double).
  const CLI::Validator atLeastZero(
      [](std::string& v) {
        // The check sees the raw text, before it is converted: "-5" is refused for its leading
        // minus sign, and an empty result tells CLI11 that the value passed.
        return !v.empty() && v[0] == '-' ? std::string("must be 0 or more") : std::string();
      },
      "N >= 0");
  app.add_option("--max-frames", o.maxFrames,
                 "stop after N frames (exit 3 if a goal was not reached)")
      ->check(atLeastZero);
  app.add_option("--until-level", o.untilLevel,
                 "stop (exit 0) once the saved progress reaches level L, stage 0")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--scene", o.scene, "start at this scene of the build list instead of index 0");
  app.add_option("--input", o.inputFile, "play an input script (JSON lines)");
  app.add_flag("--autoplay", o.autoplay, "the autoplayer plays");
  app.add_option("--trace", o.traceFile, "write the run as JSON lines");
  app.add_option("--simulate-ads", o.simulateAds, "desktop advert stand-ins")
      ->check(CLI::IsMember({"none", "off", "succeed", "close", "fail", "fail-display"}));
  app.add_option("--screenshot", o.screenshot, "write a PNG of frame N (offscreen when headless)");
  // The option is kept because o.frames holds a value either way; its count is what tells whether
  // the user gave the frame.
  CLI::Option* frames = app.add_option("--frames", o.frames, "the frame of the screenshot")
                            ->check(CLI::Range(1, 100000000));
  app.add_flag("--dev", o.dev, "developer displays and panels");
  app.add_option("--width", o.width, "window or screenshot width")->check(CLI::Range(16, 16384));
  app.add_option("--height", o.height, "window or screenshot height")->check(CLI::Range(16, 16384));
  app.add_flag("--fullscreen", o.fullscreen, "start in full screen");
  app.add_option("--render-scale", o.renderScale,
                 "draw the 3D view at this scale of the window, 0.5 to 1 (default: the window "
                 "chooses from its frame "
                 "times; screenshots 1); the interface stays at full size")
      ->check(CLI::Range(0.5f, 1.0f));
  // A flag can only switch something on, so the negative form is collected here and turned round
  // after the parse.
  bool noVsync = false;
  app.add_flag("--no-vsync", noVsync, "do not wait for the display's refresh");
  app.add_flag("--showcase", o.showcase, "the renderer's showcase scene instead of the game");
  app.footer(
      "Exit codes: 0 done; 1 the window, the GL context or an output file failed while running, or "
      "the run\n"
      "ended before the screenshot's frame; 2 bad arguments, content, input script or output path "
      "(checked\n"
      "before the first frame); 3 --until-level not reached.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise a request for
    // help would end as an error.
    message = app.help();
    return ParseResult::Help;
  } catch (const CLI::ParseError& e) {
    message = e.what();
    return ParseResult::Error;
  }
  o.vsync = !noVsync;
  // CLI11's range check lets NaN through (every comparison with it is false).
  if (!std::isfinite(o.frameTime)) {
    message = "--frame-time: not a number of seconds";
    return ParseResult::Error;
  }
  // An empty folder name would quietly mean the player's own data folder.
  if (app.count("--data-dir") > 0 && o.dataDir.empty()) {
    message = "--data-dir: the folder name is empty";
    return ParseResult::Error;
  }
  // The count tells an option given with an empty name from one left out. Without it, an empty
  // --input would look like no script at all, and the run would start without one.
  if (app.count("--input") > 0 && o.inputFile.empty()) {
    message = "--input: the file name is empty";
    return ParseResult::Error;
  }
  // Checked after the empty name above, so a non-empty name here means that a script really was
  // asked for.
  if (o.autoplay && !o.inputFile.empty()) {
    message = "--autoplay and --input both drive the pointer; choose one";
    return ParseResult::Error;
  }
  // A screenshot's frame is said, never guessed: frame 1 is the loading screen's plain colour.
  if (!o.screenshot.empty() && frames->count() == 0) {
    message = "--screenshot needs --frames N (the frame to write)";
    return ParseResult::Error;
  }
  // The limit itself is allowed: with --max-frames 300, frame 300 passes and 301 is refused.
  // Without a limit there is nothing to compare.
  if (!o.screenshot.empty() && o.maxFrames && o.frames > *o.maxFrames) {
    message = "--frames " + std::to_string(o.frames) + " is beyond --max-frames " +
              std::to_string(*o.maxFrames) + ": the screenshot's frame would never run";
    return ParseResult::Error;
  }
  // The message is left as the caller passed it; it is set just for Help and Error.
  return ParseResult::Run;
}

}  // namespace Runner
