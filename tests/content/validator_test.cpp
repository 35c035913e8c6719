// The content validator passes the shipped content and names the fault in broken copies.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "src/content/content_validator.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// A relative path, so the tests must run from the folder that holds "content".
const fs::path kShipped = fs::path("content");

// A copy of the shipped content in a fresh folder, to break on purpose.
class ContentCopy {
 public:
  // The process id keeps test programs that run at the same time out of each other's folders.
  // Within one process, two living copies must not share a name, since the second would delete the
  // first one's files.
  explicit ContentCopy(const std::string& name)
      : dir_(fs::temp_directory_path() /
             ("dr-validator-" + name + "-" + std::to_string(::getpid()))) {
    // Clears what a killed run with the same id may have left. Removing a missing folder is no
    // error, but copying over existing files would throw.
    fs::remove_all(dir_);
    fs::copy(kShipped, dir_, fs::copy_options::recursive);
  }
  // The error code overload keeps a failed removal from throwing, which in a destructor would end
  // the whole test program.
  ~ContentCopy() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }
  // Reads the file, lets the callback change the parsed tree and writes it back. The ordered type
  // keeps the keys in file order. A missing or malformed file throws out of the parse, so a
  // mistyped name cannot pass unnoticed.
  void Edit(const std::string& file, const std::function<void(ordered_json&)>& change) const {
    ordered_json j;
    {
      // The inner block closes the reader before the same file is opened, and so emptied, for
      // writing.
      std::ifstream in(dir_ / file);
      j = ordered_json::parse(in);
    }
    change(j);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // validator reads it.
    std::ofstream(dir_ / file) << j.dump(2);
  }
  // Puts the text down as it is, without parsing. That allows files that are not JSON, and numbers
  // a parsed tree could not hold; a file that does not exist yet is created.
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file) << text;
  }

 private:
  fs::path dir_;
};

// One problem per line, for failure messages and for searches over the whole report. An empty list
// gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The first level scene's file, as the build list names it.
std::string FirstLevel(const ContentCopy& c) {
  // Entry 0 is the start-up scene, so level 1 is entry 1. The name is read from the copy, and a
  // case that changes the build list must therefore ask for it first.
  std::ifstream in(c.dir() / "build.json");
  return ordered_json::parse(in)["scenes"][1].get<std::string>();
}

}  // namespace

// Checked in place, without a copy. It is also the ground for the cases below: with no problems
// here, what they find comes from their own change.
TEST(ContentValidator, TheShippedContentIsSound) {
  const std::vector<std::string> problems = content::ValidateContent(kShipped);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// Each case damages its own fresh copy and looks for one reported line. Further lines are allowed,
// since one change may break several rules.
TEST(ContentValidator, BrokenContentIsReportedWithFileAndPath) {
  // The name also becomes part of the copy's folder name, so it must not contain a slash.
  struct Case {
    const char* name;
    std::function<void(const ContentCopy&)> breakIt;
    std::vector<std::string> expect;  // fragments of one reported line
  } cases[] = {
      {"missing template",
       [](const ContentCopy& c) {
         c.Edit(FirstLevel(c), [](ordered_json& j) { j["stages"][2] = "Location 99"; });
       },
       {".scene: $.stages[2]: unknown stage template \"Location 99\""}},
      {"bad level name",
       [](const ContentCopy& c) {
         // The scene is copied under the new name first, so that the listed file exists and only
         // its name is at fault.
         const std::string level = FirstLevel(c);
         fs::copy_file(c.dir() / level, c.dir() / "scenes/Warehouse.scene");
         c.Edit("build.json", [](ordered_json& j) { j["scenes"][1] = "scenes/Warehouse.scene"; });
       },
       {"build.json: $.scenes[1]: ", "\"LVL$comment$N\"", "\"Warehouse\""}},
      {"levels out of order",
       [](const ContentCopy& c) {
         // Entry 1 now holds level 2, while the numbering has to begin with level 1.
         c.Edit("build.json", [](ordered_json& j) { std::swap(j["scenes"][1], j["scenes"][2]); });
       },
       {"build.json: $.scenes[1]: level 2 where level 1 comes next"}},
      {"elevator zone outside its room",
       [](const ContentCopy& c) {
         // At x 10.5 the cabin lacks its 1.5 units, so the right wall stands nearer than x 12.
         c.Edit("stages/location_1.json", [](ordered_json& j) { j["end"] = {10.5, 0}; });
       },
       {"location_1.json: $.end: the end elevator's cabin needs 1.5 units to the right wall"}},
      {"elevator point outside its room",
       [](const ContentCopy& c) {
         c.Edit("stages/location_1.json", [](ordered_json& j) { j["start"] = {-30, 0}; });
       },
       {"location_1.json: $.start: lies outside the room"}},
      {"height range lower than the camera's view",
       [](const ContentCopy& c) {
         // From -2 to 8 is 10 units, the 10.00 of the message, which is less than the camera sees.
         c.Edit("stages/location_2.json", [](ordered_json& j) { j["heightRange"] = {-2, 8}; });
       },
       {"location_2.json: $.heightRange: the camera's height range is 10.00 high"}},
      // The framing rule: the camera stops at the floor, so what stands on it is cut off
      // at the screen's bottom edge; a flying enemy high up hides under the interface.
      {"height range that starts at the floor",
       [](const ContentCopy& c) {
         // If 1.94 is 12 % of the view, the view is about 16.2 units high. The range of 16.5 is
         // therefore high enough, and it is the framing rule that fails, not the height rule
         // above.
         c.Edit("stages/location_3.json", [](ordered_json& j) { j["heightRange"] = {0, 16.5}; });
       },
       {"location_3.json: $.enemies[1].at: the enemy stands -0.33 above the screen's bottom edge "
        "at 4:3",
        "needs 1.94 (12 % of the view)"}},
      {"room without a height range",
       [](const ContentCopy& c) {
         // The key may be left out without a parse error. The fault shows in the framing instead,
         // with the ninja's feet exactly on the bottom edge.
         c.Edit("stages/location_1.json", [](ordered_json& j) { j.erase("heightRange"); });
       },
       {"location_1.json: $.start: the ninja at the elevator stands 0.00 above the screen's bottom "
        "edge"}},
      {"flying enemy under the interface's top band",
       [](const ContentCopy& c) {
         c.Edit("stages/location_10.json", [](ordered_json& j) {
           // The reported 14.60 is the enemy's top, 2.60 above the point at height 12, so the rule
           // measures the body and not the path point.
           j["enemies"][2]["points"][1] = {8, 12};
         });
       },
       {"location_10.json: $.enemies[2].points[1]: the enemy reaches up to 14.60 at 4:3",
        "into the interface's top band (from 11.3"}},
      {"ninja's block under the interface's top band",
       [](const ContentCopy& c) {
         c.Edit("stages/location_13.json", [](ordered_json& j) {
           // Here too the top counts: with the block at height 10, the ninja on it reaches 12.30.
           j["blocks"][1]["at"] = {-7, 10};
         });
       },
       {"location_13.json: $.blocks[1]: the ninja on the block reaches up to 12.30"}},
      {"level without its first-stage dialogue",
       [](const ContentCopy& c) {
         c.Edit("resources/DialogueData.json", [](ordered_json& j) {
           auto& list = j["StagesDialogueData"];
           // Erasing moves the next entry into slot i, so i steps back and the loop's increment
           // visits that slot again. At i = 0 the unsigned index wraps round and the increment
           // brings it back to 0.
           for (size_t i = 0; i < list.size(); ++i)
             if (list[i]["Level"] == 1 && list[i]["Stage"] == 1) list.erase(i--);
         });
       },
       {".scene: $.stages[0]: level 1 has no dialogue for its first stage"}},
      {"stage without a wooden chest",
       [](const ContentCopy& c) {
         // The key stays and the list is emptied, so the count of chests is at fault and not the
         // file's form.
         c.Edit("stages/location_3.json",
                [](ordered_json& j) { j["chests"] = ordered_json::array(); });
       },
       {"location_3.json: $.chests: "}},
      {"chest hanging in the air",
       [](const ContentCopy& c) {
         c.Edit("stages/location_1.json", [](ordered_json& j) { j["chests"][1] = {0, 4.6}; });
       },
       {"location_1.json: $.chests[1]: the chest does not stand on the floor or a block"}},
      {"walking enemy in mid-air",
       [](const ContentCopy& c) {
         c.Edit("stages/location_2.json", [](ordered_json& j) {
           j["enemies"][0]["at"] = {-2.6, 6};
         });
       },
       {"location_2.json: $.enemies[0].at: the enemy does not stand"}},
      {"exit arrow smaller than its smallest size",
       [](const ContentCopy& c) {
         // 60 is below the smallest allowed size, 80.
         c.Edit("exit_arrow.json", [](ordered_json& j) { j["StartSize"] = 60; });
       },
       {"exit_arrow.json: $.StartSize: ", "at least 80"}},
      {"loading screen that would hold Play back for a minute",
       [](const ContentCopy& c) {
         c.Edit("loading_screen.json", [](ordered_json& j) { j["LoadingScreenDuration"] = 60; });
       },
       {"loading_screen.json: $.LoadingScreenDuration: seconds from 0 to 5"}},
      {"boss without its icon",
       [](const ContentCopy& c) {
         c.Edit("level_progress.json", [](ordered_json& j) {
           // The same erase and step back as in the dialogue case: only the entries of this boss
           // go, and the others keep their order.
           auto& icons = j["bossIcons"];
           for (size_t i = 0; i < icons.size(); ++i)
             if (icons[i]["boss"] == "BossRobot") icons.erase(i--);
         });
       },
       {"level_progress.json: $.bossIcons: the boss \"BossRobot\""}},
      {"boss icon without its picture",
       [](const ContentCopy& c) { fs::remove(c.dir() / "art/boss_tank.svg"); },
       {"level_progress.json: $.bossIcons[2].sprite: no picture \"boss_tank\""}},
      {"two skins of one name",
       [](const ContentCopy& c) {
         c.Edit("skins.json", [](ordered_json& j) { j["heroes"][1]["name"] = "Shadow"; });
       },
       {"skins.json: $.heroes[1].name: ", "\"Shadow\""}},
      {"skin without its portrait",
       [](const ContentCopy& c) { fs::remove(c.dir() / "art/portrait_Ronin.svg"); },
       {"skins.json: $.heroes[2].icon: no picture \"portrait_Ronin\""}},
      {"unlock order out of order",
       [](const ContentCopy& c) {
         // The first entry has nothing before it to be compared with, so the swap is reported at
         // entry 1.
         c.Edit("skins.json",
                [](ordered_json& j) { std::swap(j["unlockOrder"][0], j["unlockOrder"][1]); });
       },
       {"skins.json: $.unlockOrder[1]: the unlock order runs by level, then stage"}},
      {"unlock stage the skin panel never reaches",
       [](const ContentCopy& c) {
         c.Edit("skins.json", [](ordered_json& j) { j["unlockOrder"][0]["stage"] = 7; });
       },
       {"skins.json: $.unlockOrder[0].stage: stage 7 lies outside 1 .. skinStage2"}},
      {"difficulty that gets easier",
       [](const ContentCopy& c) {
         // AttackSpeed is the charging time in seconds, so a larger value makes an easier fight.
         // With 5.0, entry 1 charges longer than entry 0, though difficulty may not fall along the
         // list.
         c.Edit("difficulty.json",
                [](ordered_json& j) { j["DifficultyConfigs"][1]["AttackSpeed"] = 5.0; });
       },
       {"difficulty.json: $.DifficultyConfigs[1]: easier than the configuration before it"}},
      {"attack that charges too fast to warn",
       [](const ContentCopy& c) {
         // The last entry is chosen because a shorter charge there still makes the list harder to
         // its end, which leaves the order intact and breaks only the limit on warning time.
         c.Edit("difficulty.json",
                [](ordered_json& j) { j["DifficultyConfigs"].back()["AttackSpeed"] = 0.3; });
       },
       {"difficulty.json: $.DifficultyConfigs[9].AttackSpeed: an attack charging 0.30 s warns the "
        "player too late"}},
      {"boss that charges too fast to warn",
       [](const ContentCopy& c) {
         // A level scene sets its boss's charging time itself, apart from the difficulty list, and
         // the same warning limit applies to it.
         c.Edit(FirstLevel(c), [](ordered_json& j) { j["BossAttackSpeed"] = 0.2; });
       },
       {".scene: $.BossAttackSpeed: an attack charging 0.20 s warns the player too late"}},
      {"boss slower than the level before's",
       [](const ContentCopy& c) {
         // 0.65 s is slow enough to warn the player. It fails only against the 0.62 s of the level
         // before, as a boss may not charge longer than its predecessor.
         c.Edit("scenes/LVL$Hotel$8.scene", [](ordered_json& j) { j["BossAttackSpeed"] = 0.65; });
       },
       {"Hotel$8.scene: $.BossAttackSpeed: level 8's boss charges 0.65 s, longer than the 0.62 s "
        "of the level before"}},
      {"room played twice in one level",
       [](const ContentCopy& c) {
         // The later of the two entries is reported, and the message names the index of the
         // earlier one.
         c.Edit(FirstLevel(c), [](ordered_json& j) { j["stages"][3] = j["stages"][1]; });
       },
       {".scene: $.stages[3]: \"Location 15\" is also stage 1 of this level"}},
      {"room the repeat level never draws",
       [](const ContentCopy& c) {
         // The room is replaced in every set, because a single set that still drew it would
         // satisfy the rule.
         c.Edit("scenes/REP_Endless.scene", [](ordered_json& j) {
           for (auto& set : j["levelStages"])
             for (auto& room : set["stages"])
               if (room == "Location 1") room = "Location 19";
         });
       },
       {"REP_Endless.scene: $.levelStages: no stage set draws \"Location 1\""}},
      {"level without its location picture",
       [](const ContentCopy& c) {
         c.Edit(FirstLevel(c), [](ordered_json& j) { j["menuBackground"] = "location_nowhere"; });
       },
       {".scene: $.menuBackground: no picture \"location_nowhere\""}},
      {"level easier than the one before",
       [](const ContentCopy& c) {
         // These four rooms hold 3 enemies in the fights counted, against 14 in level 1. The
         // number of enemies may not drop from one level to the next.
         c.Edit("scenes/LVL$Offices$2.scene", [](ordered_json& j) {
           j["stages"] = {"Location 1", "Location 15", "Location 7", "Location 2"};
         });
       },
       {"Offices$2.scene: $.stages: level 2's fights place 3 enemies, fewer than the 14 of the "
        "level before"}},
      {"enemy met in fewer than three rooms",
       [](const ContentCopy& c) {
         // A new, well-formed enemy that no stage places, hence 0 rooms where three are needed.
         c.Write(
             "enemies/lonely.json",
             R"({"name": "Lonely", "kind": "soldier", "weapon": {"template": "Pistol", "model": "pistol"}})");
       },
       {"lonely.json: $.name: \"Lonely\" stands in 0 rooms"}},
      {"weapon met in fewer than three rooms",
       [](const ContentCopy& c) {
         // The weapon is only added to the table. No enemy holds it, so it too is met in 0 rooms.
         c.Edit("weapons.json", [](ordered_json& j) {
           j["weapons"]["Blaster"] = {{"kind", "piston"}, {"shell", "Bullet"}, {"length", 0.5}};
         });
       },
       {"weapons.json: $.weapons.Blaster: \"Blaster\" is held in 0 rooms"}},
      {"dialogue line without its English",
       [](const ContentCopy& c) {
         // Only the English text of one line goes. The indices in the path lead a writer to that
         // line.
         c.Edit("resources/DialogueData.json", [](ordered_json& j) {
           j["StagesDialogueData"][3]["Replicas"][1].erase("English");
         });
       },
       {"DialogueData.json: $.StagesDialogueData[3].Replicas[1].English: the line has no English "
        "text"}},
      {"unlock order naming a skin the catalogue lacks",
       [](const ContentCopy& c) {
         c.Edit("skins.json", [](ordered_json& j) { j["unlockOrder"][20]["skin"] = "Nobody"; });
       },
       {"skins.json: $.unlockOrder[20].skin: unknown skin \"Nobody\""}},
      {"stage file that is not JSON",
       [](const ContentCopy& c) {
         // The object is never closed, so there is no field to point at and the path is the bare
         // root.
         c.Write("stages/location_4.json", "{\"name\": \"Location 4\",");
       },
       {"location_4.json: $: "}},
      {"text without its English",
       [](const ContentCopy& c) {
         c.Edit("strings.json", [](ordered_json& j) { j["texts"]["failure.title"].erase("en"); });
       },
       {"strings.json: $.texts.failure.title.en: "}},
      {"text whose English drops the number",
       [](const ContentCopy& c) {
         // The text still exists but would show no level number. The places to fill are counted in
         // both languages and must agree: 0 against 1.
         c.Edit("strings.json",
                [](ordered_json& j) { j["texts"]["level.number"]["en"] = "Level"; });
       },
       {"strings.json: $.texts.level.number.en: has 0 places to fill where zh has 1"}},
  };
  for (const Case& c : cases) {
    ContentCopy copy(c.name);
    c.breakIt(copy);
    const std::vector<std::string> problems = content::ValidateContent(copy.dir());
    bool found = false;
    // All fragments must stand in the same line. Spread over two problems they do not count, so a
    // right path with a wrong reason cannot pass.
    for (const std::string& line : problems) {
      bool all = true;
      for (const std::string& fragment : c.expect)
        all = all && line.find(fragment) != std::string::npos;
      found = found || all;
    }
    // An expectation, not an assertion, so one missed case does not hide the results of those
    // after it.
    EXPECT_TRUE(found) << c.name << ": expected \"" << c.expect.front() << "\" among:\n"
                       << Joined(problems);
  }
}

// A camera pulled back far enough shrinks the ninja below a tenth of the screen's height.
TEST(ContentValidator, TheNinjaIsDrawnAtLeastATenthOfTheViewHigh) {
  content::CameraView far = content::CameraView::Game();
  // The game's own view has to pass first, so that the problem found below comes from the distance
  // alone.
  EXPECT_TRUE(content::ValidateContent(kShipped, far).empty());
  far.distance *= 1.25f;
  const std::string all = Joined(content::ValidateContent(kShipped, far));
  EXPECT_NE(all.find("player.json: $: the ninja is drawn 1.69 high"), std::string::npos) << all;
}

// Two faults in two files must both appear in a single run, with exit code 1. The shipped content
// must then give 0.
TEST(ContentValidator, TheToolPrintsEveryProblemAtOnceAndFails) {
  ContentCopy copy("tool");
  copy.Edit(FirstLevel(copy), [](ordered_json& j) { j["stages"][0] = "Location 98"; });
  copy.Edit("stages/location_1.json", [](ordered_json& j) { j["end"] = {10.8, 0}; });
  // Without the variable the tool is sought in the release build below the working directory.
  const char* bin = std::getenv("DR_BINARY_DIR");
  const std::string tool = std::string(bin ? bin : "build/release") + "/tools/validate_content";
  // Runs the tool through the shell, adds its output to the given string and returns its exit
  // code. The quotes keep paths with spaces whole, and 2>&1 brings the error stream into the same
  // pipe.
  auto run = [&](const fs::path& dir, std::string& out) {
    FILE* pipe = popen(("'" + tool + "' '" + dir.string() + "' 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while (pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    // The output is read to its end before the pipe is closed; closing earlier could kill the tool
    // while it writes and change its result.
    const int status = pipe ? pclose(pipe) : -1;
    // pclose gives a wait status, from which the exit code must be extracted. A tool ended by a
    // signal, or a pipe that never opened, gives -1, which matches neither expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  EXPECT_EQ(run(copy.dir(), out), 1) << out;
  EXPECT_NE(out.find("unknown stage template \"Location 98\""), std::string::npos) << out;
  EXPECT_NE(out.find("location_1.json: $.end: the end elevator's cabin"), std::string::npos) << out;
  std::string sound;
  EXPECT_EQ(run(kShipped, sound), 0) << sound;
}

// Every file the game reads is checked, with the game's own reader: an emptied file, a
// scene field the game refuses, numbers beyond what the game can hold.
TEST(ContentValidator, ChecksEveryFileAndFieldTheGameReads) {
  // The file name is handed to the callback, so both speak of the same file. It is empty where the
  // callback looks up the first level's scene for itself.
  struct Case {
    const char* file;
    std::function<void(const ContentCopy&, const std::string& file)> breakIt;
    const char* says;
  } cases[] = {
      {"chest_room.json", [](const ContentCopy& c, const std::string& f) { c.Write(f, ""); },
       "chest_room.json: $"},
      {"color_schemes.json", [](const ContentCopy& c, const std::string& f) { c.Write(f, "{}"); },
       "color_schemes.json: $"},
      {"player.json", [](const ContentCopy& c, const std::string& f) { c.Write(f, ""); },
       "player.json: $"},
      {"services.json", [](const ContentCopy& c, const std::string& f) { c.Write(f, "{}"); },
       "services.json: $: adSdkKey"},
      {"player.json",
       [](const ContentCopy& c, const std::string& f) {
         // 3e9 is more than 2147483647, the largest value of a 32-bit signed integer.
         c.Edit(f, [](ordered_json& j) { j["maxHealth"] = 3e9; });
       },
       "player.json: $"},
      {"difficulty.json",
       [](const ContentCopy& c, const std::string& f) {
         // Written as raw text because 1e400 exceeds the largest double, about 1.8e308. A tree
         // could not carry it, and the parser itself refuses it.
         c.Write(f, R"({"DifficultyConfigs":[{"AttackSpeed":1e400}]})");
       },
       "difficulty.json: $: not valid JSON"},
      {"skins.json",
       [](const ContentCopy& c, const std::string& f) {
         // This is 2^64 - 1, the largest unsigned 64-bit integer. Parsing it from text keeps it an
         // exact integer.
         c.Edit(f, [](ordered_json& j) {
           j["heroes"][0]["price"] = ordered_json::parse("18446744073709551615");
         });
       },
       "skins.json: $.heroes[0].price: integer out of range"},
      {"",
       [](const ContentCopy& c, const std::string&) {
         // 1e39 fits a double but not a float, which ends near 3.4e38, so it passes the parser and
         // fails at the field.
         c.Edit(FirstLevel(c), [](ordered_json& j) { j["fogColor"] = {1e39, 0, 0}; });
       },
       ".fogColor[0]: number out of range"},
      {"",
       [](const ContentCopy& c, const std::string&) {
         c.Edit(FirstLevel(c), [](ordered_json& j) { j["colorScheme"] = "Nowhere"; });
       },
       ".colorScheme: unknown colour scheme"},
  };
  for (const Case& c : cases) {
    // One name serves all cases, because each copy is removed at the end of its turn before the
    // next is made.
    ContentCopy copy("every-file");
    c.breakIt(copy, c.file);
    const std::string problems = Joined(content::ValidateContent(copy.dir()));
    EXPECT_NE(problems.find(c.says), std::string::npos) << c.says << "\n" << problems;
  }
}
