/*
 * Checks the weapon catalogue from both sides: the shipped one must yield weapons that behave as
 * their definitions say, and faulty ones must be refused with the path of the wrong field. The
 * first test registers the shipped templates, parses the same catalogue again for its
 * expectations, then places, aims and fires each weapon in one shared Fight. It therefore has to
 * clear away the weapon and its shells before the next round.
 */
#include "src/enemies/enemy/weapon_templates.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/beam_effect.h"
#include "src/enemies/enemy/laser_sight.h"
#include "src/enemies/enemy/shell.h"
#include "src/enemies/enemy/shooter.h"
#include "src/enemies/enemy/weapon.h"

#include "tests/enemies/fight_fixture.h"

using namespace engine;
using namespace Game::Enemy::Weapon;

namespace {

// Only ContentError is caught; an exception of another type goes through and fails the calling
// test.
std::string FaultOf(const char* json) {
  try {
    ParseWeaponCatalogue(ContentDocument::Parse(json, "weapons.json").Root());
  } catch (const ContentError& e) {
    return e.jsonPath() + ": " + e.what();
  }
  return "";
}

}  // namespace

TEST(WeaponContent, EveryShippedWeaponShootsItsOwnWayAtTheNinja) {
  fight::Fight f;
  RegisterShippedWeaponTemplates();
  WeaponCatalogue cat =
      ParseWeaponCatalogue(ContentDocument::Load(Content::File("weapons.json")).Root());
  // With an empty catalogue the loop would run no checks and the test would pass.
  ASSERT_FALSE(cat.weapons.empty());
  for (const auto& [name, def] : cat.weapons) {
    SCOPED_TRACE(name);
    SceneObject* hand = CreateObject("Hand");
    hand->transform().SetPosition({-6, 1, 0});
    Weapon* w = PlaceWeapon(name, hand);
    ASSERT_NE(w, nullptr);
    IShooter* pattern = w->gameObject().GetComponent<IShooter>();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->GetWeapon(), w);
    // Comparing two truths checks both directions: a weapon with a shotsCount of 1 must not have a
    // burst pattern, and one with more must have it.
    EXPECT_EQ(dynamic_cast<BurstShooter*>(pattern) != nullptr, def.shotsCount > 1);
    EXPECT_EQ(dynamic_cast<RaycastWeapon*>(w) != nullptr, def.kind == WeaponDef::Kind::Raycast);
    EXPECT_EQ(dynamic_cast<Laser*>(w) != nullptr, def.kind == WeaponDef::Kind::Laser);
    EXPECT_EQ(w->gameObject().GetComponent<Game::Enemy::Laser>() != nullptr,
              def.laserSight.has_value());
    f.tw.Step();
    w->SetDirection({1, 0, 0});
    int before = static_cast<int>(FindObjectsOfType<::Shell>().size());
    pattern->Fire(&f.player().transform());
    int made = static_cast<int>(FindObjectsOfType<::Shell>().size()) - before;
    // Counted with no step since Fire, so a burst has made only its first shell. A ray weapon
    // makes none.
    EXPECT_EQ(made, def.kind == WeaponDef::Kind::Raycast ? 0 : 1);
    Destroy(hand);
    // Shells still in flight are removed separately from the hand, and a second passes before the
    // next weapon is placed.
    for (::Shell* s : FindObjectsOfType<::Shell>()) s->DestroyShell();
    f.tw.StepSeconds(1);
  }
}

TEST(WeaponContent, FaultsNameTheFieldThatIsWrong) {
  struct Case {
    const char* json;
    const char* path;
  } cases[] = {
      {R"({"shells": {"B": {"mask": ["Player", "Walls"]}}, "weapons": {}})", "shells.B.mask"},
      {R"({"shells": {"B": {"mask": ["Map"], "velocity": 0}}, "weapons": {}})",
       "shells.B.velocity"},
      {R"({"shells": {}, "weapons": {"G": {"kind": "piston", "shell": "Nope"}}})",
       "weapons.G.shell"},
      {R"({"shells": {}, "weapons": {"G": {"kind": "cannon"}}})", "weapons.G.kind"},
      {R"({"shells": {}, "weapons": {"G": {"kind": "raycast", "burst": {"shotsCount": 0, "delayBetweenShots": 1}}}})",
       "weapons.G.burst.shotsCount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string fault = FaultOf(c.json);
    // A substring search also accepts a longer path, such as one that goes on to an element of the
    // mask.
    EXPECT_NE(fault.find(c.path), std::string::npos) << fault;
  }
}
