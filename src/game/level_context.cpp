/*
 * Keeps the level flow's bindings on the current world and names those with no live object behind
 * them.
 */
#include "src/game/level_context.h"

#include "engine/scene/world.h"

LevelContext& LevelContext::Of() { return engine::World::Current().Attachment<LevelContext>(); }

std::vector<std::string> LevelContext::Unbound() const {
  std::vector<std::string> out;
  auto check = [&out](bool bound, const char* name) {
    if (!bound) out.emplace_back(name);
  };
  // This list is kept by hand: a Bound member added to the class is reported only once it has its
  // own check here.
  check(levelInfo.IsBound(), "levelInfo");
  check(newSkin.IsBound(), "newSkin");
  check(skinReward.IsBound(), "skinReward");
  check(skinShop.IsBound(), "skinShop");
  check(progressBar.IsBound(), "progressBar");
  check(chestRoom.IsBound(), "chestRoom");
  check(adPanel.IsBound(), "adPanel");
  check(skipPanel.IsBound(), "skipPanel");
  check(audio.IsBound(), "audio");
  check(services.IsBound(), "services");
  check(stores.IsBound(), "stores");
  check(dialogues.IsBound(), "dialogues");
  return out;
}
