/*
 * Exercises PrefsStore over FilePrefsBackend on real files. A store opens a path, takes a lock,
 * reads the JSON object there, and then writes the file at each change. The tests damage the file,
 * fail the writes, open a second store or kill the writing process, and check that earlier data
 * survives on disk or in a copy kept aside. Because an open store locks the folder, a test that
 * reopens a path must first let the earlier store go out of scope or its process end.
 */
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
#include "engine/io/FilePrefsBackend.h"
#include "engine/io/PrefsStore.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and a path inside it. The prefs file itself is not created, so a
// test that calls no Write starts as a new player.
class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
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
  // Finds copies by the ".corrupt-" in their names, so a ".repaired-" copy is not counted.
  // Directory order is unspecified: compare positions only when there is a single copy.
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

// Nested(2) gives {"GameData": [[]]}: the outside is a proper object, and only the depth of the
// value is at issue.
std::string Nested(int levels) {
  return "{\"GameData\": " + std::string(static_cast<size_t>(levels), '[') +
         std::string(static_cast<size_t>(levels), ']') + "}";
}

// Each case runs through the whole recovery: Open returns false with no entries, the bytes are
// copied aside, the next change writes a fresh file, and a later store opens that file without
// making another copy.
TEST_F(PrefsFile, AnUnusableFileIsKeptAsideByteForByteBeforeAnythingWritesOverIt) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // The huge case holds kMaxBytes x's plus 9 bytes of JSON around them, so it passes the limit by
  // 9 bytes while still being valid JSON.
  const Case cases[] = {
      {"cut off", "{\"GameData\": \"{\\\"Money\\\":12", "not valid JSON"},
      {"not JSON", "not json at all", "not valid JSON"},
      {"an array", "[\"an\", \"array\"]", "a JSON array"},
      {"a number", "12.5", "a JSON number"},
      {"empty", "", "empty"},
      {"nested 100,000 levels", Nested(100000), "nested deeper than"},
      {"bytes that are no UTF-8", "{\"k\": \"\xff\xfe\"}", "not valid JSON"},
      {"huge", "{\"k\": \"" + std::string(PrefsStore::kMaxBytes, 'x') + "\"}", "more than the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from an empty folder keeps the copy's number at 1 in each case.
    fs::remove_all(dir);
    fs::create_directory(dir);
    Write(c.text);
    {
      LogCapture log;
      PrefsStore s;
      EXPECT_FALSE(s.Open(path));
      EXPECT_TRUE(s.entries().empty());
      EXPECT_TRUE(log.Contains(c.message));
      auto copies = CorruptCopies();
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(copies[0], s.lastCorruptCopy());
      EXPECT_EQ(copies[0], path + ".corrupt-1");
      EXPECT_TRUE(log.Contains("kept as " + copies[0]));
      s.SetString("k", "v");  // a new player's store writes a fresh file
      EXPECT_TRUE(s.saved());
      // Comparing inside EXPECT_TRUE keeps a failure from printing the texts, some of which are
      // very large.
      EXPECT_TRUE(Read(copies[0]) == c.text);  // the player's bytes are still there
    }
    PrefsStore t;
    EXPECT_TRUE(t.Open(path));
    EXPECT_EQ(t.GetString("k"), "v");
    EXPECT_TRUE(CorruptCopies().size() == 1u);
  }
}

TEST_F(PrefsFile, AMissingFileIsANewPlayerWithNothingKeptAside) {
  LogCapture log;
  PrefsStore s;
  EXPECT_TRUE(s.Open(path));
  EXPECT_TRUE(s.entries().empty());
  EXPECT_TRUE(s.keptCopies().empty());
  EXPECT_TRUE(log.lines().empty());
}

// The second copy takes the next free number. The inner block ends the first store, and with it
// the lock, before the second one opens.
TEST_F(PrefsFile, ASecondCorruptFileDoesNotOverwriteTheFirstCopy) {
  Write("first{");
  {
    PrefsStore a;
    a.Open(path);
  }
  Write("second{");
  PrefsStore b;
  b.Open(path);
  ASSERT_EQ(CorruptCopies().size(), 2u);
  EXPECT_EQ(Read(path + ".corrupt-1"), "first{");
  EXPECT_EQ(Read(path + ".corrupt-2"), "second{");
}

// Open returns false here although the entries are usable: each value that is not a string becomes
// its compact JSON text, so {"x": [1]} reads as {"x":[1]}. Saving would turn those values into
// strings, which is why the original is kept first, under ".repaired-" and not ".corrupt-".
TEST_F(PrefsFile, NonStringValuesReadAsTheirJsonTextAndTheFileIsKeptAside) {
  const std::string text = "{\"n\": 5, \"b\": true, \"o\": {\"x\": [1]}, \"s\": \"x\"}";
  Write(text);
  LogCapture log;
  PrefsStore s;
  EXPECT_FALSE(s.Open(path));
  EXPECT_EQ(s.GetString("n"), "5");
  EXPECT_EQ(s.GetString("b"), "true");
  EXPECT_EQ(s.GetString("o"), "{\"x\":[1]}");
  EXPECT_EQ(s.GetString("s"), "x");
  EXPECT_TRUE(log.Contains("not strings: b (a JSON boolean), n (a JSON number), o (a JSON object)"));
  ASSERT_EQ(s.keptCopies().size(), 1u);
  EXPECT_EQ(s.keptCopies()[0], path + ".repaired-1");
  s.SetString("s", "y");
  EXPECT_EQ(Read(path + ".repaired-1"), text);
}

// The file storage with faults on demand: a full disk, a copy that cannot be made.
class FaultyFile : public FilePrefsBackend {
 public:
  explicit FaultyFile(const std::string& path) : FilePrefsBackend(path) {}
  // Counts the attempt before the fault is applied, so writes also includes those that fail; a
  // count of 0 means the store never tried.
  bool Write(const std::string& text, std::string* why) override {
    ++writes;
    if (diskFull) {
      *why = "cannot write " + Describe() + ": No space left on device";
      return false;
    }
    return FilePrefsBackend::Write(text, why);
  }
  // Fails before the base class is called, so no copy appears on disk.
  bool KeepAside(const std::string& tag, std::string* name, std::string* why) override {
    if (copyFails) {
      *why = "No space left on device";
      return false;
    }
    return FilePrefsBackend::KeepAside(tag, name, why);
  }
  bool diskFull = false, copyFails = false;
  int writes = 0;
};

TEST_F(PrefsFile, AFailedWriteKeepsEverythingInMemoryAndTheNextSaveWritesItAll) {
  PrefsStore s;
  auto owned = std::make_unique<FaultyFile>(path);
  // The store takes ownership in Open, so the raw pointer is fetched before the move. It is used
  // to switch faults on and off while the store still holds the backend.
  FaultyFile* file = owned.get();
  ASSERT_TRUE(s.Open(std::move(owned)));
  s.SetString("before", "1");
  file->diskFull = true;
  LogCapture log;
  int errors = 0;
  // The sink adds 1 for each error line. It holds a reference to the local counter and is removed
  // once the failures have been counted.
  const int sink =
      Log::AddSink([&errors](LogLevel level, const std::string&) { errors += level == LogLevel::Error; });
  // Three changes and the Save below make four failed writes in a row, yet a single error is
  // logged. Each change still takes effect in memory.
  s.SetString("coins", "100");
  s.SetString("coins", "250");
  s.DeleteKey("before");
  EXPECT_FALSE(s.saved());
  EXPECT_NE(s.lastError().find("No space left on device"), std::string::npos);
  EXPECT_EQ(s.GetString("coins"), "250");  // the game plays on with what it has
  EXPECT_FALSE(s.Save());
  Log::RemoveSink(sink);
  EXPECT_EQ(errors, 1) << "one error for a run of failures, not one per change";
  EXPECT_TRUE(
      log.Contains("could not save to " + path + ": cannot write " + path + ": No space left on device"));
  // What a crash now would leave: the last good file.
  EXPECT_NE(Read(path).find("\"before\": \"1\""), std::string::npos);
  EXPECT_EQ(Read(path).find("coins"), std::string::npos);
  file->diskFull = false;
  // A save writes all the entries, not just the changed one: coins set to 250 and the deletion of
  // "before" reach the disk along with the name.
  s.SetString("name", "Zed");  // the next save retries and takes everything along
  EXPECT_TRUE(s.saved());
  EXPECT_TRUE(s.lastError().empty());
  EXPECT_TRUE(log.Contains("again"));
  EXPECT_TRUE(FilePrefsBackend::TempFiles(path).empty());
  const std::string text = Read(path);
  EXPECT_NE(text.find("\"coins\": \"250\""), std::string::npos);
  EXPECT_NE(text.find("\"name\": \"Zed\""), std::string::npos);
  EXPECT_EQ(text.find("before"), std::string::npos);
}

// A failed open does not end the store's use of the path: each change tries again, so the save
// succeeds once the blocking file is gone and creates the folder itself. inUse stays false because
// the trouble is the path, not another holder of the lock.
TEST_F(PrefsFile, ADataFolderThatIsAFileIsRetriedUntilItIsAFolder) {
  const std::string folder = dir + "/data";
  std::ofstream(folder) << "I am a file";
  PrefsStore s;
  LogCapture log;
  EXPECT_FALSE(s.Open(folder + "/prefs.json"));
  EXPECT_TRUE(log.Contains("the data folder " + folder + " is a file, not a folder"));
  EXPECT_FALSE(s.inUse());
  s.SetString("coins", "5");
  EXPECT_FALSE(s.saved());
  EXPECT_NE(s.lastError().find("is a file, not a folder"), std::string::npos);
  EXPECT_EQ(Read(folder), "I am a file");
  fs::remove(folder);  // the player sorts the folder out
  s.SetString("coins", "7");
  EXPECT_TRUE(s.saved()) << s.lastError();
  EXPECT_NE(Read(folder + "/prefs.json").find("\"coins\": \"7\""), std::string::npos);
}

TEST_F(PrefsFile, SomethingUnreadableIsNeverWrittenOver) {
  // A directory with a file in it stands in for the prefs file, so both the directory and its
  // contents must survive the attempted save.
  fs::create_directory(path);  // prefs.json that cannot be read as a file
  std::ofstream(path + "/inside") << "x";
  LogCapture log;
  PrefsStore s;
  EXPECT_FALSE(s.Open(path));
  EXPECT_TRUE(log.Contains("is not a file"));
  s.SetString("k", "v");
  EXPECT_FALSE(s.saved());
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(Read(path + "/inside"), "x");
}

// The copy comes before the write. While it cannot be made, a change stays in memory and the
// backend's Write is not even called; the next change tries the copy again and, once that works,
// saves.
TEST_F(PrefsFile, NothingIsWrittenOverADamagedFileUntilItsCopyIsKept) {
  Write("{broken");
  PrefsStore s;
  auto owned = std::make_unique<FaultyFile>(path);
  FaultyFile* file = owned.get();
  file->copyFails = true;
  LogCapture log;
  EXPECT_FALSE(s.Open(std::move(owned)));
  EXPECT_TRUE(log.Contains("a copy is kept before anything is saved"));
  s.SetString("k", "v");
  EXPECT_FALSE(s.saved());
  EXPECT_EQ(file->writes, 0);
  EXPECT_NE(s.lastError().find("cannot keep a copy"), std::string::npos);
  EXPECT_EQ(Read(path), "{broken");
  file->copyFails = false;
  s.SetString("k", "w");
  EXPECT_TRUE(s.saved());
  EXPECT_EQ(Read(path + ".corrupt-1"), "{broken");
  EXPECT_NE(Read(path).find("\"k\": \"w\""), std::string::npos);
}

// Temporary names start with the full prefs file name, with or without a suffix after ".tmp".
// "other.tmp" lies in the same folder but does not match, so it stays.
TEST_F(PrefsFile, TemporaryFilesOfAWriterThatDiedAreRemovedAtOpen) {
  for (const char* stale : {".tmp", ".tmp-999999-3", ".tmp-1-1"}) std::ofstream(path + stale) << "half";
  std::ofstream(dir + "/other.tmp") << "not ours";
  ASSERT_EQ(FilePrefsBackend::TempFiles(path).size(), 3u);
  PrefsStore s;
  ASSERT_TRUE(s.Open(path));
  EXPECT_TRUE(FilePrefsBackend::TempFiles(path).empty());
  EXPECT_TRUE(fs::exists(dir + "/other.tmp"));
}

// The lock also keeps out a second store in the same process, which is why the message names this
// test's own process id.
TEST_F(PrefsFile, ASecondStoreOnTheFolderIsRefusedAndWritesNothing) {
  PrefsStore first;
  ASSERT_TRUE(first.Open(path));
  first.SetString("coins", "10");
  LogCapture log;
  PrefsStore second;
  EXPECT_FALSE(second.Open(path));
  EXPECT_TRUE(second.inUse());
  EXPECT_NE(second.lastError().find("in use by another game (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << second.lastError();
  EXPECT_TRUE(second.entries().empty());
  second.SetString("coins", "0");
  EXPECT_FALSE(second.saved());
  EXPECT_NE(Read(path).find("\"coins\": \"10\""), std::string::npos);
}

TEST_F(PrefsFile, TheLockIsHeldAcrossProcessesAndGoesWithAKilledProcess) {
  // The child sends one byte after its Open returns. The blocking read below makes the parent wait
  // for it, so the parent cannot reach the lock first.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Log::SetStderr(false);
    PrefsStore s;
    bool ok = s.Open(path);
    char c = ok ? '1' : '0';
    (void)!write(ready[1], &c, 1);
    // The child must neither leave this block, where it would go on running the test, nor exit,
    // which would drop the lock.
    for (;;) pause();
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  {
    PrefsStore s;
    EXPECT_FALSE(s.Open(path));
    EXPECT_TRUE(s.inUse());
    EXPECT_NE(s.lastError().find("(process " + std::to_string(pid) + ")"), std::string::npos)
        << s.lastError();
  }
  // SIGKILL cannot be caught, so no destructor runs in the child and only the system can release
  // the lock. Waiting for the child makes sure it has ended before the path is opened again.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  PrefsStore s;
  EXPECT_TRUE(s.Open(path));  // the system dropped the dead game's lock
  EXPECT_FALSE(s.inUse());
  close(ready[0]);
  close(ready[1]);
}

// The value the writer stores for step i: long enough that a kill often lands mid-write, and
// framed at both ends so that a torn value would show.
std::string Value(long i) {
  // Value(27) is "27:", then 65,536 letters b, then ":27".
  std::string n = std::to_string(i);
  return n + ":" + std::string(64 * 1024, static_cast<char>('a' + i % 26)) + ":" + n;
}

// Reads the number at the front, then rebuilds the whole value from it, so damage in the middle
// shows as well as at the ends. A missing or single colon returns false and leaves i as it was.
bool ParseValue(const std::string& v, long& i) {
  size_t a = v.find(':'), b = v.rfind(':');
  if (a == std::string::npos || a == b) return false;
  std::string head = v.substr(0, a), tail = v.substr(b + 1);
  if (head != tail) return false;
  i = std::strtol(head.c_str(), nullptr, 10);
  return v == Value(i);
}

// Each round forks a writer, kills it after a random delay and reopens the file. The stored number
// may stay or grow between rounds, but must not shrink, vanish or come back torn.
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
  // For a write of 400 microseconds the delay runs from 200 to 2,600, so kills fall before, during
  // and between writes. The added 200 keeps the range open even if the measured time is 0.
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
      // The writer carries on from the stored number, so values keep rising across rounds. With
      // nothing stored, i stays 0 and the first value written is 1.
      ParseValue(s.GetString("k", ""), i);
      for (;;) s.SetString("k", Value(++i));
    }
    usleep(static_cast<useconds_t>(killAfter(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    // The writer has to be gone before the check opens the path, or its lock could still be held.
    waitpid(pid, &status, 0);

    // Counted before the check store opens, since opening removes leftovers. One killed writer may
    // leave one temporary file.
    ASSERT_LE(FilePrefsBackend::TempFiles(path).size(), 1u) << "round " << round;
    PrefsStore check;
    ASSERT_TRUE(check.Open(path)) << "round " << round;
    ASSERT_TRUE(CorruptCopies().empty());
    // No key is allowed only until a value has been seen: the first writers may die before
    // finishing a write.
    if (!check.HasKey("k")) {
      ASSERT_EQ(lastSeen, -1) << "a saved value vanished in round " << round;
      continue;
    }
    long i = 0;
    ASSERT_TRUE(ParseValue(check.GetString("k"), i)) << "torn value in round " << round;
    ASSERT_GE(i, lastSeen) << "went back to an older value in round " << round;
    // Counts the rounds that moved forward. Without this, a writer that never saved anything would
    // pass the checks above.
    if (i != lastSeen) ++distinct;
    lastSeen = i;
  }
  EXPECT_GT(distinct, 10);  // the writer did make progress between kills
}

}  // namespace
}  // namespace morvane
