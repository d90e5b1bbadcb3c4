/*
 * Checks how rich text is split, measured, wrapped and shrunk to fit, and which meshes images
 * produce from their settings. The table tests on text and fills push each row through the setters
 * of one shared component, so they also show that a setter makes the derived values recompute.
 * Expected widths and heights follow the approximate metrics in force when none are installed:
 * 0.55 x size per Latin character, 1 x size per CJK character, 1.15 x size per line. Installed
 * FontMetrics are shared by the whole process, so a test that sets them has to remove them before
 * it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/Asset.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui_fixture.h"

namespace morvane {
namespace {

const Rgba kWhite = Rgba::White();

// The parser gets the base colour, size and style as arguments, and text outside the tags falls
// back to them. Closing a tag returns to the enclosing value, not to the base: in the nested size
// row "c" is 8 again, not 20. An opening tag that is never closed holds to the end of the text,
// and a tag that does not parse stays in the run as plain characters.
TEST(RichText, SplitsTagsIntoRunsAndShowsWhatDoesNotParse) {
  const Rgba red{1, 0, 0, 1};
  // The channels of #FFF45B divided by 255, the same conversion that turns the alpha byte 0x80
  // into 128 / 255.
  const Rgba gold{1, 0xF4 / 255.0f, 0x5B / 255.0f, 1};
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"plain", {{"plain", kWhite, 20}}},
      {"a<color=#FF0000>b</color>c", {{"a", kWhite, 20}, {"b", red, 20}, {"c", kWhite, 20}}},
      {"<color=#FF000080>x</color>", {{"x", {1, 0, 0, 128 / 255.0f}, 20}}},
      {"<color=red>r</color>", {{"r", red, 20}}},
      {"92s\n\r<color=#FFF45B><size=32>+8s</size></color>", {{"92s\n\r", kWhite, 20}, {"+8s", gold, 32}}},
      {"<size=8>a<size=40>b</size>c</size>", {{"a", kWhite, 8}, {"b", kWhite, 40}, {"c", kWhite, 8}}},
      {"<b>bold</b> <i>it</i>",
       {{"bold", kWhite, 20, FontStyle::Bold}, {" ", kWhite, 20}, {"it", kWhite, 20, FontStyle::Italic}}},
      // Not tags: unknown colour, closing with nothing open, a lone '<', an unknown tag.
      {"<color=nope>x", {{"<color=nope>x", kWhite, 20}}},
      {"a</color>b", {{"a</color>b", kWhite, 20}}},
      {"1 < 2 > 0", {{"1 < 2 > 0", kWhite, 20}}},
      {"<u>x</u>", {{"<u>x</u>", kWhite, 20}}},
      {"<color=#FF0000>open", {{"open", red, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text::ParseRichText(c.text, kWhite, 20, FontStyle::Normal), c.runs);
  }
}

// Ignores character, size and style, so a width depends on the character count alone and cannot be
// mistaken for the approximation.
class FixedMetrics : public FontMetrics {
 public:
  float Advance(uint32_t, float, FontStyle, const std::string&) const override { return 10; }
  float LineHeight(float size, const std::string&) const override { return size; }
};

TEST(TextMetrics, PreferredWidthMeasuresTheWidestLineWithoutTags) {
  Scene scene;
  Node* n = scene.CreateNode("Text");
  auto* t = n->AddComponent<Text>();
  t->SetFontSize(20);
  struct Case {
    const char* text;
    bool rich;
    float width;
  };
  // At size 20 a Latin character is 11 wide and a CJK one 20. With tags on, "c" at size 40 adds 22
  // to the 22 of "ab"; with tags off, all 19 characters of the same string count, giving 209. With
  // a line break only the longer line counts.
  const Case cases[] = {
      {"abc", true, 3 * 11},
      {"签到", true, 2 * 20},
      {"ab<size=40>c</size>", true, 2 * 11 + 22},
      {"ab<size=40>c</size>", false, 19 * 11},
      {"abcd\nab", true, 4 * 11},
      {"", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->SetText(c.text);
    t->SetRichText(c.rich);
    EXPECT_NEAR(t->preferredWidth(), c.width, 1e-3f);
  }
  t->SetText("abcd\nab");
  // Two lines of 1.15 x 20 = 23 each, 46 in all.
  EXPECT_NEAR(t->preferredHeight(), 2 * 1.15f * 20, 1e-3f);
  // Installed metrics replace the approximation, and removing them restores it.
  FontMetrics::Set(std::make_shared<FixedMetrics>());
  // The widest line has four characters of 10 each, against 4 x 11 = 44 from the approximation.
  EXPECT_EQ(t->preferredWidth(), 40);
  // The metrics are global: left installed, they would change the widths in the tests that run
  // after this one.
  FontMetrics::Set(nullptr);
  EXPECT_NEAR(t->preferredWidth(), 44, 1e-3f);
  // Measurements are kept between calls: every setting they depend on is heard.
  t->SetFontSize(40);
  // The text is still "abcd\nab", so the widest line is 4 x 0.55 x 40 = 88.
  EXPECT_NEAR(t->preferredWidth(), 88, 1e-3f);
  t->SetLineSpacing(2);
  // Line spacing multiplies the line height: two lines of 2 x 46 = 184.
  EXPECT_NEAR(t->preferredHeight(), 2 * 2 * 1.15f * 40, 1e-3f);
  t->SetText("ab");
  EXPECT_NEAR(t->preferredWidth(), 44, 1e-3f);
}

// Joins the runs of each line, so wrapping can be compared as plain strings whatever the styles.
std::vector<std::string> LineTexts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& l : lines) {
    std::string t;
    for (const TextRun& r : l.runs) t += r.text;
    out.push_back(t);
  }
  return out;
}

TEST(TextMetrics, WrapsAtSpacesAndWideCharactersWithinTheWidth) {
  Scene scene;
  Node* n = scene.CreateNode("Text");
  auto* rt = n->AddComponent<RectTransform>();
  auto* t = n->AddComponent<Text>();
  t->SetFontSize(20);  // 11 per Latin character, 20 per CJK character
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // At width 70 "hello" takes 55 but "hello world" would take 121, so each word gets its own line
  // and the space at the break is dropped. A word too long for a line is cut between characters:
  // four take 44 of 50, a fifth would need 55. Two CJK characters take 40, a third would need 60.
  const Case cases[] = {
      {"hello world foo", 70, {"hello", "world", "foo"}}, {"hello world foo", 200, {"hello world foo"}},
      {"abcdefghij", 50, {"abcd", "efgh", "ij"}},         {"签到奖励", 50, {"签到", "奖励"}},
      {"one\ntwo three", 60, {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->SetText(c.text);
    rt->SetSizeDelta({c.width, 100});
    EXPECT_EQ(LineTexts(t->Lines()), c.lines);
  }
  // Runs keep their style across the break, and Overflow never wraps.
  t->SetText("ab<color=red>cd ef</color>");
  // "abcd" takes 44 and fits in 50, "abcd ef" would take 77. The break falls inside the coloured
  // part, so the first line has two runs and the second starts with the rest of the red one.
  rt->SetSizeDelta({50, 100});
  std::vector<TextLine> lines = t->Lines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].runs.size(), 2u);
  EXPECT_EQ(lines[0].runs[1].text, "cd");
  // The second run starts where "ab" ends, at 2 x 11.
  EXPECT_NEAR(lines[0].runX[1], 22, 1e-4f);
  EXPECT_EQ(lines[1].runs[0].text, "ef");
  EXPECT_EQ(lines[1].runs[0].color, (Rgba{1, 0, 0, 1}));
  t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  EXPECT_EQ(t->Lines().size(), 1u);
}

TEST(TextMetrics, BestFitTakesTheLargestSizeUpToTheFontSizeThatFitsTheRectangle) {
  Scene scene;
  Node* n = scene.CreateNode("Text");
  auto* rt = n->AddComponent<RectTransform>();
  auto* t = n->AddComponent<Text>();
  t->SetResizeTextForBestFit(true);
  // Latin characters advance 0.55 x size, lines are 1.15 x size apart.
  struct Case {
    const char* text;
    Vec2 box;
    int fontSize, min;
    HorizontalWrapMode wrap;
    int size;
  };
  // Nine characters at 15 take 74.25 of 76, at 16 they would take 79.2. For "abc" the height
  // limits: 17 x 1.15 = 19.55 fits in 20, 18 gives 20.7. "aaaa bbbb" wraps into two lines, 59.8
  // tall at 26 and 62.1 at 27. When no size fits, the minimum is used, itself held to at most the
  // font size and at least 1.
  const Case cases[] = {
      {"102.36M", {76, 30}, 18, 10, HorizontalWrapMode::Wrap, 18},    // fits at the font size
      {"14000.00M", {76, 30}, 18, 10, HorizontalWrapMode::Wrap, 15},  // narrower, not wrapped
      {"14000.00M", {76, 30}, 18, 10, HorizontalWrapMode::Overflow, 15},
      {"abc", {200, 20}, 40, 10, HorizontalWrapMode::Wrap, 17},       // the height decides
      {"aaaa bbbb", {60, 60}, 30, 10, HorizontalWrapMode::Wrap, 26},  // two lines fit better
      {"123456789012345678901234567890", {76, 30}, 18, 10, HorizontalWrapMode::Wrap, 10},  // too long
      {"", {76, 30}, 18, 10, HorizontalWrapMode::Wrap, 18},
      {"ab", {76, 30}, 12, 20, HorizontalWrapMode::Wrap, 12},  // minimum above the font size
      {"ab", {76, 30}, 0, -4, HorizontalWrapMode::Wrap, 1},    // nonsense sizes
      {"ab", {0, 0}, 18, 10, HorizontalWrapMode::Wrap, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->SetText(c.text);
    rt->SetSizeDelta(c.box);
    t->SetFontSize(c.fontSize);
    t->SetResizeTextMinSize(c.min);
    t->SetHorizontalOverflow(c.wrap);
    EXPECT_EQ(t->shownFontSize(), c.size);
    for (const TextLine& l : t->Lines())
      for (const TextRun& r : l.runs) EXPECT_EQ(r.size, static_cast<float>(c.size));
  }
  // Sizes set by tags shrink with the text; without best fit the font size stands, fitting or not.
  t->SetResizeTextMinSize(4);
  t->SetFontSize(20);
  t->SetText("a<size=40>b</size>");
  // The height is one line of size 20 text, 20 x 1.15 = 23. The line is as tall as its largest
  // run, so the tagged 40 must halve to 20, and the base size halves with it from 20 to 10.
  rt->SetSizeDelta({100, 23});
  ASSERT_EQ(t->shownFontSize(), 10);
  std::vector<TextRun> runs = t->Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].size, 10);
  EXPECT_EQ(runs[1].size, 20);
  t->SetResizeTextForBestFit(false);
  EXPECT_EQ(t->shownFontSize(), 20);
}

TEST(ImageFill, AmountIsClampedFromCodeAndFromSceneData) {
  Scene scene;
  Node* n = scene.CreateNode("Bar");
  auto* img = n->AddComponent<Image>();
  // Only the first element names std::pair; the list's type is deduced from it, and the bare
  // braces after it convert to that type.
  for (auto [in, want] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}}) {
    img->SetFillAmount(in);
    EXPECT_EQ(img->fillAmount(), want);
  }
  SceneLoader loader(scene);
  loader.AddSceneJson(R"({"nodes": [{"name": "Loaded", "components": [
      {"type": "Image", "imageType": "Filled", "fillAmount": 3, "sprite": "White", "color": [0.5, 0.5, 0.5, 1]}]}]})",
                      "s.json");
  // Finish has to succeed before the node is looked up; on failure the first loader error is
  // printed with the assertion.
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  auto* loaded = scene.FindPath("Loaded")->GetComponent<Image>();
  EXPECT_EQ(loaded->fillAmount(), 1);
  EXPECT_EQ(loaded->type(), ImageType::Filled);
  // The loader has to resolve the sprite name to the same object the library hands out, not to an
  // equal copy.
  EXPECT_EQ(loaded->sprite(), AssetLibrary::Get().Find<Sprite>("White"));
}

class MeshTest : public UiFixture {
 protected:
  Image* MakeImage(Vec2 size) {
    Node* n = Box("Image", nullptr, {0, 0}, size);
    return n->AddComponent<Image>();
  }
  // Refilled by each PopulateMesh call, which must replace the old contents: the fill table ends
  // with an amount of 0 and expects an area of 0 right after full meshes.
  UiMesh mesh;
};

TEST_F(MeshTest, FilledImagesCoverTheirShareOfTheRectangle) {
  Image* img = MakeImage({100, 40});
  img->SetType(ImageType::Filled);
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;
  };
  // The rectangle is 100 x 40 = 4000, so each area is 4000 x amount whatever the method, origin or
  // direction.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, true, 0.25f, 1000}, {FillMethod::Horizontal, 1, true, 0.25f, 1000},
      {FillMethod::Vertical, 0, true, 0.5f, 2000},    {FillMethod::Radial360, 0, true, 0.5f, 2000},
      {FillMethod::Radial360, 2, false, 0.25f, 1000}, {FillMethod::Radial360, 0, true, 1, 4000},
      {FillMethod::Radial180, 0, true, 0.5f, 2000},   {FillMethod::Radial90, 0, true, 1, 4000},
      {FillMethod::Radial360, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method) * 100 + c.origin);
    img->SetFillMethod(c.method);
    img->SetFillOrigin(c.origin);
    img->SetFillClockwise(c.clockwise);
    img->SetFillAmount(c.amount);
    img->PopulateMesh(mesh);
    EXPECT_NEAR(mesh.Area(), c.area, 0.5f);
  }
  // A horizontal fill from the right keeps the right end.
  img->SetFillMethod(FillMethod::Horizontal);
  img->SetFillOrigin(1);
  img->SetFillAmount(0.25f);
  img->PopulateMesh(mesh);
  // Positions are relative to the centre, so x runs from -50 to 50 and the last quarter begins at
  // 25.
  for (const UiVertex& v : mesh.vertices) EXPECT_GE(v.position.x, 25 - 1e-3f);
  // A clockwise radial fill from the bottom sweeps through the left half first.
  img->SetFillMethod(FillMethod::Radial360);
  img->SetFillOrigin(0);
  img->SetFillClockwise(true);
  img->SetFillAmount(0.5f);
  img->PopulateMesh(mesh);
  for (const UiVertex& v : mesh.vertices) EXPECT_LE(v.position.x, 1e-3f);
}

TEST_F(MeshTest, SlicedImagesKeepTheirCornersAndRawImagesUseTheirUvWindow) {
  Image* img = MakeImage({200, 100});
  img->SetSprite(AssetLibrary::Get().Find<Sprite>("RoundRect"));
  img->SetType(ImageType::Sliced);
  img->PopulateMesh(mesh);
  // Nine pieces with four vertices each; neighbouring pieces share none.
  EXPECT_EQ(mesh.vertices.size(), 9u * 4);
  // The pieces tile the rectangle without gaps or overlaps, so their areas add up to the whole.
  EXPECT_NEAR(mesh.Area(), 200 * 100, 1e-2f);
  // The lower-left corner piece is exactly the sprite's 12-pixel border, whatever the size.
  EXPECT_EQ(mesh.vertices[2].position, (Vec2{-100 + 12, -50 + 12}));
  // The border is measured in texture pixels for the uv as well: 12 of 32.
  EXPECT_NEAR(mesh.vertices[2].uv.x, 12 / 32.0f, 1e-6f);
  img->SetFillCenter(false);
  img->PopulateMesh(mesh);
  // Without the centre piece only the frame is left: 20000 - 176 x 76 = 6624.
  EXPECT_NEAR(mesh.Area(), 200 * 100 - (200 - 24) * (100 - 24), 1e-2f);

  Node* n = Box("Preview", nullptr, {0, 0}, {50, 50});
  auto* raw = n->AddComponent<RawImage>();
  // The window is x, y, width and height, so the opposite corner lies at 0.3 + 0.1 and 0.5 + 0.4.
  raw->SetUvRect({0.3f, 0.5f, 0.1f, 0.4f});
  raw->SetColor({1, 1, 1, 0.5f});
  raw->PopulateMesh(mesh);
  ASSERT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.vertices[0].uv, (Vec2{0.3f, 0.5f}));
  EXPECT_NEAR(mesh.vertices[2].uv.x, 0.4f, 1e-6f);
  EXPECT_NEAR(mesh.vertices[2].uv.y, 0.9f, 1e-6f);
  EXPECT_EQ(mesh.vertices[0].color.a, 0.5f);
}

}  // namespace
}  // namespace morvane
