/*
 * Runs the layer checker on the real source tree, on a small fixture tree and on tables written in
 * the tests. The first test guards the program's own includes, and the others pin the checker's
 * messages and their order. FixtureTable reads the fixture's table, with extra lines if a test
 * wants them, and CheckFixture returns the findings for the fixture's tree under that table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/Resources.h"
#include "layers/LayerTable.h"

namespace morvane::layers {
namespace {

namespace fs = std::filesystem;

// The assets folder sits at the root of the source tree.
fs::path SourceRoot() {
  return fs::path(Resources::BuiltInRoot()).parent_path();
}
fs::path FixtureDir() {
  return SourceRoot() / "tests/layers/fixture";
}

// A file that cannot be opened gives an empty string, which ReadTable then reports as a table with
// no module.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The fixture's table with extra lines after it.
Table FixtureTable(const std::string& extra = "") {
  std::vector<std::string> errors;
  // The extra text follows the file's last line, so its line numbers continue from there.
  Table t = ReadTable(ReadAll(FixtureDir() / "layers.txt") + extra, "layers.txt", errors);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
  return t;
}

std::vector<std::string> CheckFixture(const Table& t) {
  return CheckTree((FixtureDir() / "tree").string(), t);
}

TEST(Layers, TheTreeKeepsTheTable) {
  const fs::path table = SourceRoot() / "tools/layers.txt";
  ASSERT_TRUE(fs::exists(table)) << table;
  std::vector<std::string> errors;
  Table t = ReadTable(ReadAll(table), "tools/layers.txt", errors);
  ASSERT_TRUE(errors.empty()) << Joined(errors);
  // Joined into one string so that a failure prints the findings one to a line.
  EXPECT_EQ(Joined(CheckTree(SourceRoot().string(), t)), "");
}

TEST(Layers, TheFixtureTreeBreaksItsTableAtExactlyOneInclude) {
  // Besides that line the fixture holds what must pass: a manager file in ui/ that includes core,
  // a bare neighbour's name, a header from outside the tree and an edge allowed for now.
  EXPECT_EQ(CheckFixture(FixtureTable()),
            std::vector<std::string>{"units/Rider.h:5: units may not include ui (ui/Hud.h)"});
}

TEST(Layers, TemporaryAllowancesPassWhileUsedAndAreReportedOnceNot) {
  // Allowing units to include ui covers the fixture's one forbidden include, so nothing is left to
  // report.
  EXPECT_TRUE(CheckFixture(FixtureTable("temporary units: ui  # for now\n")).empty());
  // framework includes neither module, so both allowances are stale while the units include stays
  // forbidden. ui comes before units because the allowances sit in a map sorted by name, whatever
  // order the line lists.
  EXPECT_EQ(
      CheckFixture(FixtureTable("temporary framework: units ui  # stale\n")),
      (std::vector<std::string>{
          "units/Rider.h:5: units may not include ui (ui/Hud.h)",
          "layers.txt:10: nothing in framework includes ui any more: delete it from the temporary line",
          "layers.txt:10: nothing in framework includes units any more: delete it from the temporary line"}));
}

TEST(Layers, FilesAndIncludesOutsideEveryModuleAreReported) {
  std::string text = ReadAll(FixtureDir() / "layers.txt");
  // Moves the module to a folder the tree lacks, which leaves the files in engine/ui without an
  // owner. The numbers are the lengths of the searched texts, as "engine/ui: engine/core" is 22
  // characters. Should the fixture's wording change, find gives npos and replace throws.
  text.replace(text.find("engine/ui: engine/core"), 22, "engine/gfx: engine/core");
  // The other two lines must drop the old name as well, or ReadTable would refuse them for naming
  // no module.
  text.replace(text.find("ui: units framework engine/core engine/ui"), 41, "ui: units framework engine/core");
  text.replace(text.find("temporary engine/core: engine/ui"), 32, "temporary engine/core: engine/gfx");
  std::vector<std::string> errors;
  Table t = ReadTable(text, "layers.txt", errors);
  ASSERT_TRUE(errors.empty()) << Joined(errors);
  // Table paths come first, then the files in sorted order, then stale allowances. Canvas.h counts
  // as inside the tree because engine/core still makes engine a root.
  EXPECT_EQ(CheckFixture(t),
            (std::vector<std::string>{
                "layers.txt:3: engine/gfx is not in the tree",
                "engine/core/Scene.h:5: includes engine/ui/Canvas.h, which belongs to no module",
                "engine/ui/Canvas.h:1: belongs to no module of layers.txt",
                "ui/Hud.h:4: includes engine/ui/Canvas.h, which belongs to no module",
                "units/Rider.h:5: units may not include ui (ui/Hud.h)",
                "layers.txt:9: nothing in engine/core includes engine/gfx any more: delete it "
                "from the temporary line"}));
}

TEST(Layers, ABadTableIsRefusedLineByLine) {
  struct Case {
    const char* text;
    const char* error;  // the one message expected
  } cases[] = {
      {"", "t: defines no module"},
      {"# only a comment\n\n", "t: defines no module"},
      {"units framework  # why\n", "t:1: has no ':' between the module and what it may include"},
      {"units: framework\nframework:  # why\n", "t:1: says no why: end the line with a # comment"},
      {"units:  #\n", "t:1: says no why: end the line with a # comment"},
      {"units: nothing  # why\n", "t:1: 'nothing' is no module or group"},
      {"units: units  # why\n", "t:1: 'units' lists itself (its own files are always allowed)"},
      {"units:  # a\nunits:  # b\n", "t:2: 'units' is already defined on line 1"},
      {"units = : # why\n", "t:1: has '=' but no paths after it"},
      {"two names: # why\n", "t:1: needs one module name before the ':'"},
      {": # why\n", "t:1: needs one module name before the ':'"},
      {"units = /abs: # why\n", "t:1: '/abs': a path is relative, without a leading or trailing /"},
      {"units = a/: # why\n", "t:1: 'a/': a path is relative, without a leading or trailing /"},
      {"units = a/../b: # why\n", "t:1: 'a/../b': a path has no . or .. parts"},
      {"a = x: # why\nb = x: # why\n", "t:2: 'x' already belongs to a"},
      {"units:  # why\ntemporary ghosts: units  # why\n",
       "t:2: temporary allowance for 'ghosts', which is no module"},
      {"units: f  # why\nf:  # why\ntemporary units: f  # why\n", "t:3: 'units' may include 'f' anyway"},
      {"units:  # why\ntemporary units:  # why\n", "t:2: a temporary line needs the modules it allows"},
      {"units:  # why\ngroup g:  # why\n", "t:2: a group needs members"},
      {"units:  # why\ngroup g = x: units  # why\n", "t:2: a group line takes no paths"},
      {"a:  # why\ngroup g: a  # why\ngroup h: g  # why\n", "t:3: 'g' is no module"},
      {"units:  # why\ntemporary units: units  # why\n",
       "t:2: 'units' lists itself (its own files are always allowed)"},
  };
  // The whole error list is compared, so a follow-up message fails a case too. A table whose sole
  // line is refused must not also say that it defines no module.
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    ReadTable(c.text, "t", errors);
    EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.text;
  }
}

TEST(Layers, AHugeTableReadsWhole) {
  // Five thousand modules, each allowed the one before it, and a group of all of them.
  std::string text = "m0:  # the first\n", group = "group all:";
  // Starts at 1, so m0 is a module but no member of the group: 4,999 members, and 5,001 modules
  // once top is counted.
  for (int i = 1; i < 5000; ++i) {
    text += "m" + std::to_string(i) + ": m" + std::to_string(i - 1) + "  # the next\n";
    group += " m" + std::to_string(i);
  }
  text += group + "  # every one\ntop: all  # sees them all\n";
  std::vector<std::string> errors;
  Table t = ReadTable(text, "t", errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(t.modules.size(), 5001u);
  EXPECT_EQ(t.Find("m4999")->deps, std::set<std::string>{"m4998"});
  EXPECT_EQ(t.Find("top")->deps.size(), 4999u);
  // "m1" must not claim this path: a prefix counts only when a slash follows it.
  EXPECT_EQ(t.ModuleOf("m17/x.h")->name, "m17");
}

}  // namespace
}  // namespace morvane::layers
