/*
 * Checks the measured width of drawn text, the path for writable data, and the helpers that save
 * text and images. The file test works in a folder under the system's temporary directory and
 * removes it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "engine/io/Paths.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "framework/utils.h"

namespace morvane {
namespace {

TEST(TextWidth, SumsTheAdvancesOfTheDrawnCharactersAtTheElementsSize) {
  Scene scene;
  auto* text = scene.CreateNode("T")->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText("ab");
  const FontMetrics& m = FontMetrics::Current();
  // The cast applies to the sum, so fractions add up before they are cut: two advances of 10.6
  // would give 21, not 20.
  EXPECT_EQ(Public::GetTextWidth(text), static_cast<int>(m.Advance('a', 20) + m.Advance('b', 20)));
  // Tags are not drawn; a wide character counts as wide.
  text->SetText("<color=#FF0000>a</color>金");
  // 0x91D1 is the code point of the wide character, whose several bytes must count as one.
  EXPECT_EQ(Public::GetTextWidth(text), static_cast<int>(m.Advance('a', 20) + m.Advance(0x91D1, 20)));
  EXPECT_EQ(Public::GetTextWidth(nullptr), 0);
}

TEST(WritablePath, IsTheDataFolderWithTheGivenTailOrCacheData) {
  Scene scene;
  // The folder is set for the whole process, so the test sets it again when done.
  Paths::SetDataDir("/tmp/morvane-paths-test");
  EXPECT_EQ(utils::GetWritablePath(""), "/tmp/morvane-paths-test/CacheData");
  EXPECT_EQ(utils::GetWritablePath("/x"), "/tmp/morvane-paths-test/x");
  Paths::SetDataDir("");
}

TEST(SaveFiles, ReplaceTheFileAndReportFailure) {
  auto dir = std::filesystem::temp_directory_path() / "morvane-save-test";
  std::filesystem::create_directories(dir);
  std::string txt = (dir / "a.txt").string();
  ASSERT_TRUE(utils::SaveTxt(txt, "first, longer text"));
  // Shorter than the first text, so leftovers would show if the file were not emptied.
  ASSERT_TRUE(utils::SaveTxt(txt, "second"));
  std::ifstream in(txt);
  std::string back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, "second");
  // A missing folder is not created; the save fails.
  EXPECT_FALSE(utils::SaveTxt((dir / "missing" / "b.txt").string(), "x"));
  auto tex = Texture::Solid(4, 4, {1, 0, 0, 1});
  std::string jpg = (dir / "c.jpg").string();
  ASSERT_TRUE(utils::SaveTexture(jpg, tex));
  EXPECT_GT(std::filesystem::file_size(jpg), 0u);
  EXPECT_FALSE(utils::SaveTexture(jpg, nullptr));
  EXPECT_FALSE(std::filesystem::exists(jpg));  // an existing file goes first
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace morvane
