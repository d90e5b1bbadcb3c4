#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/PrefsStore.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/morvane-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = dir + "/prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> CorruptCopies() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos)
        out.push_back(e.path().string());
    return out;
  }
  std::string dir, path;
};

TEST_F(PrefsFile, ChangesAreOnDiskAtOnceAndReadBackByANewStore) {
  {
    PrefsStore s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_FALSE(fs::exists(path));  // nothing written until something changes
    s.SetString("GameData", "{\"Name\":\"\\u73a9\",\"q\":\"a\\\"b\"}");
    s.SetString("key_sound", "on\nwith\ttabs");
    s.SetString("gone", "x");
    s.DeleteKey("gone");
  }  // no Save(): write-through
  PrefsStore t;
  ASSERT_TRUE(t.Open(path));
  EXPECT_EQ(t.GetString("GameData"), "{\"Name\":\"\\u73a9\",\"q\":\"a\\\"b\"}");
  EXPECT_EQ(t.GetString("key_sound"), "on\nwith\ttabs");
  EXPECT_FALSE(t.HasKey("gone"));
  EXPECT_EQ(t.GetString("gone", "def"), "def");
  t.DeleteAll();
  PrefsStore u;
  u.Open(path);
  EXPECT_TRUE(u.entries().empty());
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(PrefsFile, InMemoryStoreWritesNoFile) {
  PrefsStore s;
  ASSERT_TRUE(s.Open());
  s.SetString("a", "1");
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(s.GetString("a"), "1");
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PrefsFile, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::string cases[] = {
      "{\"GameData\": \"{\\\"Money\\\":12",  // cut off
      "not json at all",
      "[\"an\", \"array\"]",
      "",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    for (auto& c : CorruptCopies()) fs::remove(c);
    Write(text);
    LogCapture log;
    PrefsStore s;
    EXPECT_FALSE(s.Open(path));
    EXPECT_TRUE(s.entries().empty());
    EXPECT_TRUE(log.Contains("not a JSON object"));
    auto copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], s.lastCorruptCopy());
    EXPECT_EQ(Read(copies[0]), text);  // the player's bytes are still there
    EXPECT_FALSE(fs::exists(path));
    s.SetString("k", "v");  // a new player's store writes a fresh file
    PrefsStore t;
    EXPECT_TRUE(t.Open(path));
    EXPECT_EQ(t.GetString("k"), "v");
  }
}

TEST_F(PrefsFile, ASecondCorruptFileDoesNotOverwriteTheFirstCopy) {
  Write("first{");
  PrefsStore a;
  a.Open(path);
  Write("second{");
  PrefsStore b;
  b.Open(path);
  ASSERT_EQ(CorruptCopies().size(), 2u);
  EXPECT_EQ(Read(path + ".corrupt-1"), "first{");
  EXPECT_EQ(Read(path + ".corrupt-2"), "second{");
}

TEST_F(PrefsFile, NonStringValuesWrittenByHandReadAsTheirJsonText) {
  Write("{\"n\": 5, \"b\": true, \"s\": \"x\"}");
  PrefsStore s;
  ASSERT_TRUE(s.Open(path));
  EXPECT_EQ(s.GetString("n"), "5");
  EXPECT_EQ(s.GetString("b"), "true");
  EXPECT_EQ(s.GetString("s"), "x");
}

// The value the writer stores for step i: long enough that a kill often lands mid-write, and
// framed at both ends so that a torn value would show.
std::string Value(long i) {
  std::string n = std::to_string(i);
  return n + ":" + std::string(64 * 1024, static_cast<char>('a' + i % 26)) + ":" + n;
}

bool ParseValue(const std::string& v, long& i) {
  size_t a = v.find(':'), b = v.rfind(':');
  if (a == std::string::npos || a == b) return false;
  std::string head = v.substr(0, a), tail = v.substr(b + 1);
  if (head != tail) return false;
  i = std::strtol(head.c_str(), nullptr, 10);
  return v == Value(i);
}

TEST_F(PrefsFile, AKilledWriterAlwaysLeavesTheOldOrTheNewValue) {
  // Kill times scale with how long one write takes in this build (sanitizers are slow).
  long writeMicros = 0;
  {
    PrefsStore probe;
    probe.Open(dir + "/probe.json");
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 5; ++k) probe.SetString("k", Value(k));
    writeMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() /
        5;
    fs::remove(dir + "/probe.json");
  }
  std::uniform_int_distribution<long> killAfter(writeMicros / 2, writeMicros * 6 + 200);
  std::mt19937 rng(12345);
  long lastSeen = -1;
  int distinct = 0;
  for (int round = 0; round < 150; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Log::SetStderr(false);
      PrefsStore s;
      s.Open(path);
      long i = 0;
      ParseValue(s.GetString("k", ""), i);
      for (;;) s.SetString("k", Value(++i));
    }
    usleep(static_cast<useconds_t>(killAfter(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    PrefsStore check;
    ASSERT_TRUE(check.Open(path)) << "round " << round;
    ASSERT_TRUE(CorruptCopies().empty());
    if (!check.HasKey("k")) {
      ASSERT_EQ(lastSeen, -1) << "a saved value vanished in round " << round;
      continue;
    }
    long i = 0;
    ASSERT_TRUE(ParseValue(check.GetString("k"), i)) << "torn value in round " << round;
    ASSERT_GE(i, lastSeen) << "went back to an older value in round " << round;
    if (i != lastSeen) ++distinct;
    lastSeen = i;
  }
  EXPECT_GT(distinct, 10);  // the writer did make progress between kills
}

}  // namespace
}  // namespace morvane
