// The program's command line: what each flag means, and the checks that turn a value the program
// cannot use into a message instead of a run that does something else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

/// Exit statuses of the program (listed in --help).
enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,    // the game could not run: load failed, a round did not finish, no picture
  kExitUsage = 2,     // the command line cannot be used, or another game uses the data folder
  kExitNoWindow = 3,  // internal: no window could be opened (the program falls back to headless)
  kExitNotSaved = 4,  // the game ran but the player's progress could not be saved
};

struct CommandLine {
  bool help = false;
  bool headless = false;
  bool bot = false;
  bool devKeys = false;
  bool hasWindow = false;
  long frames = 600;
  long rounds = 0;
  uint64_t seed = 1;
  /// "" when not given: the program then uses the player's folder (Paths::DefaultDataDir).
  std::string dataDir;
  std::string host;
  int windowWidth = 540;
  int windowHeight = 960;
  std::string screenshot;
  /// --record: the recording to write; --replay: one to play back; --trace: every N frames.
  std::string record;
  std::string replay;
  long trace = 0;
};

inline constexpr long kMaxFrames = 10000000;  // about 46 hours at 60 frames a second
inline constexpr long kMaxRounds = 100000;
inline constexpr int kMinWindowSide = 16;
inline constexpr int kMaxWindowSide = 8192;

/// Reads args (without the program's name) into out. false with a message for the user when an
/// option is unknown, a value is missing or unusable, or options do not go together.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

/// The --help text: every option and the exit statuses.
std::string CommandLineHelp();

}  // namespace morvane
