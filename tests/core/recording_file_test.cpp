// The recording file: what is written reads back the same, and a file that is cut short, of
// another format, garbage, nested too deep, of the wrong types, out of range or missing a field is
// refused with a message that says what is wrong.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/RecordedRun.h"
#include "core/RoundRecording.h"

namespace morvane {
namespace {

using json = nlohmann::json;

// Saves a sample recording to text or to a file, loads it again and compares it field by field,
// then feeds the loader a table of spoilt texts. Sample is the valid recording both halves rest
// on: the round trips compare against it, and Spoilt edits its saved JSON so that a case made that
// way differs from a good file in one place. Those edits pick entries by index and count frames
// from the entry before, so a change to the sample's lists can change what a table row tests. A
// refusal counts only if its message contains the row's words.
InputEvent Ev(InputEvent::Kind k, Vec2 p = {}, int button = 0) {
  InputEvent e;
  e.kind = k;
  e.pos = p;
  e.button = button;
  return e;
}

/// A recording with something of everything.
RoundRecording Sample() {
  RoundRecording r;
  r.build = "abc";
  // The largest unsigned 64-bit value. Passing through a double or a signed number on the way
  // would change it, and the comparison would fail.
  r.seed = 18446744073709551615ull;
  r.screenWidth = 720;
  r.screenHeight = 1280;
  r.maxTextureSize = 8192;
  r.devKeys = true;
  r.keyboard = true;
  r.bot = false;
  // The first value is itself JSON with quotes, backslashes and non-Latin letters, so it has to be
  // escaped once more on writing and come back unchanged.
  r.prefs = {{"GameData", "{\"Money\":12,\"Name\":\"玩家 \\\"x\\\"\"}"}, {"key_lang", "1"}};
  r.frames = 200;
  // Four entries for 200 frames: the list need not name every frame. The lengths include one that
  // has no short decimal form and one of zero.
  r.frameTimes = {{1, 1.0f / 60.0f}, {2, 0.0171234f}, {3, 0.333333343f}, {50, 0.0f}};
  r.screens = {{10, 540, 960}};
  InputEvent key;
  key.kind = InputEvent::Kind::KeyDown;
  key.key = Key::F1;
  InputEvent up = key;
  up.kind = InputEvent::Kind::KeyUp;
  InputEvent text;
  text.kind = InputEvent::Kind::Text;
  // A line break and quotes inside typed text must survive the saving.
  text.text = "名字\n\"q\"";
  InputEvent kb;
  kb.kind = InputEvent::Kind::Keyboard;
  InputEvent pause;
  pause.kind = InputEvent::Kind::Pause;
  pause.on = true;
  // In order of frame, with several events sharing frames 1, 7 and 9, whose order within the frame
  // has to be kept. The file stores the step from the entry before instead of the frame: the last
  // entry, 200 after 150, is written with a step of 50.
  r.input = {{1, Ev(InputEvent::Kind::PointerDown, {270.5f, 210.25f})},
             {1, Ev(InputEvent::Kind::PointerMove, {211.55217f, -0.000123f})},
             {7, Ev(InputEvent::Kind::PointerUp, {3, 4}, 1)},
             {7, key},
             {8, up},
             {9, Ev(InputEvent::Kind::Stick, {-1, 0.5f})},
             {9, text},
             {150, kb},
             {200, pause}};
  // The first two are one moment read both ways, the local one 28800 s (8 hours) ahead of UTC. The
  // third lies before 1970, so seconds may be negative. Frame 0 is allowed here, unlike in the
  // input list.
  r.clock = {{0, false, 1798148507, 390}, {0, true, 1798119707, 393}, {120, false, -86400, 0}};
  // The flag picks the channel, and both occur, with the message or the answer left empty in turn.
  r.host = {{0, true, 119, "", "en"}, {3, false, 106, "", "true"}, {200, true, 116, "{\"a\":[1]}", ""}};
  return r;
}

// Compares two recordings field by field. Sizes are asserted before each loop, because going on
// with lists of different length would index past the shorter one. A failed assert leaves only
// this helper; the calling test carries on.
void ExpectSame(const RoundRecording& a, const RoundRecording& b) {
  EXPECT_EQ(a.build, b.build);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.screenWidth, b.screenWidth);
  EXPECT_EQ(a.screenHeight, b.screenHeight);
  EXPECT_EQ(a.maxTextureSize, b.maxTextureSize);
  EXPECT_EQ(a.devKeys, b.devKeys);
  EXPECT_EQ(a.keyboard, b.keyboard);
  EXPECT_EQ(a.bot, b.bot);
  EXPECT_EQ(a.prefs, b.prefs);
  EXPECT_EQ(a.frames, b.frames);
  ASSERT_EQ(a.frameTimes.size(), b.frameTimes.size());
  for (size_t i = 0; i < a.frameTimes.size(); ++i) {
    EXPECT_EQ(a.frameTimes[i].frame, b.frameTimes[i].frame) << i;
    EXPECT_EQ(a.frameTimes[i].dt, b.frameTimes[i].dt) << i;  // exactly: the replay needs the same bits
  }
  ASSERT_EQ(a.screens.size(), b.screens.size());
  for (size_t i = 0; i < a.screens.size(); ++i) {
    EXPECT_EQ(a.screens[i].frame, b.screens[i].frame);
    EXPECT_EQ(a.screens[i].width, b.screens[i].width);
    EXPECT_EQ(a.screens[i].height, b.screens[i].height);
  }
  ASSERT_EQ(a.input.size(), b.input.size());
  for (size_t i = 0; i < a.input.size(); ++i) {
    EXPECT_EQ(a.input[i].frame, b.input[i].frame) << i;
    EXPECT_TRUE(a.input[i].event == b.input[i].event) << i;
  }
  ASSERT_EQ(a.clock.size(), b.clock.size());
  for (size_t i = 0; i < a.clock.size(); ++i) {
    EXPECT_EQ(a.clock[i].frame, b.clock[i].frame);
    EXPECT_EQ(a.clock[i].utc, b.clock[i].utc);
    EXPECT_EQ(a.clock[i].seconds, b.clock[i].seconds);
    EXPECT_EQ(a.clock[i].millisecond, b.clock[i].millisecond);
  }
  ASSERT_EQ(a.host.size(), b.host.size());
  for (size_t i = 0; i < a.host.size(); ++i) {
    EXPECT_EQ(a.host[i].frame, b.host[i].frame);
    EXPECT_EQ(a.host[i].native, b.host[i].native);
    EXPECT_EQ(a.host[i].code, b.host[i].code);
    EXPECT_EQ(a.host[i].msg, b.host[i].msg);
    EXPECT_EQ(a.host[i].answer, b.host[i].answer);
  }
}

TEST(RecordingFile, WhatIsWrittenReadsBackTheSame) {
  const RoundRecording r = Sample();
  RoundRecording back;
  std::string err;
  ASSERT_TRUE(ParseRecording(SaveRecording(r), back, &err)) << err;
  ExpectSame(r, back);
  // A window's frames each have their own length; they read back one by one.
  RoundRecording w = Sample();
  w.frameTimes.clear();
  // Lengths run from 0.016001 to 0.0162 in steps of a millionth, far coarser than a float's
  // precision there, so no two neighbours are equal and none can be merged.
  for (int f = 1; f <= 200; ++f) w.frameTimes.push_back({f, 0.016f + static_cast<float>(f) * 1e-6f});
  // Reads into the recording filled above, so this also shows that parsing replaces the old
  // content: 200 frame times must come back, not 204.
  ASSERT_TRUE(ParseRecording(SaveRecording(w), back, &err)) << err;
  ExpectSame(w, back);
}

TEST(RecordingFile, IsWrittenWholeThroughATemporaryFile) {
  // An array rather than a pointer to a literal, since mkdtemp writes the chosen name over the
  // X's.
  char dir[] = "/tmp/morvane-recording-file-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/run.rec";
  std::string err;
  ASSERT_TRUE(WriteRecordingFile(path, Sample(), &err)) << err;
  // A non-zero answer means the path is not there: the temporary file must be gone once the
  // writing has succeeded.
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
  RoundRecording back;
  ASSERT_TRUE(ReadRecordingFile(path, back, &err)) << err;
  ExpectSame(Sample(), back);
  // A file that is missing, or a folder in its place, is a message too.
  EXPECT_FALSE(ReadRecordingFile(std::string(dir) + "/none.rec", back, &err));
  EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
  // The folder "no/such" does not exist, and writing does not create it.
  EXPECT_FALSE(WriteRecordingFile(std::string(dir) + "/no/such/folder.rec", Sample(), &err));
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  // A file too big for a recording is not read in whole.
  const std::string big = std::string(dir) + "/big.rec";
  { std::ofstream(big) << "{"; }
  // Stretches the one-byte file to one byte over the limit without writing the data, which makes
  // the size check cheap to reach.
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(RoundRecording::kMaxFileBytes) + 1), 0);
  EXPECT_FALSE(ReadRecordingFile(big, back, &err));
  EXPECT_NE(err.find("too big"), std::string::npos) << err;
  unlink(big.c_str());
  // The command line's replay answers a bad file with its exit code, not a crash.
  std::ofstream(path) << "{\"morvane_recording\":1,";
  // The text breaks off after a valid first field, so the file opens but does not parse.
  EXPECT_EQ(ReplayRecordingFile(path, 0), static_cast<int>(ReplayResult::BadFile));
  // rmdir removes only an empty folder, so the files go first.
  unlink(path.c_str());
  rmdir(dir);
}

// One row of the table: a label that also becomes the test's name, the text to parse and words the
// error must contain.
struct BadRecording {
  const char* what;
  // A function instead of a string, so the sample is saved and spoilt when the test runs and not
  // while the table is being set up.
  std::function<std::string()> text;
  const char* said;
};
// GoogleTest finds this by the argument's type and prints the label; without it the parameter
// would be shown as raw bytes.
void PrintTo(const BadRecording& c, std::ostream* os) {
  *os << c.what;
}

// Takes the saved sample through the JSON library, lets the caller change it and writes it out
// again. The result is well-formed JSON, so a refusal comes from the content and not from the
// syntax.
std::string Spoilt(const std::function<void(json&)>& f) {
  json j = json::parse(SaveRecording(Sample()));
  f(j);
  return j.dump();
}

std::string Without(const char* field) {
  return Spoilt([field](json& j) { j.erase(field); });
}

// Replaces the whole value of a top-level field, or adds the field if it is not there.
std::string Set(const char* field, json v) {
  return Spoilt([field, v](json& j) { j[field] = v; });
}

// Replaces one entry of a list. The index must be inside the sample's list: past its end the JSON
// library would fill the gap with nulls and the row would test something else.
std::string Entry(const char* list, size_t i, json v) {
  return Spoilt([list, i, v](json& j) { j[list][i] = v; });
}

// Puts that many lists inside one another: a depth of 2 gives
// {"morvane_recording":1,"prefs":[[]]}. The brackets balance, so only the depth is at fault. Built
// as plain text, it needs no nested JSON value.
std::string Deep(int depth) {
  std::string s = "{\"morvane_recording\":1,\"prefs\":";
  for (int i = 0; i < depth; ++i) s += "[";
  for (int i = 0; i < depth; ++i) s += "]";
  return s + "}";
}

class RecordingFileRefuses : public ::testing::TestWithParam<BadRecording> {};

// Two things must hold: the parser returns false, and the message contains the expected words. A
// refusal for another reason therefore fails the row.
TEST_P(RecordingFileRefuses, WithAMessage) {
  const BadRecording& c = GetParam();
  RoundRecording out;
  std::string err;
  EXPECT_FALSE(ParseRecording(c.text(), out, &err)) << c.what;
  EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ": " << err;
}

// Rows run from texts that are no recording at all, through another format, missing fields and
// wrong types, to values out of range. The expected words are a fragment of the message, usually
// the field's name or the rule broken, so rewording a message in the parser may mean changing rows
// here.
const BadRecording kBad[] = {
    // not a recording at all
    {"empty", [] { return std::string(); }, "cut short or not JSON"},
    {"cut short",
     [] {
       // Half of a good file begins like a recording but its brackets are never closed.
       const std::string s = SaveRecording(Sample());
       return s.substr(0, s.size() / 2);
     },
     "cut short or not JSON"},
    {"garbage", [] { return std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18); }, "cut short or not JSON"},
    {"a list", [] { return std::string("[1,2,3]"); }, "not a JSON object"},
    {"another kind of file", [] { return std::string("{\"Money\":5}"); }, "no \"morvane_recording\""},
    {"nested too deep", [] { return Deep(200); }, "nest"},
    // another format
    {"a later format", [] { return Set("morvane_recording", 2); }, "format 2"},
    {"a format that is text", [] { return Set("morvane_recording", "1"); }, "morvane_recording"},
    // fields missing
    {"no build", [] { return Without("build"); }, "\"build\" is missing"},
    {"no seed", [] { return Without("seed"); }, "\"seed\" is missing"},
    {"no screen", [] { return Without("screen"); }, "\"screen\" is missing"},
    {"no texture size", [] { return Without("max_texture_size"); }, "\"max_texture_size\" is missing"},
    {"no dev keys", [] { return Without("dev_keys"); }, "\"dev_keys\" is missing"},
    {"no keyboard", [] { return Without("keyboard"); }, "\"keyboard\" is missing"},
    {"no player", [] { return Without("player"); }, "\"player\" is missing"},
    {"no frames", [] { return Without("frames"); }, "\"frames\" is missing"},
    {"no prefs", [] { return Without("prefs"); }, "\"prefs\" is missing"},
    {"no frame times", [] { return Without("frame_times"); }, "\"frame_times\" is missing"},
    {"no screens", [] { return Without("screens"); }, "\"screens\" is missing"},
    {"no input", [] { return Without("input"); }, "\"input\" is missing"},
    {"no clock", [] { return Without("clock"); }, "\"clock\" is missing"},
    {"no host", [] { return Without("host"); }, "\"host\" is missing"},
    // wrong types
    {"a seed that is text", [] { return Set("seed", "five"); }, "\"seed\""},
    {"a negative seed", [] { return Set("seed", -1); }, "\"seed\""},
    {"a build that is a number", [] { return Set("build", 7); }, "\"build\" must be a text"},
    {"frames that are text", [] { return Set("frames", "many"); }, "\"frames\" must be a whole number"},
    {"fractional frames", [] { return Set("frames", 1.5); }, "\"frames\" must be a whole number"},
    {"a screen of one number", [] { return Set("screen", json::array({540})); }, "[width, height]"},
    {"prefs that are a list", [] { return Set("prefs", json::array()); }, "\"prefs\" must be an object"},
    {"a pref that is a number",
     [] {
       return Set("prefs", json{{"GameData", 5}});
     },
     "\"GameData\" must be a text"},
    {"input that is an object", [] { return Set("input", json::object()); }, "\"input\" must be a list"},
    {"an input entry that is a number", [] { return Entry("input", 0, 5); }, "input entry 0 must be a list"},
    {"dev keys that are a number", [] { return Set("dev_keys", 1); }, "\"dev_keys\" must be true or false"},
    {"an unknown player", [] { return Set("player", "robot"); }, "\"player\" must be"},
    // out of range, huge
    {"a screen of no pixels",
     [] {
       return Set("screen", json::array({0, 960}));
     },
     "width is out of range"},
    {"a huge screen",
     [] {
       // 1 << 30 still fits an int, so this asks for a limit on the size itself and not only for
       // an overflow check.
       return Set("screen", json::array({540, 1 << 30}));
     },
     "height is out of range"},
    {"negative frames", [] { return Set("frames", -1); }, "\"frames\" is out of range"},
    {"a huge frame count", [] { return Set("frames", 1000000000000000LL); }, "\"frames\" is out of range"},
    {"the largest frame count", [] { return Set("frames", 18446744073709551615ull); },
     "\"frames\" is out of range"},
    {"an event past the last frame",
     [] {
       // The entry before stands at frame 150, so a step of 51 gives 201, one past the sample's
       // 200 frames. A step of 50 would be accepted.
       return Entry("input", 8, json::array({51, "b", 1}));
     },
     "past the last frame"},
    {"a huge frame step",
     [] {
       // The largest signed 64-bit number: adding even 1 to it would overflow.
       return Entry("input", 0, json::array({9223372036854775807LL, "b", 1}));
     },
     "out of range"},
    {"a step back",
     [] {
       // Entry 0 is at frame 1, so this would lead to frame -2. Steps may be 0 for a second event
       // in the same frame, but not negative.
       return Entry("input", 1, json::array({-3, "m", 1, 2}));
     },
     "out of range"},
    {"an event before the first frame",
     [] {
       // Input counts from frame 1, so a first step of 0 is too early, although the same 0 is fine
       // for entry 1 and for the clock and host lists.
       return Entry("input", 0, json::array({0, "m", 1, 2}));
     },
     "before the first frame"},
    {"an unknown event",
     [] {
       return Entry("input", 0, json::array({1, "z", 1}));
     },
     "unknown kind \"z\""},
    {"an event kind that is a number",
     [] {
       return Entry("input", 0, json::array({1, 4}));
     },
     "kind must be a text"},
    {"a third button",
     [] {
       // The values are step, kind, button, x and y. The sample uses buttons 0 and 1, and 2 is the
       // first one refused.
       return Entry("input", 0, json::array({1, "d", 2, 5, 5}));
     },
     "button is out of range"},
    {"a pointer without its y",
     [] {
       // Without y there are four values, and 5 is read as x.
       return Entry("input", 0, json::array({1, "d", 0, 5}));
     },
     "must have 5 values"},
    {"a pointer far off",
     [] {
       // 1e30 is still a finite float, so the refusal has to come from a limit on the position,
       // not from a check for infinity.
       return Entry("input", 0, json::array({1, "d", 0, 1e30, 5}));
     },
     "x is out of range"},
    {"a key beyond the keys",
     [] {
       return Entry("input", 3, json::array({6, "k", 9999}));
     },
     "key is out of range"},
    {"a text too long",
     [] {
       // 2 << 20 is 2097152 characters, 2 MiB in a single event.
       return Entry("input", 6, json::array({0, "t", std::string(2 << 20, 'a')}));
     },
     "too long"},
    {"frame times not from the first frame",
     [] {
       // Starting at frame 5 would leave frames 1 to 4 without a length. The row after this one
       // reaches the same message with an empty list.
       return Set("frame_times", json::array({json::array({5, 0.01})}));
     },
     "must start at frame 1"},
    {"no frame times at all", [] { return Set("frame_times", json::array()); }, "must start at frame 1"},
    {"a frame of ten seconds",
     [] {
       return Entry("frame_times", 0, json::array({1, 10.0}));
     },
     "out of range"},
    {"a frame time that is text",
     [] {
       return Entry("frame_times", 0, json::array({1, "fast"}));
     },
     "must be a number"},
    {"frame times past the end",
     [] {
       // A run is its first frame followed by one length for each frame from there on. From frame
       // 1, 300 lengths reach frame 300, while the sample ends at 200.
       json run = json::array({1});
       for (int i = 0; i < 300; ++i) run.push_back(0.01);
       return Set("frame_times", json::array({run}));
     },
     "past the last frame"},
    {"a screen entry of no height",
     [] {
       return Entry("screens", 0, json::array({10, 540, 0}));
     },
     "height is out of range"},
    {"an unknown clock",
     [] {
       return Entry("clock", 0, json::array({0, "mars", 0, 0}));
     },
     "\"local\" or \"utc\""},
    {"a millisecond too many",
     [] {
       // Milliseconds go up to 999; 1000 would already be the next second.
       return Entry("clock", 0, json::array({0, "utc", 0, 1000}));
     },
     "milliseconds is out of range"},
    {"a date past the year 9999",
     [] {
       // Counted in seconds from 1970, this is the first second of the year 10000, so the row sits
       // right on the border.
       return Entry("clock", 0, json::array({0, "utc", 253402300800LL, 0}));
     },
     "seconds is out of range"},
    {"an unknown host channel",
     [] {
       return Entry("host", 0, json::array({0, "tv", 1, "", ""}));
     },
     "\"ads\" or \"native\""},
    {"a host call without its answer",
     [] {
       // Step, channel, code and message are there, but the fifth value, the answer, is not. Even
       // an empty answer has to be written.
       return Entry("host", 0, json::array({0, "ads", 1, ""}));
     },
     "host entry 0 must be a list of at least 5"},
    {"a host code beyond 32 bits",
     [] {
       // This is 2 to the power 32. Cut down to 32 bits it would become 0 and pass as an ordinary
       // code, so it has to be checked before it is narrowed.
       return Entry("host", 0, json::array({0, "ads", 4294967296LL, "", ""}));
     },
     "code is out of range"},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordingFileRefuses, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadRecording>& info) {
                           std::string name;
                           // Test names may hold only letters and digits here, so "cut short"
                           // becomes "cutshort". Two labels that differ only in spaces or signs
                           // would give the same name, which GoogleTest does not accept. The cast
                           // is needed because isalnum is undefined for negative char values.
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
}  // namespace morvane
