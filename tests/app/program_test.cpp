// The built program, run as a player or a script runs it: where progress goes without flags, the
// status and the message of a run that could not save, and one game per data folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/io/PrefsStore.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program is built next to this test binary.
    program = fs::read_symlink("/proc/self/exe").parent_path().string() + "/morvane";
    ASSERT_TRUE(fs::exists(program)) << program;
    char tmpl[] = "/tmp/morvane-program-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Runs the program with args (shell words) and env assignments, without a display.
  Outcome Start(const std::string& args, const std::string& env = "") {
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    // A program that does not stop on its own is a failure, not a hung test run.
    const std::string cmd = "timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY " + env + " '" + program + "' " +
                            args + " >'" + out + "' 2>'" + err + "'";
    Outcome r;
    int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
  }
  static int64_t Money(const std::string& prefsFile) {
    auto f = nlohmann::json::parse(ReadAll(prefsFile), nullptr, false);
    if (!f.is_object() || !f.contains("GameData")) return -1;
    auto r = nlohmann::json::parse(f["GameData"].get<std::string>(), nullptr, false);
    return r.is_object() && r.contains("Money") ? r["Money"].get<int64_t>() : -1;
  }
  std::string program, dir;
};

TEST_F(Program, WithoutFlagsProgressGoesToThePlayersFolderAndIsThereNextTime) {
  const std::string home = dir + "/home";
  fs::create_directories(home);
  const std::string env = "-u XDG_DATA_HOME HOME='" + home + "'";
  Outcome first = Start("--headless --bot --rounds 1 --seed 3", env);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string prefs = home + "/.local/share/morvane/prefs.json";
  const int64_t earned = Money(prefs);
  EXPECT_GT(earned, 0) << ReadAll(prefs);
  Outcome second = Start("--headless --bot --rounds 1 --seed 3", env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_GT(Money(prefs), earned);  // the second run started from the first one's coins

  const std::string xdg = dir + "/xdg";
  Outcome third = Start("--headless --frames 30", "XDG_DATA_HOME='" + xdg + "' HOME='" + home + "'");
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_TRUE(fs::exists(xdg + "/morvane/prefs.json"));
}

TEST_F(Program, ARunThatCouldNotSaveSaysWhyAndEndsWithItsOwnStatus) {
  const std::string notAFolder = dir + "/file";
  std::ofstream(notAFolder) << "x";
  Outcome r = Start("--headless --bot --rounds 1 --seed 2 --data-dir '" + notAFolder + "'");
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.out.find("\"round\":1"), std::string::npos);  // the run itself went on
  EXPECT_NE(r.err.find("morvane: progress could not be saved in " + notAFolder), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the data folder " + notAFolder + " is a file, not a folder"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadAll(notAFolder), "x");
}

TEST_F(Program, ASecondGameOnAFolderInUseIsRefused) {
  PrefsStore held;  // this process plays the first game
  ASSERT_TRUE(held.Open(dir + "/prefs.json"));
  held.SetString("GameData", "{\"Money\":77}");
  Outcome r = Start("--headless --frames 30 --data-dir '" + dir + "'");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("is in use by another game (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("pass another --data-dir"), std::string::npos) << r.err;
  EXPECT_EQ(Money(dir + "/prefs.json"), 77);
}

TEST_F(Program, ACommandLineItCannotUseEndsWithStatusTwoAndWritesNothing) {
  for (const char* args : {"--frames -1", "--frames abc", "--bot --rounds 0", "--rounds 2", "--seed x1",
                           "--window 540", "--headless --frames 5 --screenshot shot.png"}) {
    SCOPED_TRACE(args);
    Outcome r = Start(std::string(args) + " --data-dir '" + dir + "/data'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("(see --help)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/data"));
    EXPECT_FALSE(fs::exists("shot.png"));
  }
}

}  // namespace
}  // namespace morvane
