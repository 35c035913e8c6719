#pragma once
// The common base of the stage's wooden chests and the chest room's iron chests. A chest
// holds at most one item: either an item already living in the scene, or a template that is
// copied out when the chest opens. Putting an item in replaces the earlier one and re-arms
// the chest.

#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/economy/chest_items.h"
#include "src/stage/stage.h"

namespace Game::Chests {

class Chest : public engine::Component, public IStageChest {
 public:
  bool Opened() const override { return IsOpened; }
  // (chest, item); item is null for an empty chest.
  engine::Signal<Chest*, ChestItem*> OnOpened;
  bool IsOpened = false;

  virtual ChestItem* Open();
  // A live item; null is ignored.
  virtual void Put(ChestItem* item);
  // A template whose copy carries a ChestItem; an unknown template is ignored.
  void Put(const engine::Template& itemTemplate);

  bool HasItem() const { return item.Get() != nullptr || itemTemplate.valid(); }
  // The live item, or null when the chest is empty or holds a template not yet copied.
  ChestItem* Item() const { return item.Get(); }
  const engine::Template& ItemTemplate() const { return itemTemplate; }

 protected:
  // Copies a held template out (at the chest raised by 0.4) or detaches a live item.
  ChestItem* TakeItem();

  engine::Ref<ChestItem> item;
  engine::Template itemTemplate;
};

class IronChest : public Chest {
 public:
  ChestItem* Open() override;
};

}  // namespace Game::Chests
