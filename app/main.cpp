// The game's entry point: the desktop window, an offscreen screenshot, or the headless runner.

#include <cstdio>
#include <string>

#include "engine/platform/content.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/scene/world.h"

#include "src/runner/game_session.h"
#include "src/runner/run_options.h"

#include "showcase_scene.h"

// Each outcome ends in an exit code: help text goes to stdout as a success, while bad options, a
// missing desktop and setup or content errors go to stderr and return kExitBadInput.
int main(int argc, char** argv) {
  Runner::RunOptions options;
  std::string message;
  switch (Runner::ParseRunOptions(argc, argv, options, message)) {
    case Runner::ParseResult::Help:
      std::fputs(message.c_str(), stdout);
      return Runner::kExitDone;
    case Runner::ParseResult::Error:
      std::fprintf(stderr, "duskrover: %s\n(see duskrover --help)\n", message.c_str());
      return Runner::kExitBadInput;
    case Runner::ParseResult::Run:
      break;
  }
  // A screenshot path alone is enough to rule out the window, so that run also goes through
  // RunHeadless.
  const bool windowed = !options.headless && options.screenshot.empty();
  if (windowed) {
    std::string why;
    // Asked before the session is built, so a machine without a usable desktop gets the reason and
    // no game state is set up.
    if (!engine::DesktopAvailable(&why)) {
      std::fprintf(stderr, "duskrover: %s\n", why.c_str());
      return Runner::kExitBadInput;
    }
  }
  // The try spans both construction and the run, so errors from either reach the handlers.
  try {
    Runner::GameSession session(options, [](engine::World& world) {
      world.AddSceneToBuild("Showcase", BuildShowcaseScene);
    });
    return windowed ? session.RunWindowed() : session.RunHeadless();
  } catch (const Runner::SessionError& e) {
    std::fprintf(stderr, "duskrover: %s\n", e.what());
    return Runner::kExitBadInput;
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "duskrover: %s\n", e.what());
    return Runner::kExitBadInput;
  }
}
