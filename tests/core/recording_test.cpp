// Recorded runs: a bot round and a person's round replay to the same lines and world trace, the
// same seed gives the same trace, the data folder keeps the last round, and a recording from
// elsewhere or one that does not hold what the game asks for is refused with a message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "core/BuildVersion.h"
#include "core/GameSession.h"
#include "core/RecordedRun.h"
#include "core/RoundDriver.h"
#include "core/RoundRecording.h"
#include "core/WorldTrace.h"
#include "core/_2_GameManager.h"

namespace morvane {
namespace {

struct Played {
  std::vector<std::string> lines;  // round lines and trace lines, in the order they came
  RoundRecording rec;
};

bool IsTrace(const std::string& line) {
  return line.rfind("trace ", 0) == 0;
}

int Rounds(const std::vector<std::string>& lines) {
  int n = 0;
  for (auto& l : lines) n += IsTrace(l) ? 0 : 1;
  return n;
}

/// Plays `rounds` whole rounds with the bot, recording. A person's run (bot false) is played by
/// the same driver but recorded as a person's, so that its rounds are told by the game's states.
Played Record(uint64_t seed, int rounds, bool bot, const std::string& dataDir = "", int trace = 30) {
  GameOptions o;
  o.seed = seed;
  o.dataDir = dataDir;
  o.draw = false;
  GameSession game(o);
  Played out;
  CaptureOptions c;
  c.seed = seed;
  c.traceEvery = trace;
  c.dataDir = dataDir;
  c.bot = bot;
  c.reportRounds = !bot;
  c.print = [&out](const std::string& l) { out.lines.push_back(l); };
  RunCapture capture(game, c);
  std::string err;
  EXPECT_TRUE(game.Load(&err)) << err;
  RoundDriver driver(game.scene());
  if (bot) driver.onRound = [&out](const RoundReport& r) { out.lines.push_back(r.ToJson()); };
  while (driver.roundsDone() < rounds && !driver.stuck()) {
    driver.BeforeFrame();
    game.Frame();
    driver.AfterFrame();
    capture.AfterFrame();
  }
  EXPECT_FALSE(driver.stuck());
  out.rec = capture.recording();
  return out;
}

/// Replays through the file format, as a recording handed over would be.
std::vector<std::string> Replayed(const RoundRecording& rec, ReplayResult want = ReplayResult::Same,
                                  int trace = 30) {
  RoundRecording back;
  std::string err;
  EXPECT_TRUE(ParseRecording(SaveRecording(rec), back, &err)) << err;
  std::vector<std::string> lines;
  EXPECT_EQ(Replay(
                back, trace, [&lines](const std::string& l) { lines.push_back(l); }, &err),
            want)
      << err;
  return lines;
}

class RecordedBotRound : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RecordedBotRound, ReplaysToTheSameLineAndTrace) {
  const Played run = Record(GetParam(), 1, true);
  ASSERT_EQ(Rounds(run.lines), 1);
  EXPECT_GT(run.lines.size(), 10u);  // the trace came too
  EXPECT_FALSE(run.rec.input.empty());
  EXPECT_EQ(Replayed(run.rec), run.lines);
}

// A short round, one in between, and one that ends by the clock.
INSTANTIATE_TEST_SUITE_P(Seeds, RecordedBotRound, ::testing::Values(4u, 11u, 1u));

TEST(RecordedRun, APersonsRoundsReplayToTheSameLinesAndTrace) {
  const Played run = Record(4, 2, false);
  ASSERT_EQ(Rounds(run.lines), 2);
  EXPECT_FALSE(run.rec.bot);
  EXPECT_EQ(Replayed(run.rec), run.lines);
}

TEST(RecordedRun, TheSameSeedGivesTheSameWorldTraceAndAnotherSeedAnother) {
  const Played a = Record(12, 1, true), b = Record(12, 1, true), c = Record(4, 1, true);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_NE(a.lines, c.lines);
  // The trace follows the world: it is not the same line over and over.
  std::set<std::string> distinct(a.lines.begin(), a.lines.end());
  EXPECT_GT(distinct.size(), a.lines.size() / 2);
}

TEST(RecordedRun, TheDataFolderKeepsTheLastRoundAsRecorded) {
  char tmpl[] = "/tmp/morvane-recording-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const Played run = Record(4, 1, true, dir);
  RoundRecording kept;
  std::string err;
  ASSERT_TRUE(ReadRecordingFile(RunCapture::LastRoundFile(dir), kept, &err)) << err;
  // Written when the settlement gave way to the menu: it holds the whole round.
  EXPECT_GT(kept.frames, 0);
  EXPECT_LE(kept.frames, run.rec.frames);
  EXPECT_EQ(Rounds(Replayed(kept)), 1);
  std::filesystem::remove_all(dir);
}

TEST(RecordedRun, ARecordingOfAnotherBuildIsRefusedAndSaysSo) {
  Played run = Record(4, 1, true, "", 0);
  run.rec.build = "0123456789ab";
  std::string err;
  EXPECT_EQ(Replay(
                run.rec, 0, [](const std::string&) {}, &err),
            ReplayResult::OtherBuild);
  EXPECT_NE(err.find("0123456789ab"), std::string::npos) << err;
  EXPECT_NE(err.find(BuildVersion()), std::string::npos) << err;
}

TEST(RecordedRun, AReplayThatPartsFromTheRecordingSaysWhere) {
  const Played run = Record(4, 1, true, "", 0);
  ASSERT_GE(run.rec.host.size(), 2u);
  ASSERT_FALSE(run.rec.clock.empty());
  struct Case {
    const char* what;
    std::function<void(RoundRecording&)> spoil;
    const char* said;
  };
  const Case cases[] = {
      {"a host call less", [](RoundRecording& r) { r.host.pop_back(); }, "after the last recorded call"},
      {"a host call more", [](RoundRecording& r) { r.host.push_back(r.host.back()); }, "times of the"},
      {"another host call", [](RoundRecording& r) { r.host[1].code += 1000; }, "where the recording has"},
      {"a clock reading less", [](RoundRecording& r) { r.clock.pop_back(); },
       "after the last recorded reading"},
  };
  for (const Case& c : cases) {
    RoundRecording rec = run.rec;
    c.spoil(rec);
    std::string err;
    EXPECT_EQ(Replay(
                  rec, 0, [](const std::string&) {}, &err),
              ReplayResult::Diverged)
        << c.what;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ": " << err;
  }
}

}  // namespace
}  // namespace morvane
