/*
 * Breaking signals the listeners before the chest shatters, and a listener is what opens it.
 * Opening takes the content out first, because the record states whether it was a key.
 */
#include "src/economy/wood_chest.h"

#include "engine/scene/scene_object.h"

#include "src/economy/chests_repository.h"
#include "src/stage/stage_context.h"

namespace Game::Chests {

void WoodChest::Break() {
  if (isBroken) return;
  onBreak(this);
  isBroken = true;
  parts.Shatter(*this);
}

ChestItem* WoodChest::Open() {
  // Without this check, a second call would get null from the base and overwrite a recorded
  // WithKey of true with false.
  if (IsOpened) return nullptr;
  ChestItem* result = Chest::Open();
  if (ChestsRepository* repo = ChestsRepository::Instance.Get()) {
    LevelView* level = StageContext::Of().Level();
    if (level)
      repo->AddOrUpdateChestData(
          level->GetNumLevel(), level->CurrStageNumber,
          {gameObject().name(), true, dynamic_cast<KeyChestItem*>(result) != nullptr});
  }
  return result;
}

}  // namespace Game::Chests
