// A whole game's progress and its data folder: one game per folder, a save that cannot be written
// is told to the player and retried, and a game without a folder writes nowhere.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/host/ScriptedHost.h"
#include "engine/io/FilePrefsBackend.h"
#include "engine/io/PrefsStore.h"
#include "engine/io/Resources.h"
#include "engine/ui/Text.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing save shows up as text not
// found.
std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The data folder's file on a disk that fills up on demand.
class FillingDisk : public FilePrefsBackend {
 public:
  using FilePrefsBackend::FilePrefsBackend;
  // Only writing is replaced; the rest is the real file's behaviour. When full it returns before
  // the real write, so nothing is created on disk, and it fills in the reason, so the caller must
  // pass a string for it.
  bool Write(const std::string& text, std::string* why) override {
    if (full) {
      *why = "cannot write " + Describe() + ": No space left on device";
      return false;
    }
    return FilePrefsBackend::Write(text, why);
  }
  // Starts out full, so the very first save fails; the test switches it while the game owns the
  // object.
  bool full = true;
};

// Each test gets a folder and a host of its own and builds its sessions on them. A session made in
// a test body is gone before TearDown removes the folder.
class SessionSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/morvane-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // This event is static and outlives the sessions, so handlers left by one test would still be
    // called in the next.
    PlayerDataBase::changeMoney.Clear();
    fs::remove_all(dir);
  }
  // The session gets a pointer to the fixture's host, so it must not outlive the fixture. An empty
  // dataDir means a game without a folder.
  std::unique_ptr<GameSession> Session(const std::string& dataDir) {
    GameOptions o;
    o.dataDir = dataDir;
    return std::make_unique<GameSession>(o, &host);
  }
  void Frames(GameSession& g, int n) {
    for (int i = 0; i < n; ++i) g.Frame();
  }
  ScriptedHost host;
  std::string dir;
};

TEST_F(SessionSaves, ASecondGameOnTheSameFolderIsRefused) {
  auto first = Session(dir);
  std::string err;
  ASSERT_TRUE(first->Load(&err)) << err;
  EXPECT_FALSE(first->dataFolderInUse());
  {
    auto second = Session(dir);
    // Known before Load is called: the constructor already finds that the folder is taken.
    EXPECT_TRUE(second->dataFolderInUse());
    EXPECT_FALSE(second->Load(&err));
    // Both games live in this process, so the process named as the holder is our own. The claim on
    // a folder therefore also works between two sessions of one program.
    EXPECT_NE(err.find("the data folder " + dir + " is in use by another game (process " +
                       std::to_string(getpid()) + ")"),
              std::string::npos)
        << err;
  }
  // The claim ends with the session object, so the first game has to be destroyed before the third
  // is built.
  first.reset();
  auto third = Session(dir);  // the folder is free once the first game is gone
  EXPECT_FALSE(third->dataFolderInUse());
  EXPECT_TRUE(third->Load(&err)) << err;
}

TEST_F(SessionSaves, AFullDiskIsToldOnceKeepsTheCoinsAndTheNextSaveWritesThem) {
  auto game = Session(dir);
  auto disk = std::make_unique<FillingDisk>(dir + "/prefs.json");
  FillingDisk* file = disk.get();
  // Swapped in before Load, so every save from here on meets the full disk. The prefs take
  // ownership, and the raw pointer kept above is good only as long as they hold the object.
  game->prefs().Open(std::move(disk));
  std::string err;
  ASSERT_TRUE(game->Load(&err)) << err;
  LogCapture log;
  Frames(*game, 5);  // the menu dresses the player's rider, which saves
  auto* gm = _2_GameManager::Instance;
  ASSERT_NE(gm, nullptr);
  for (int i = 0; i < 3; ++i) gm->GetMoney(40, nullptr, true);
  Frames(*game, 2);
  // Three times 40 coins: failed saves take nothing back.
  EXPECT_EQ(PlayerDataBase::Money(), 120);  // the game plays on with the coins in memory
  Node* notice = game->scene().FindPath("UiRoot/BasePanel/SaveNotice_Text");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->activeInHierarchy());
  EXPECT_EQ(notice->GetComponent<Text>()->text(), "Your progress could not be saved");
  int told = 0;
  // Adds 1 for each log line with the message, so several failed saves must still give a total of
  // 1.
  for (auto& l : log.lines()) told += l.find("progress is not being saved") != std::string::npos;
  EXPECT_EQ(told, 1) << "the player is told once, not at every save";
  EXPECT_FALSE(game->SaveProgress(&err));
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir + "/prefs.json"));

  file->full = false;  // room again: the next save takes everything along
  gm->GetMoney(5, nullptr, true);
  Frames(*game, 1);
  // activeSelf asks about the notice itself; activeInHierarchy would also be false if only a
  // parent had been hidden.
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_TRUE(game->SaveProgress(&err)) << err;
  // The 120 coins from the full disk and the 5 new ones arrive together. The record is a JSON text
  // stored inside JSON, so its quotes carry backslashes in the file.
  EXPECT_NE(ReadAll(dir + "/prefs.json").find("\\\"Money\\\":125"), std::string::npos);
}

TEST_F(SessionSaves, TheNoticeHasATextInEveryLanguageOfTheTable) {
  std::ifstream table(Resources::Root() + "/binaryData/localization.txt");
  std::string header, line, row;
  std::getline(table, header);
  while (std::getline(table, line))
    if (line.rfind("SaveFailed|", 0) == 0) row = line;
  // Has to stop the test when the row is missing, because back() on an empty string is undefined.
  ASSERT_FALSE(row.empty());
  // As many separators as the header means one cell for each column. An empty cell inside the row
  // would show as "||", and an empty last one as a trailing "|", which needs the check of its own
  // below.
  EXPECT_EQ(std::count(row.begin(), row.end(), '|'), std::count(header.begin(), header.end(), '|'));
  EXPECT_EQ(row.find("||"), std::string::npos);
  EXPECT_NE(row.back(), '|');
}

TEST_F(SessionSaves, AGameWithoutAFolderKeepsItsRecordInMemoryAndWritesNowhere) {
  const std::string home = dir + "/home", xdg = dir + "/xdg";
  fs::create_directories(home);
  fs::create_directories(xdg);
  const char* oldHome = getenv("HOME");
  const char* oldXdg = getenv("XDG_DATA_HOME");
  // Copied because a later setenv may invalidate what getenv returned.
  const std::string savedHome = oldHome ? oldHome : "", savedXdg = oldXdg ? oldXdg : "";
  // Both places where a default data folder could come from now point to empty folders, so a stray
  // write would be found there.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  {
    auto game = Session("");
    std::string err;
    ASSERT_TRUE(game->Load(&err)) << err;
    Frames(*game, 5);
    _2_GameManager::Instance->GetMoney(30, nullptr, true);
    EXPECT_TRUE(game->SaveProgress(&err)) << err;
    // Read through the prefs the record comes without the outer JSON, so its quotes are plain
    // here.
    EXPECT_NE(game->prefs().GetString("GameData").find("\"Money\":30"), std::string::npos);
  }
  // A variable that was not set is removed again; setting it to an empty string would not be the
  // same.
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  // Checked after the block has destroyed the game, so anything written on the way out would count
  // as well.
  EXPECT_TRUE(fs::is_empty(home));
  EXPECT_TRUE(fs::is_empty(xdg));
}

}  // namespace
}  // namespace morvane
