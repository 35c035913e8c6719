// Every content loader on any text: each reads it or throws a ContentError naming the file
// and path; nothing else may escape, crash or overflow. The shipped templates, weapons and
// colour schemes are registered first, so the scene reader gets past its references.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/content.h"

#include "src/content/color_schemes.h"
#include "src/content/enemy_template.h"
#include "src/content/level_scene.h"
#include "src/content/presentation_scene.h"
#include "src/content/stage_template.h"
#include "src/enemies/enemy/weapon_templates.h"
#include "src/narrative/dialogue_data.h"
#include "src/player/player_template.h"
#include "src/skins/skin_repository.h"
#include "src/stage/difficulty.h"
#include "src/ui/chest_room_builder.h"
#include "src/ui/level_progress_builder.h"

using engine::ContentNode;

namespace {

// The directory is made on the first call and kept for the life of the process, so every input
// reuses one path while separate processes get different ones. Shared memory is preferred when
// present because the file is rewritten for each input.
std::filesystem::path SchemesFile() {
  static const std::filesystem::path file = [] {
    std::string t = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                    std::string("/dr-fuzz-XXXXXX");
    // mkdtemp replaces the trailing X characters in place, so it needs a string it can write to.
    // Without a directory no input could be tested, hence the abort.
    if (!mkdtemp(t.data())) std::abort();
    return std::filesystem::path(t) / "color_schemes.json";
  }();
  return file;
}

// Each entry gets the same parsed root. The level scene reader is listed twice because it also
// takes a level name, and the two entries pass names of different forms.
const std::function<void(const ContentNode&)> kLoaders[] = {
    [](const ContentNode& n) { ParseDifficultyConfigs(n); },
    [](const ContentNode& n) { Skins::LoadSkinCatalogue(n); },
    [](const ContentNode& n) { PlayerSettings::FromContent(n); },
    [](const ContentNode& n) { Game::UI::ParseChestRoomSettings(n); },
    [](const ContentNode& n) { Game::UI::ParseLevelProgressSettings(n); },
    [](const ContentNode& n) { Narrative::ParseDialogueData(n); },
    [](const ContentNode& n) { content::ParseEnemy(n); },
    [](const ContentNode& n) { content::ParseStage(n); },
    [](const ContentNode& n) { content::ParseExitArrow(n); },
    [](const ContentNode& n) { Game::Enemy::Weapon::ParseWeaponCatalogue(n); },
    [](const ContentNode& n) { content::ParseLevelScene(n, "LVL$Fuzz$1"); },
    [](const ContentNode& n) { content::ParseLevelScene(n, "REP_Fuzz"); },
};

}  // namespace

// libFuzzer calls this once before the first input, so the registrations are shared by all the
// runs that follow.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetQuiet(true);
  Game::Enemy::Weapon::RegisterShippedWeaponTemplates();
  content::RegisterEnemyTemplates();
  content::LoadColorSchemes();
  content::RegisterStageTemplates();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input has no terminating zero, so its length must travel with it.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const engine::ContentDocument doc = engine::ContentDocument::Parse(text, "fuzz.json");
    for (const auto& load : kLoaders) {
      // Each loader has its own try, so one that rejects the input does not keep the others from
      // seeing it. An exception of another type is not caught and ends the run as a finding.
      try {
        load(doc.Root());
      } catch (const engine::ContentError&) {
      }
    }
  } catch (const engine::ContentError&) {
  }
  // The colour schemes are read from a file.
  std::ofstream(SchemesFile(), std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  // The temporary stream above is closed at the end of its statement, so the whole text is in the
  // file before it is read here.
  try {
    content::LoadColorSchemes(SchemesFile());
  } catch (const engine::ContentError&) {
  }
  // Loading the shipped schemes again keeps what this input left behind from affecting the next
  // one.
  content::LoadColorSchemes();  // the scene reader looks schemes up
  return 0;
}
