#pragma once
// The stage's wooden chest: smashed by the ninja's leap, it records its opening and hands
// out what it held (the stage's key, or a heart for a hurt ninja).

#include "src/economy/chest.h"
#include "src/stage/breakable.h"

namespace Game::Chests {

class WoodChest : public Chest, public Game::IBreakable, public Game::IHaveCenter {
 public:
  Game::BreakableParts parts;

  engine::Signal<Game::IBreakable*>& OnBreak() override { return onBreak; }
  bool IsBroken() const override { return isBroken; }
  void IsBroken(bool value) override { isBroken = value; }
  void Break() override;
  engine::Vec3 GetCenter() const override { return parts.Center(); }

  // Records the opening (level, stage, name, whether it held the key), then opens.
  ChestItem* Open() override;

 private:
  engine::Signal<Game::IBreakable*> onBreak;
  bool isBroken = false;
};

}  // namespace Game::Chests
