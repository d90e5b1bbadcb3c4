/*
 * Checks the engine's text and file helpers: MD5 digests, JSON escaping and parsing, UTF-16
 * counting, resource lookup and the folders the program writes to. The pure functions run on
 * literal inputs or tables of cases, where SCOPED_TRACE names the row that failed. The resource
 * and path tests work through process-wide state, namely environment variables and the data folder
 * held by Paths. They copy the old variables before changing them and restore them at the end, so
 * they must not run beside other tests in the same process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/io/Json.h"
#include "engine/io/JsonParse.h"
#include "engine/io/Md5.h"
#include "engine/io/Paths.h"
#include "engine/io/Resources.h"
#include "engine/io/Utf16.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

TEST(Md5, KnownDigests) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  // UTF-8 bytes, not characters: "中" is e4 b8 ad.
  EXPECT_EQ(Md5Hex("中"), Md5Hex(std::string("\xe4\xb8\xad")));
  // A conversion that replaced characters it could not encode with a question mark would make
  // these two digests equal.
  EXPECT_NE(Md5Hex("中"), Md5Hex("?"));
}

TEST(JsonEscape, EscapesWhatWouldBreakAStringLiteral) {
  struct Case {
    // plain is what JsonEscape must give and ascii what JsonEscapeAscii must give; they differ
    // only for 0x7f and for text beyond ASCII. For the emoji U+1F600, taking off 0x10000 leaves
    // 0xF600: its upper ten bits, 0x3d, give d83d and its lower ten, 0x200, give de00.
    std::string in, plain, ascii;
  } cases[] = {
      {"plain text 123", "plain text 123", "plain text 123"},
      {"say \"hi\"", "say \\\"hi\\\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\\\slash", "back\\\\slash"},
      {"a\nb\tc\rd\be\ff", "a\\nb\\tc\\rd\\be\\ff", "a\\nb\\tc\\rd\\be\\ff"},
      {std::string("\x01\x1f", 2), "\\u0001\\u001f", "\\u0001\\u001f"},
      {"小白人", "小白人", "\\u5c0f\\u767d\\u4eba"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\\ud83d\\ude00"},  // outside the BMP: a surrogate pair
      {"\x7f", "\x7f", "\\u007f"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(JsonEscape(c.in), c.plain);
    EXPECT_EQ(JsonEscapeAscii(c.in), c.ascii);
    // Both forms read back to the original through a real JSON parser.
    for (const std::string& esc : {c.plain, c.ascii}) {
      // The added quotes make the escaped text a whole JSON document. The last argument turns
      // exceptions off, so a bad escape shows as a discarded value and the loop can report which
      // form failed.
      auto j = nlohmann::json::parse("\"" + esc + "\"", nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << esc;
      EXPECT_EQ(j.get<std::string>(), c.in);
    }
  }
}

TEST(JsonEscape, MalformedUtf8BecomesAReplacementCharacterInTheAsciiForm) {
  // The literal is in two pieces because a hex escape takes every hex digit after it, so a b
  // straight after \xff would become part of the escape.
  EXPECT_EQ(JsonEscapeAscii("a\xff"
                            "b"),
            "a\\ufffdb");
  // e4 announces three bytes but only two are there; each of the two gets its own replacement, not
  // one for the pair.
  EXPECT_EQ(JsonEscapeAscii("\xe4\xb8"), "\\ufffd\\ufffd");  // cut-off sequence
}

TEST(ParseJson, RejectsWhatIsNotJsonOrNestedTooDeep) {
  // The brackets are balanced, so the depth limit is the only reason to refuse this text.
  const std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
  const std::string atLimit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  // The object adds one level around arrays already at the limit, which makes this the smallest
  // nesting that must be refused.
  const std::string overLimit = "{\"a\":" + atLimit + "}";
  // Brackets inside strings (escaped quotes too) are text, not nesting.
  const std::string bracketsInText = "[\"" + std::string(500, '[') + "\\\"{{\"]";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    const char* why;
  } cases[] = {
      {"empty", "", false, "empty"},
      {"truncated", "{\"Money\": 1", false, "not valid JSON"},
      {"garbage", "\x01\xff", false, "not valid JSON"},
      {"deep array", deepArray, false, "nested deeper than 64 levels"},
      {"one past the limit", overLimit, false, "nested deeper than 64 levels"},
      {"at the limit", atLimit, true, ""},
      {"brackets in text", bracketsInText, true, ""},
      {"object", "{\"a\":[1,{\"b\":null}]}", true, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    nlohmann::json j = ParseJson(c.text, &why);
    // A refused text comes back as a discarded value with the reason in why; an accepted one must
    // leave why empty.
    EXPECT_EQ(!j.is_discarded(), c.ok);
    EXPECT_EQ(why, c.why);
    if (c.ok) {
      EXPECT_FALSE(j.dump().empty());
    }
  }
  // Only the outer array counts. Were the escaped quote taken for the end of the string, the two
  // braces after it would bring the depth to 3.
  EXPECT_EQ(JsonNestingDepth(bracketsInText), 1);
}

TEST(Utf16, LengthAndPrefixCountUtf16Units) {
  EXPECT_EQ(Utf16Length("abc"), 3u);
  // Each Chinese character is three bytes in UTF-8 but one UTF-16 unit, so 2 + 3 gives 5.
  EXPECT_EQ(Utf16Length("玩家abc"), 5u);
  EXPECT_EQ(Utf16Length("\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(Utf16Prefix("玩家abc", 3), "玩家a");
  EXPECT_EQ(Utf16Prefix("ab", 12), "ab");
  // A surrogate pair that would be cut in half is left out whole.
  EXPECT_EQ(Utf16Prefix("a\xF0\x9F\x98\x80", 2), "a");
  // One unit for the letter and two for the pair fit exactly.
  EXPECT_EQ(Utf16Prefix("a\xF0\x9F\x98\x80", 3), "a\xF0\x9F\x98\x80");
}

// Gives each test an empty temporary folder as the assets root, so the files written with Put are
// the only resources to be found there.
class ResourceDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/morvane-res-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const char* old = std::getenv("MORVANE_ASSETS_DIR");
    // The text is copied because the pointer from getenv may no longer hold the old value once
    // setenv has run.
    if (old) saved = old;
    hadOld = old != nullptr;
    setenv("MORVANE_ASSETS_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld)
      setenv("MORVANE_ASSETS_DIR", saved.c_str(), 1);
    else
      unsetenv("MORVANE_ASSETS_DIR");
    fs::remove_all(dir);
  }
  // Parent folders come first, since ofstream does not create them. The stream is a temporary that
  // closes at the end of its statement, so the text is on file before a test loads it.
  void Put(const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel, std::ios::binary) << text;
  }
  std::string dir, saved;
  // Tells a variable that was unset from one set to an empty string; saved is empty in both cases.
  bool hadOld = false;
};

TEST_F(ResourceDir, NamesMapToFilesWithTheirExtensionsTriedInOrder) {
  Put("binaryData/table.txt", "txt");
  Put("binaryData/table.json", "json");
  Put("UserName/UserName_CN.json", "[\"a\"]");
  Put("exact", "exact");
  Put("Data/list.csv", "csv");
  std::string out;
  ASSERT_TRUE(Resources::LoadText("binaryData/table", out));
  EXPECT_EQ(out, "txt");  // .txt before .json
  // Names may use backslashes, which are ordinary characters in a Linux file name, so the lookup
  // has to turn them into slashes to find the file.
  ASSERT_TRUE(Resources::LoadText("UserName\\UserName_CN", out));
  EXPECT_EQ(out, "[\"a\"]");
  ASSERT_TRUE(Resources::LoadText("exact", out));
  EXPECT_EQ(out, "exact");
  ASSERT_TRUE(Resources::LoadText("Data\\list", out));
  EXPECT_EQ(out, "csv");
  EXPECT_EQ(Resources::Path("UserName\\UserName_CN"), dir + "/UserName/UserName_CN.json");
  // A failed load must leave the caller's string alone, which a known value makes visible.
  out = "untouched";
  EXPECT_FALSE(Resources::LoadText("binaryData/missing", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(Resources::LoadText("binaryData", out));  // a folder is not a resource
}

TEST(ResourcesShipped, RootFallsBackToTheConfiguredAssetsFolder) {
  const char* old = std::getenv("MORVANE_ASSETS_DIR");
  std::string saved = old ? old : "";
  unsetenv("MORVANE_ASSETS_DIR");
  EXPECT_EQ(Resources::Root(), Resources::BuiltInRoot());
  std::string out;
  EXPECT_TRUE(Resources::LoadText("binaryData/localization", out));
  // Without an old value the variable is already unset, as it was before the test.
  if (old) setenv("MORVANE_ASSETS_DIR", saved.c_str(), 1);
}

TEST(Paths, ThePlayersFolderIsXdgThenHomeAndASessionWithoutOneWritesElsewhere) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("HOME", "/home/tester", 1);
  unsetenv("XDG_DATA_HOME");
  // Drops any folder set earlier in the process, so that the WritableDir checks below start with
  // none.
  Paths::SetDataDir("");
  EXPECT_EQ(Paths::DefaultDataDir(), "/home/tester/.local/share/morvane");
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored
  EXPECT_EQ(Paths::DefaultDataDir(), "/home/tester/.local/share/morvane");
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(Paths::DefaultDataDir(), "/data/xdg/morvane");
  // Nothing set: never the player's folder.
  EXPECT_EQ(Paths::WritableDir().find("/data/xdg"), std::string::npos);
  EXPECT_NE(Paths::WritableDir().find("morvane-scratch"), std::string::npos);
  Paths::SetDataDir("/tmp/cli-dir");
  // A folder set explicitly is used exactly as given, with no program name added.
  EXPECT_EQ(Paths::WritableDir(), "/tmp/cli-dir");
  EXPECT_EQ(Paths::PrefsFile(), "/tmp/cli-dir/prefs.json");
  Paths::SetDataDir("");

  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(Paths, EnsureDirMakesNestedFolders) {
  char tmpl[] = "/tmp/morvane-paths-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string nested = std::string(tmpl) + "/a/b/c";
  EXPECT_TRUE(Paths::EnsureDir(nested));
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(Paths::EnsureDir(nested));  // already there
  std::ofstream(std::string(tmpl) + "/file") << "x";
  // A plain file holding the name is a failure, unlike the folder that already existed above.
  EXPECT_FALSE(Paths::EnsureDir(std::string(tmpl) + "/file"));
  fs::remove_all(tmpl);
}

}  // namespace
}  // namespace morvane
