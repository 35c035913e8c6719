// The game's entry point in a browser page. The page's address stands in for the command
// line: `?ads=succeed` lets the stand-in adverts succeed (otherwise they answer "not
// available"), `?trace=1` prints the headless runner's trace lines on the console.
// Analytics events always go to the console as JSON lines.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/vibration.h"
#include "engine/platform/web/web_app.h"
#include "engine/platform/web/web_page.h"
#include "engine/scene/world.h"

#include "src/audio/game_sounds.h"
#include "src/runner/game_session.h"
#include "src/runner/run_options.h"
#include "src/services/platform_links.h"

#include "showcase_scene.h"

namespace {

// The sounds' share of each frame while they are made: a 60 Hz frame on the start screen
// does a few milliseconds of its own work.
constexpr std::chrono::milliseconds kSoundsPerFrame{5};

class WebVibrator : public engine::Vibrator {
 public:
  void Vibrate(int milliseconds) override { engine::Web::Vibrate(milliseconds); }
};

}  // namespace

int main() {
  // Where the page's packed files are (web/CMakeLists.txt packs them there).
  setenv("DR_CONTENT_DIR", "/content", 1);
  setenv("DR_ART_DIR", "/art", 1);

  Runner::RunOptions options;
  options.dataDir = engine::Web::kDataDir;
  options.contentDir = "/content";
  options.simulateAds = engine::Web::QueryParam("ads") == "succeed" ? "succeed" : "none";
  const bool trace = engine::Web::QueryParam("trace") == "1";

  // The session outlives main: the browser drives its frames after main has given up its
  // stack (engine::RunDesktop).
  Runner::GameSession* session = nullptr;
  try {
    session = new Runner::GameSession(options, [](engine::World& world) {
      world.AddSceneToBuild("Showcase", BuildShowcaseScene);
    });
  } catch (const Runner::SessionError& e) {
    engine::Log::Error(std::string("duskrover: ") + e.what());
    return Runner::kExitBadInput;
  }
  session->trace().SetListener([trace](const std::string& line) {
    if (trace || line.find("\"event\":\"analytics\"") != std::string::npos)
      engine::Web::ConsoleLine(line);
  });
  Services::UrlOpener::SetOpener([](const std::string& url) { engine::Web::OpenUrl(url); });
  Services::Reachability::SetProbe([] { return engine::Web::Online(); });
  engine::VibrationService::SetVibrator(std::make_unique<WebVibrator>());
  // The trace's frame numbers count the page's frames, as the headless runner counts its own.
  auto* frame = new int64_t(0);
  return engine::Web::RunPage(
      session->runtime(),
      {// The loading screen is the page's first picture; the start scene is built in the
       // animation frame after it, behind it.
       .boot =
           [session, drawn = false](engine::RenderModule& renderer) mutable {
             if (!drawn) {
               drawn = true;
               session->DrawLoadingScreen(renderer);
               return false;
             }
             session->LoadStartScene();
             return true;
           },
       .beforeFrame = [session, frame] { session->observer().BeginFrame(*frame); },
       .afterFrame =
           [session, frame] {
             session->observer().AfterFrame();
             ++*frame;
             // The page has no thread to make the sounds on: they are made here, a slice at
             // a time in what is left of the frame, and the scene takes them as they come.
             if (SoundSetMaker* sounds = GameSounds::Slices();
                 sounds && !sounds->complete() && !sounds->StepFor(kSoundsPerFrame))
               engine::Log::Info("sounds: every clip made, by frame ", *frame);
           }});
}
