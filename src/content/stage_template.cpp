/*
 * Turns stage files into templates that can build rooms. RegisterStageTemplates lists the files
 * and takes them in sorted order: ParseStage reads and checks one into a StageDef, then
 * RegisterStageTemplate stores a builder for it under its name. When run on a root object, the
 * builder adds a Stage and fills its lists while creating geometry, markers, elevators, dressing,
 * chests, breakables and enemies. The builder does not repeat the checks, so a StageDef made by
 * hand must already keep ParseStage's rules.
 */
#include "src/content/stage_template.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/platform/content.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/content/elevator_template.h"
#include "src/content/enemy_template.h"
#include "src/content/stage_dressing.h"
#include "src/economy/wood_chest.h"
#include "src/stage/breakable.h"
#include "src/stage/stage.h"

namespace content {

using engine::ContentNode;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

BlockDef ReadBlock(const ContentNode& n) { return {n.Vector2("at"), n.Vector2("size")}; }

// A point must lie inside the room (with the given margin from the walls).
void CheckInside(const ContentNode& node, std::string_view field, Vec2 p, Vec2 size) {
  // The edges count as inside. In the default 24 x 12 room, x = 12 passes and x = 12.1 fails.
  if (p.x < -size.x / 2 || p.x > size.x / 2 || p.y < 0 || p.y > size.y)
    node.Fail(field, "lies outside the room");
}

// The flag and the layer together choose the collider: a solid piece gets a blocking box, a piece
// that is not solid gets a trigger box, and one that is not solid but on the Map layer gets none.
// The size goes into the mesh and not into the object's scale, so children can be placed in plain
// room units.
SceneObject* Piece(SceneObject& parent, const std::string& name, Vec3 centre, Vec3 size,
                   engine::Color colour, int layer, bool solid) {
  SceneObject* o = engine::CreateObject(name, &parent);
  o->SetLayer(layer);
  o->transform().SetLocalPosition(centre);
  auto* look = o->AddComponent<engine::MeshRenderer>();
  look->mesh = engine::Mesh::Box(size);
  look->SetMaterial(engine::Material::Create(name, colour));
  if (solid || layer != engine::kLayerMap) {
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(!solid);
  }
  return o;
}

// Splinters and shards: one burst that falls with gravity, spread over the broken piece.
engine::ParticleSystem* Debris(SceneObject& parent, Vec3 size, engine::Color a, engine::Color b,
                               int count) {
  SceneObject* o = engine::CreateObject("Debris", &parent);
  auto* ps = o->AddComponent<engine::ParticleSystem>();
  // Does not start with the room; the burst waits until the system is played.
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->main.duration = 0.2f;
  ps->main.startLifetime = engine::MinMax(0.6f, 1.1f);
  ps->main.startSpeed = engine::MinMax(2.0f, 5.0f);
  ps->main.startSize = engine::MinMax(0.08f, 0.22f);
  ps->main.startColor = a;
  ps->main.startColor2 = b;
  ps->main.randomColor = true;
  ps->main.gravityModifier = 1;
  ps->main.drag = 0.5f;
  // With no steady rate, the single burst at time 0 is the only source, so count is the number of
  // pieces thrown.
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {engine::ParticleBurst{.time = 0, .count = count}};
  ps->shape.shape = engine::ParticleShape::Box;
  ps->shape.boxSize = size;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.end = 0.3f;
  return ps;
}

// Builds a pane or door as a trigger on the Breakable layer and hands its collider, renderer and
// debris to the component. T needs a parts member with colliders, renderers and particleSystem.
// The block gives width and height, and depth is the thickness along z.
template <class T>
T* Breakable(SceneObject& parent, const std::string& name, const BlockDef& b, engine::Color colour,
             float depth) {
  const Vec3 size{b.size.x, b.size.y, depth};
  SceneObject* o =
      Piece(parent, name, {b.at.x, b.at.y, 0}, size, colour, engine::kLayerBreakable, false);
  auto* part = o->AddComponent<T>();
  part->parts.colliders.push_back(o->template GetComponent<engine::Collider>());
  part->parts.renderers.push_back(o->template GetComponent<engine::Renderer>());
  // The debris is opaque even where the piece is see-through, as glass is with an alpha of 0.45.
  // Its second colour lies halfway to white: a channel of 0.6 becomes 0.8.
  engine::Color light = colour;
  light.a = 1;
  part->parts.particleSystem =
      Debris(*o, size, light, Lerp(light, engine::Color{1, 1, 1, 1}, 0.5f), 40);
  return part;
}

// A wooden chest that reads at a glance: a darker lid, two iron bands and a brass lock,
// all hidden when it bursts into splinters.
void DressChest(Game::Chests::WoodChest& chest, SceneObject& o) {
  const engine::Color iron = engine::Color::FromHex(0x3a3d44),
                      brass = engine::Color::FromHex(0xd9a934);
  // Positions are relative to the middle of the chest's body. Each part joins
  // chest.parts.renderers; one left out would stay in view when the others are hidden.
  auto part = [&](const char* name, Vec3 at, Vec3 size, engine::Color colour) {
    SceneObject* p = engine::CreateObject(name, &o);
    p->transform().SetLocalPosition(at);
    auto* look = p->AddComponent<engine::MeshRenderer>();
    look->mesh = engine::Mesh::Box(size);
    look->SetMaterial(engine::Material::Create(name, colour));
    chest.parts.renderers.push_back(look);
  };
  // Slightly larger than the 1.2 x 0.9 body, so their faces do not coincide: the lid spans 0.25 to
  // 0.47 in height, just over the body's top at 0.45, and sticks out 0.03 on each side.
  part("Lid", {0, 0.36f, 0}, {1.26f, 0.22f, 0.96f}, engine::Color::FromHex(0x7a4f22));
  for (float x : {-0.38f, 0.38f}) part("Band", {x, 0.02f, 0}, {0.1f, 0.94f, 0.94f}, iron);
  part("Lock", {0, 0.18f, -0.48f}, {0.18f, 0.22f, 0.06f}, brass);
  chest.parts.particleSystem = Debris(o, {1.2f, 0.9f, 0.9f}, engine::Color::FromHex(0x9c6b30),
                                      engine::Color::FromHex(0x5e3d1c), 36);
}

}  // namespace

// Reads one room and throws at the first fault. The size is read and checked before any position,
// because the positions are measured against it. Optional values that are absent keep the defaults
// of StageDef.
StageDef ParseStage(const ContentNode& root) {
  StageDef d;
  d.name = root.String("name");
  // Searching backwards from position 0 can match only at the very start, so each test asks
  // whether the name begins with that prefix.
  if (d.name.rfind("Location ", 0) != 0 && d.name.rfind("Location_p_", 0) != 0)
    root.Fail("name", "a stage template is named \"Location N\" or \"Location_p_N\"");
  d.size = root.Vector2("size", d.size);
  if (d.size.x < 8 || d.size.y < 6) root.Fail("size", "a room needs at least 8 x 6 units");
  d.depth = root.Float("depth", d.depth);
  if (root.Optional("heightRange")) {
    d.heightRange = root.Vector2("heightRange");
    // Together the two tests want low < high with 0 between them, ends included: [-2, 12] passes,
    // while [1, 12] and [-2, -1] fail.
    if (d.heightRange->y <= d.heightRange->x)
      root.Fail("heightRange", "the range runs from low to high");
    if (d.heightRange->x > 0 || d.heightRange->y < 0)
      root.Fail("heightRange", "the range holds the floor (y = 0)");
  }
  for (const ContentNode& b : root.Array("blocks")) d.blocks.push_back(ReadBlock(b));
  d.start = root.Vector2("start", d.start);
  d.end = root.Vector2("end", d.end);
  d.boss = root.Vector2("boss", d.boss);
  CheckInside(root, "start", d.start, d.size);
  CheckInside(root, "end", d.end, d.size);
  CheckInside(root, "boss", d.boss, d.size);
  // The ninja leaves the start elevator facing +x and runs into the end elevator the same way.
  if (d.end.x <= d.start.x)
    root.Fail("end", "the end elevator lies to the right of the start elevator");
  // The defaults are checked too. In a room 20 wide the default end at 9 fails, since 9 + 1.5 goes
  // past the wall at 10, so a room narrower than 21 must give its own start and end.
  if (d.end.x + 1.5f > d.size.x / 2)
    root.Fail("end", "the end elevator's cabin needs 1.5 units to the right wall");
  if (d.start.x - 1.5f < -d.size.x / 2)
    root.Fail("start", "the start elevator's cabin needs 1.5 units to the left wall");
  if (auto rides = root.Optional("elevators")) {
    d.startRide = rides->Float("startRide", d.startRide);
    d.startWalk = rides->Float("startWalk", d.startWalk);
    d.endDelay = rides->Float("endDelay", d.endDelay);
    d.endLiftSpeed = rides->Float("endLiftSpeed", d.endLiftSpeed);
    if (d.startRide < 0 || d.startWalk < 0 || d.endDelay < 0)
      rides->Fail("a ride lasts 0 seconds or more");
    if (d.endLiftSpeed <= 0) rides->Fail("endLiftSpeed", "the lift needs a speed above 0");
  }
  // When absent, the place is worked out from end, 3.2 units to its left: 5.8 for the default end
  // at 9.
  if (root.Optional("narrativeBoss")) {
    d.narrativeBoss = root.Vector2("narrativeBoss");
    CheckInside(root, "narrativeBoss", *d.narrativeBoss, d.size);
  }
  for (const ContentNode& c : root.Array("chests")) {
    std::vector<ContentNode> xy = c.Elements();
    if (xy.size() != 2) c.Fail("expected [x, y]");
    Vec2 p{xy[0].AsFloat(), xy[1].AsFloat()};
    // The same bounds as CheckInside, written out because the fault belongs to the list element
    // itself and not to a named field of a node.
    if (p.x < -d.size.x / 2 || p.x > d.size.x / 2 || p.y < 0 || p.y > d.size.y)
      c.Fail("lies outside the room");
    d.chests.push_back(p);
  }
  if (d.chests.empty()) root.Fail("chests", "every stage needs a wooden chest to hide its key in");
  for (const ContentNode& g : root.Array("glass")) d.glass.push_back(ReadBlock(g));
  for (const ContentNode& g : root.Array("doors")) d.doors.push_back(ReadBlock(g));
  for (const ContentNode& e : root.Array("enemies")) {
    EnemyMarker m{e.String("template"), e.Vector2("at"), {}};
    // The name is not used until the room is built, so checking it here brings a misspelt enemy to
    // light while the file is being read.
    if (!engine::Templates::Has(m.name))
      e.Fail("template", "unknown enemy template \"" + m.name + "\"");
    CheckInside(e, "at", m.at, d.size);
    for (const ContentNode& p : e.Array("points")) {
      std::vector<ContentNode> xy = p.Elements();
      if (xy.size() != 2) p.Fail("expected [x, y]");
      Vec2 at{xy[0].AsFloat(), xy[1].AsFloat()};
      if (at.x < -d.size.x / 2 || at.x > d.size.x / 2 || at.y < 0 || at.y > d.size.y)
        p.Fail("lies outside the room");
      m.points.push_back(at);
    }
    d.enemies.push_back(std::move(m));
  }
  d.wall = root.Colour("wallColour", d.wall);
  d.floor = root.Colour("floorColour", d.floor);
  d.block = root.Colour("blockColour", d.block);
  return d;
}

// The builder captures its own copy of def, because it runs after this call has returned.
// RegisterStageTemplates passes a loop variable that is gone by then.
void RegisterStageTemplate(const StageDef& def) {
  engine::Templates::Register(def.name, [def](SceneObject& root) {
    auto* stage = root.AddComponent<Stage>();
    const float w = def.size.x, h = def.size.y, z = def.depth;
    // widthStage receives the depth along z, not the inner width.
    stage->widthStage = z;
    stage->hegihtStage = def.HeightRange();
    SceneObject& geo = *engine::CreateObject("Geometry", &root);
    // The shell lies outside the inner size. The floor is 1 thick and centred at -0.5, so its top
    // is at y = 0. The extra 2 units of width carry it under both walls: at width 24 it spans -13
    // to 13, and the right wall 12 to 13, which leaves no gap in the corner.
    stage->Floor.push_back(
        Piece(geo, "Floor", {0, -0.5f, 0}, {w + 2, 1, z}, def.floor, engine::kLayerMap, true));
    stage->Walls.push_back(
        Piece(geo, "Ceiling", {0, h + 0.5f, 0}, {w + 2, 1, z}, def.wall, engine::kLayerMap, true));
    stage->Walls.push_back(Piece(geo, "WallLeft", {-w / 2 - 0.5f, h / 2, 0}, {1, h, z}, def.wall,
                                 engine::kLayerMap, true));
    stage->Walls.push_back(Piece(geo, "WallRight", {w / 2 + 0.5f, h / 2, 0}, {1, h, z}, def.wall,
                                 engine::kLayerMap, true));
    // Half its 0.1 thickness is added to z / 2, which puts its near face exactly at the back edge
    // of the floor.
    stage->Background = Piece(geo, "Background", {0, h / 2, z / 2 + 0.05f}, {w, h, 0.1f}, def.wall,
                              engine::kLayerDefault, false);
    int i = 0;
    for (const BlockDef& b : def.blocks)
      stage->Balks.push_back(Piece(geo, "Block" + std::to_string(i++), {b.at.x, b.at.y, 0},
                                   {b.size.x, b.size.y, z}, def.block, engine::kLayerMap, true));

    auto marker = [&](const char* name, Vec2 at) {
      SceneObject* o = engine::CreateObject(name, &root);
      o->transform().SetLocalPosition({at.x, at.y, 0});
      return engine::Ref<SceneObject>(o);
    };
    stage->BossPlace = marker("BossPlace", def.boss);
    stage->NarrativeBossPlace = marker("NarrativeBossPlace", def.NarrativePlace());
    BuildStageElevators(root, *stage, def);
    // Has to follow the geometry, because it hangs the smoke on stage->Background.
    DressStage(root, *stage, def);

    int c = 0;
    for (Vec2 at : def.chests) {
      // The first chest has the plain name and later ones are numbered from 1: "WoodChest",
      // "WoodChest (1)", "WoodChest (2)".
      std::string name = c == 0 ? "WoodChest" : "WoodChest (" + std::to_string(c) + ")";
      ++c;
      // A chest's point is where it stands, not its centre. Half of its 0.9 height is added, so a
      // chest at y = 0 spans 0 to 0.9. It is a trigger and does not block movement.
      SceneObject* o = Piece(root, name, {at.x, at.y + 0.45f, 0}, {1.2f, 0.9f, 0.9f},
                             engine::Color::FromHex(0x9c6b30), engine::kLayerChest, false);
      auto* chest = o->AddComponent<Game::Chests::WoodChest>();
      // The body's own collider and renderer are recorded here; DressChest then appends the lid,
      // bands and lock to the same renderer list.
      chest->parts.colliders.push_back(o->GetComponent<engine::Collider>());
      chest->parts.renderers.push_back(o->GetComponent<engine::Renderer>());
      DressChest(*chest, *o);
    }
    int g = 0;
    for (const BlockDef& b : def.glass)
      Breakable<Game::Glass>(root, "Glass" + std::to_string(g++), b,
                             engine::Color::FromHex(0x9fd3e6, 0.45f), 0.2f);
    int dn = 0;
    for (const BlockDef& b : def.doors)
      Breakable<Game::Door>(root, "Door" + std::to_string(dn++), b,
                            engine::Color::FromHex(0x6b4a2b), 0.4f);
    // Enemies and their points get separate parents, and both are passed to PlaceEnemy. A room
    // without enemies gets neither object.
    if (!def.enemies.empty()) {
      SceneObject& enemies = *engine::CreateObject("Enemies", &root);
      SceneObject& points = *engine::CreateObject("EnemyPoints", &root);
      for (const EnemyMarker& m : def.enemies) PlaceEnemy(m.name, enemies, m.at, m.points, points);
    }
  });
}

// Returns the names in the order of the sorted file paths. "Soldier" stands for the whole enemy
// catalogue, so a later call does not register it again. Files are parsed and registered one by
// one: a fault in the third throws with the first two already registered.
std::vector<std::string> RegisterStageTemplates(const std::filesystem::path& dirIn) {
  // Rooms place enemies of the catalogue: it comes first.
  if (!engine::Templates::Has("Soldier")) RegisterEnemyTemplates();
  std::filesystem::path dir = dirIn.empty() ? engine::Content::File("stages") : dirIn;
  std::vector<std::filesystem::path> files;
  // A missing or unreadable folder is bad content, reported like any other.
  std::error_code ec;
  // Errors go into ec instead of being thrown by the iterator. The loop stops at the first one,
  // and the check below turns it into a ContentError. Subfolders are not searched.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  if (ec)
    throw engine::ContentError(dir.string(), "$",
                               "cannot read the stage templates: " + ec.message());
  // A directory is listed in no set order, so sorting keeps the registration order the same from
  // run to run. Paths compare as text: "10.json" comes before "2.json".
  std::sort(files.begin(), files.end());
  std::vector<std::string> names;
  for (const auto& f : files) {
    StageDef def = ParseStage(engine::ContentDocument::Load(f).Root());
    RegisterStageTemplate(def);
    names.push_back(def.name);
  }
  return names;
}

}  // namespace content
