/*
 * Checks how a level and stage are turned into a dialogue entry, first on generated data and then
 * on the shipped resource. Two entries form a slot, for the first and last stage, and level
 * numbers wrap around the slots. Lookups take a stage index from zero, while the entries store
 * stages from one. Parsing must reject wrong types but accept missing arrays.
 */
#include "src/narrative/dialogue_data.h"

#include <gtest/gtest.h>

#include "engine/platform/content.h"

using namespace Narrative;

namespace {

DialogueData Slots(int entries) {
  DialogueData d;
  for (int i = 0; i < entries; ++i)
    d.StagesDialogueData.push_back({i / 2 + 1, i % 2 == 0 ? 1 : 8, {}});
  return d;
}

TEST(DialogueData, LevelNumbersWrapOntoSlots) {
  DialogueData eight = Slots(8);  // four slots, first and last stage each
  // Four slots give ((level - 1) mod 4) + 1, so level 9 returns to slot 1. Level 0 must wrap
  // backwards to slot 4, which a plain C++ remainder of -1 would not give.
  const int expected[][2] = {{1, 1}, {4, 4}, {5, 1}, {8, 4}, {9, 1}, {0, 4}};
  for (auto [level, slot] : expected) EXPECT_EQ(eight.SlotOf(level), slot) << level;
  ASSERT_NE(eight.Find(6, 0), nullptr);
  EXPECT_EQ(eight.Find(6, 0)->Level, 2);
  EXPECT_EQ(eight.Find(6, 7)->Stage, 8);
  EXPECT_EQ(eight.Find(6, 3), nullptr) << "no exchange in the middle of a level";
  EXPECT_EQ(Slots(1).SlotOf(7), 7) << "fewer than two entries: the level number itself";
  EXPECT_EQ(Slots(0).Find(1, 0), nullptr);
}

TEST(DialogueData, ShippedResourceCoversFirstAndLastStageOfEverySlot) {
  DialogueData data =
      ParseDialogueData(engine::Content::Resource(DialogueDataController::FileName).Root());
  ASSERT_GE(data.StagesDialogueData.size(), 2u);
  int slots = static_cast<int>(data.StagesDialogueData.size()) / 2;
  for (int level = 1; level <= slots; ++level) {
    for (int stage : {0, 7}) {
      const StageDialogueData* e = data.Find(level, stage);
      ASSERT_NE(e, nullptr) << level << "/" << stage;
      EXPECT_FALSE(e->Replicas.empty());
      for (const Replica& r : e->Replicas)
        EXPECT_TRUE(r.Author == "Player" || r.Author == "Boss") << r.Author;
    }
  }
  // A word where a number belongs must throw instead of turning into stage 0.
  auto bad = engine::ContentDocument::Parse(R"({"StagesDialogueData":[{"Level":1,"Stage":"one"}]})",
                                            "DialogueData");
  EXPECT_THROW(ParseDialogueData(bad.Root()), engine::ContentError);
  auto sparse = engine::ContentDocument::Parse(R"({"StagesDialogueData":[{"Level":1,"Stage":1}]})",
                                               "DialogueData");
  EXPECT_TRUE(ParseDialogueData(sparse.Root()).StagesDialogueData[0].Replicas.empty())
      << "missing arrays are empty";
}

}  // namespace
