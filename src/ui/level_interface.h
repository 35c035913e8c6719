#pragma once
// Builds a level scene's interface: the heads-up display (hearts, coins, keys panel, level
// name, stage icons, level.stage counter with the difficulty, banners, boss bar, pause
// control), the drag-to-aim hint with its first-run lesson, the start screen and pause
// menu, the settings gear and panel, the failure panel, the loading screen and, with --dev,
// the developer displays and panels. Texts are the string table's, in the interface
// language of the moment. Every control's object is named after the field that holds it
// ("Play", "PauseButton", "settingsButton", "soundsButton", "musicButton", "vibroButton",
// "languageButton", "ClosePanelButton",
// "SkipLevelButton", "ContinueButton"; with --dev "levelInput"/"goLevel",
// "stageInput"/"goStage" and "difficultyInputField"/"set"), so scripted runs can press
// them by name.
//
// Layout: the canvas keeps the full 1080 units of height and gives the width the screen's
// aspect allows (1440 units at 4:3, 2340 at 19.5:9). The displays of play sit in a band
// along the top edge, in three groups anchored to the left corner, the centre and the
// right corner, each narrow enough that the groups never meet at 4:3; the rest of the room
// stays clear. The settings gear, shown on the start screen only, stands below the level
// progress bar with its switches in a column under it. The developer displays keep to the
// bottom corners: error log and frame counter on the left, the panels on the right.

class Player;
namespace engine {
class ContentNode;
class SceneObject;
}  // namespace engine

namespace Game::UI {

// The interface's authored values (content/loading_screen.json).
struct LoadingScreenSettings {
  // The shortest time the run's first loading screen stands, counted from the first frame:
  // long enough to read as a screen rather than a flicker; a slower load keeps it up longer.
  float LoadingScreenDuration = 0.5f;
};

// Throws engine::ContentError naming the file and field of a fault.
LoadingScreenSettings ParseLoadingScreenSettings(const engine::ContentNode& root);
LoadingScreenSettings LoadShippedLoadingScreenSettings();

// The developer displays (error log, frame counter) and the developer panels (jump to a
// level or a stage, set the difficulty) are placed only when this is on; the desktop game
// turns it on with --dev.
bool DeveloperDisplays();
void SetDeveloperDisplays(bool on);

// The interface of the level scene being built; `player` is the scene's ninja.
void BuildLevelInterface(::Player* player, const LoadingScreenSettings& loading);

// The loading screen on its own, kept across scene loads, for the desktop game to draw as
// its first frame before any scene is built; the level scene's loading screen takes over
// from it (Menu::LoadingScreen).
void ShowBootLoadingScreen();

// The run's advert panel, made on first call and kept across scenes.
void EnsureAdLoadingPanel();

// Finds a live object by name anywhere in the loaded scene and the kept objects.
engine::SceneObject* FindObjectNamed(const char* name);
// Presses the button of the live control named `name` (engine::ui::FindLiveControl);
// false when there is none.
bool PressButtonNamed(const char* name);
// Goes straight into play from the start screen of the level scene that is open: the
// run's loading screen counts as shown and Play is pressed. For tools and tests; false
// when there is no Play control on the screen.
bool StartPlayFromMenu();

}  // namespace Game::UI
