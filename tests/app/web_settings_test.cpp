// The page's settings stand in for the command line: each value checked, a bad one named and left
// at its default while the rest apply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WebSettings.h"

namespace morvane {
namespace {

TEST(WebSettings, TheAddressesValuesAreReadAsTheCommandLinesAre) {
  WebSettings s;
  std::vector<std::string> problems;
  // Values may come as text, as in an address, or as JSON numbers: "17" and 2 are both read. A
  // flag with empty text is on, as for a bare "bot", while "0" turns audio off.
  ReadWebSettings(
      "{\"seed\": \"17\", \"bot\": \"\", \"rounds\": 2, \"trace\": \"60\", \"size\": \"540x960\", "
      "\"maxPixelRatio\": \"1\", \"fixedStep\": \"true\", \"speed\": 3, \"audio\": \"0\", \"dataKey\": "
      "\"t-1\", \"maxTextureSize\": 16384, "
      "\"rewardedVideoReady\": \"false\"}",
      s, problems);
  // The message after << is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(s.seed, 17u);
  EXPECT_TRUE(s.bot);
  EXPECT_EQ(s.rounds, 2);
  EXPECT_EQ(s.trace, 60);
  EXPECT_EQ(s.width, 540);
  EXPECT_EQ(s.height, 960);
  EXPECT_EQ(s.maxPixelRatio, 1);
  EXPECT_TRUE(s.fixedStep);
  EXPECT_EQ(s.speed, 3);
  EXPECT_FALSE(s.audio);
  EXPECT_EQ(s.dataKey, "t-1");
  EXPECT_EQ(s.maxTextureSize, 16384);
  // This setting is handed on to the host's own JSON, with the text "false" turned into a real
  // boolean.
  EXPECT_EQ(s.hostJson, "{\"rewardedVideoReady\":false}");
}

TEST(WebSettings, BadValuesAreNamedAndLeftAtTheirDefaults) {
  // The brackets balance, so this is well-formed JSON, refused for its 500 nested levels alone.
  const std::string deep = "{\"host\": " + std::string(500, '[') + std::string(500, ']') + "}";
  // Values fail for different reasons under one message: "540x" is malformed while "10x10" is well
  // formed but too small, and 1e300 is whole but fits no integer type. The name labels the row in
  // a failure, where the 70000-character text would be no help.
  const struct {
    const char* name;
    std::string json;
    const char* problem;
  } cases[] = {
      {"seed not a number", "{\"seed\": \"abc\"}", "setting seed wants a whole number"},
      {"seed negative", "{\"seed\": -1}", "setting seed wants"},
      {"seed not whole", "{\"seed\": 1.5}", "setting seed wants"},
      {"seed too big", "{\"seed\": 1e300}", "setting seed wants"},
      {"rounds of the wrong type", "{\"rounds\": [2]}", "setting rounds wants"},
      {"trace out of range", "{\"trace\": 99999999999}", "setting trace wants"},
      {"size cut short", "{\"size\": \"540x\"}", "setting size wants WIDTHxHEIGHT"},
      {"size too small", "{\"size\": \"10x10\"}", "setting size wants"},
      {"size a number", "{\"size\": 540}", "setting size wants"},
      {"pixel ratio zero", "{\"maxPixelRatio\": 0}", "setting maxPixelRatio wants a number from 0.25 to 4"},
      {"texture size negative", "{\"maxTextureSize\": -4}", "setting maxTextureSize wants"},
      {"speed huge", "{\"speed\": \"1e9\"}", "setting speed wants"},
      {"flag neither", "{\"bot\": \"maybe\"}", "setting bot wants true or false"},
      {"data key with a path", "{\"dataKey\": \"../x\"}", "setting dataKey wants"},
      {"data key empty", "{\"dataKey\": \"\"}", "setting dataKey wants"},
      {"host not an object", "{\"host\": \"ready\"}", "setting host wants an object"},
      {"rewarded video neither", "{\"rewardedVideoReady\": \"soon\"}", "setting rewardedVideoReady wants"},
      {"not an object", "[1]", "not a JSON object"},
      {"not JSON", "{seed: 1", "not a JSON object"},
      {"deeply nested", deep, "not a JSON object"},
      {"huge", "{\"dataKey\": \"" + std::string(70000, 'a') + "\"}", "too many"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebSettings s;
    std::vector<std::string> problems;
    ReadWebSettings(c.json, s, problems);
    // Exactly one: a bad value must not be reported twice, and the next line needs an element to
    // read.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    // Compared with a default-built object and not with numbers written here, so a default can
    // change without touching this test.
    const WebSettings d;
    EXPECT_EQ(s.seed, d.seed);
    EXPECT_EQ(s.bot, d.bot);
    EXPECT_EQ(s.rounds, d.rounds);
    EXPECT_EQ(s.trace, d.trace);
    EXPECT_EQ(s.width, d.width);
    EXPECT_EQ(s.maxPixelRatio, d.maxPixelRatio);
    EXPECT_EQ(s.speed, d.speed);
    EXPECT_EQ(s.dataKey, d.dataKey);
    EXPECT_EQ(s.maxTextureSize, d.maxTextureSize);
    // Empty also in the two rows about host values: a refused one leaves nothing behind for the
    // host.
    EXPECT_EQ(s.hostJson, "");
  }
  // One bad value spoils nothing else.
  WebSettings s;
  std::vector<std::string> problems;
  // Good and bad values are mixed, so reading has to go on after a refusal: seed and size are
  // named, while bot and speed take effect.
  ReadWebSettings("{\"seed\": \"x\", \"bot\": true, \"size\": \"1x1\", \"speed\": 2}", s, problems);
  EXPECT_EQ(problems.size(), 2u);
  EXPECT_TRUE(s.bot);
  EXPECT_EQ(s.speed, 2);
}

}  // namespace
}  // namespace morvane
