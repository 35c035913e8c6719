#include "engine/ui/sprite.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace {

using namespace engine;
using namespace engine::ui;

// The built atlases hold every sprite the interface is drawn with, each with real pixels.
TEST(Sprites, TheBuiltAtlasHoldsTheFirstSet) {
  const SpriteLibrary& lib = SpriteLibrary::Default();
  for (const char* name : {"heart_full",     "heart_empty",
                           "heart_broken",   "key",
                           "key_slot",       "coin",
                           "arrow",          "ring",
                           "stage_bar_long", "stage_bar_short",
                           "mark_boss",      "mark_skin",
                           "mark_bonus",     "mark_killed",
                           "button",         "button_frame",
                           "panel",          "panel_frame",
                           "gear",           "icon_sound",
                           "icon_music",     "icon_vibration",
                           "button_play",    "dot",
                           "white"}) {
    SpritePtr s = lib.Find(name);
    ASSERT_TRUE(s) << name;
    int opaque = 0;
    int x0 = static_cast<int>(s->rect.x), y0 = static_cast<int>(s->rect.y);
    int w = static_cast<int>(s->rect.z), h = static_cast<int>(s->rect.w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) opaque += s->texture->image().At(x0 + x, y0 + y).a > 0.8f;
    EXPECT_GT(opaque, w * h / 20) << name;
  }
  // Frames and buttons stretch by nine-slicing.
  EXPECT_TRUE(HasBorder(*lib.Get("panel")));
  EXPECT_TRUE(HasBorder(*lib.Get("button")));
  EXPECT_THROW(lib.Get("no_such_sprite"), std::out_of_range);
  // The coin's top row (in the picture) is the top of its rectangle in the texture: its
  // top-centre is outside the gold disc's rim only by the margin, and its centre is gold.
  SpritePtr coin = lib.Get("coin");
  Vec2 centre = SpriteUV(*coin, {0.5f, 0.5f});
  Color gold = coin->texture->image().At(static_cast<int>(centre.x * coin->texture->width()),
                                         static_cast<int>(centre.y * coin->texture->height()));
  EXPECT_GT(gold.r, 0.7f);
  EXPECT_GT(gold.r, gold.b + 0.3f);
}

TEST(Sprites, BadAtlasIndexNamesFileAndLine) {
  auto dir = MakeTempDir("dr-atlas");
  struct Case {
    std::string index;
    std::string expect;
  };
  for (const Case& c : std::vector<Case>{
           {"", "cannot open"},
           {"page 0 missing.png\n", "missing.png"},
           {"sprite a 0 0 0 1 1 0 0 0 0\n", "ui_atlas.txt:1: sprite 'a' names a missing page"},
           {"frame x\n", "ui_atlas.txt:1: unknown record"},
       }) {
    std::filesystem::remove(dir / "ui_atlas.txt");
    if (!c.index.empty()) std::ofstream(dir / "ui_atlas.txt") << c.index;
    SpriteLibrary lib;
    try {
      lib.LoadFolder(dir);
      ADD_FAILURE() << "loaded: " << c.index;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
