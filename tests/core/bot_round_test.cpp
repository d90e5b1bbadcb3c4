// Whole bot rounds through the real flow: the same seed plays the same round, the coins the
// settlement pays are in the saved record, and a sample of seeds covers what a round can hold.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

struct Played {
  std::vector<std::string> reports;
  std::vector<std::string> trace;  // a fingerprint of the world every 30 frames
};

Played Play(uint64_t seed, int rounds, const std::string& dataDir = "") {
  GameOptions o;
  o.seed = seed;
  o.dataDir = dataDir;
  GameSession game(o);
  std::string err;
  EXPECT_TRUE(game.Load(&err)) << err;
  RoundDriver driver(game.scene());
  Played out;
  driver.onRound = [&](const RoundReport& r) { out.reports.push_back(r.ToJson()); };
  for (int64_t f = 0; driver.roundsDone() < rounds && !driver.stuck(); ++f) {
    driver.BeforeFrame();
    game.Frame();
    driver.AfterFrame();
    if (f % 30 == 0 && _2_GameManager::Instance) {
      std::string line;
      for (auto& u : _2_GameManager::Instance->Units)
        if (_2_UnitController* x = u.Get()) {
          Vec3 p = x->node()->position();
          line += Log::Format("%.4f,%.4f,%.4f,%d,%.4f;", p.x, p.y, p.z, x->Hp, x->WeaponSize);
        }
      out.trace.push_back(line);
    }
  }
  EXPECT_FALSE(driver.stuck());
  return out;
}

TEST(BotRound, TheSameSeedPlaysTheSameRound) {
  Played a = Play(11, 1), b = Play(11, 1);
  ASSERT_EQ(a.reports.size(), 1u);
  EXPECT_EQ(a.reports, b.reports);
  EXPECT_EQ(a.trace, b.trace);
  // And the report is a real round: a field of riders and an end.
  auto j = nlohmann::json::parse(a.reports[0], nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["field"], 17);
  EXPECT_TRUE(j["reason"] == "GameOver" || j["reason"] == "TimeOver");
  EXPECT_GT(j["events"]["Attack"].get<int>(), 0);
}

TEST(BotRound, TheSavedRecordHoldsTheCoinsPaid) {
  // A folder of its own: other test runs on this machine use theirs at the same time.
  std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-bot-round-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  Played p = Play(5, 1, dir.string());
  ASSERT_EQ(p.reports.size(), 1u);
  auto report = nlohmann::json::parse(p.reports[0], nullptr, false);
  int64_t coins = report["coins"].get<int64_t>();
  EXPECT_GT(coins, 0);
  std::ifstream in(dir / "prefs.json");
  auto prefs = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  auto record = nlohmann::json::parse(prefs["GameData"].get<std::string>(), nullptr, false);
  ASSERT_TRUE(record.is_object());
  // A new player: the coins come from this round and from the first day's sign-in, which the bot
  // claimed in the menu before the round (the shipped schedule's first day pays 100).
  EXPECT_EQ(record["SignInDays"].get<int>(), 1);
  EXPECT_EQ(record["Money"].get<int64_t>(), coins + 100);
  std::filesystem::remove_all(dir);
}

// Twenty seeds make a fair sample of what a round can hold: every rule of the field fires, props
// are cut, rounds end both ways, and a player who keeps growing turns the sky.
TEST(BotRound, TwentySeedsCoverWhatARoundHolds) {
  std::map<std::string, int64_t> events;
  std::set<std::string> reasons;
  int64_t fragments = 0, level = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Played p = Play(seed, 1);
    ASSERT_EQ(p.reports.size(), 1u) << "seed " << seed;
    auto j = nlohmann::json::parse(p.reports[0], nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    for (auto& [name, count] : j["events"].items()) events[name] += count.get<int64_t>();
    reasons.insert(j["reason"].get<std::string>());
    fragments += j["fragments"].get<int64_t>();
    level = std::max(level, j["level"].get<int64_t>());
  }
  for (const char* e : {"Kill", "AfterKill", "BeAttacked", "Fall", "RideHorse", "FallHorse", "Dead",
                        "WeaponSizeChange", "Touch"})
    EXPECT_GT(events[e], 0) << e;
  EXPECT_GT(fragments, 0);
  EXPECT_EQ(reasons, (std::set<std::string>{"GameOver", "TimeOver"}));
  EXPECT_GE(level, 2);
}

}  // namespace
}  // namespace morvane
