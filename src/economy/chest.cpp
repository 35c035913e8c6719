/*
 * Fills a chest and releases what it holds. Either Put stores an item or a template and clears the
 * opened flag; Open hands the content over through TakeItem and then raises OnOpened. An iron
 * chest bypasses TakeItem, so it reports only a live item and copies no template.
 */
#include "src/economy/chest.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace Game::Chests {

using engine::Vec3;

ChestItem* Chest::Open() {
  if (IsOpened) return nullptr;
  IsOpened = true;
  ChestItem* result = TakeItem();
  OnOpened(this, result);
  return result;
}

void Chest::Put(ChestItem* newItem) {
  if (!newItem) return;
  item = newItem;
  itemTemplate = {};
  IsOpened = false;
}

void Chest::Put(const engine::Template& newTemplate) {
  if (!newTemplate.valid()) return;
  item = {};
  itemTemplate = newTemplate;
  IsOpened = false;
}

ChestItem* Chest::TakeItem() {
  if (ChestItem* live = item.Get()) {
    live->gameObject().SetParent(nullptr, true);
    return live;
  }
  if (!itemTemplate.valid()) return nullptr;
  engine::SceneObject* copy = itemTemplate.Instantiate();
  if (!copy) return nullptr;
  copy->transform().SetPosition(gameObject().transform().position() + Vec3(0, 0.4f, 0));
  ChestItem* made = copy->GetComponentInChildren<ChestItem>();
  // The copy takes the template's place, so the template cannot be copied out a second time.
  item = made;
  itemTemplate = {};
  return made;
}

ChestItem* IronChest::Open() {
  ChestItem* held = item.Get();
  OnOpened(this, held);
  IsOpened = true;
  return held;
}

}  // namespace Game::Chests
