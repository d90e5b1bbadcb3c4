// Recording a run and playing it back: what the command line's --record, --replay and --trace do,
// kept out of the program's main so that the window run, the headless run and the tests share it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace morvane {

class GameSession;
class RoundDriver;
class RunRecorder;
struct RoundRecording;

/// Where the lines of a run go: a round's JSON line or a world trace line, one at a time.
using LineSink = std::function<void(const std::string& line)>;

struct CaptureOptions {
  /// The recording file to write (--record); "" for none.
  std::string recordFile;
  /// A world trace line every this many frames (--trace); 0 for none.
  int traceEvery = 0;
  /// The session's data folder: the last round's recording is kept there ("" keeps none).
  std::string dataDir;
  uint64_t seed = 1;
  bool devKeys = false;
  /// The bot plays (its own driver reports the rounds); else a person does.
  bool bot = false;
  /// A person's run prints a line per round too, as its replay does.
  bool reportRounds = false;
  /// Where the lines go; standard output when empty.
  LineSink print;
};

/// Records the run of a session and prints its world trace. Make it after the session and before
/// the session loads; call AfterFrame() after every frame.
class RunCapture {
 public:
  RunCapture(GameSession& game, const CaptureOptions& options);
  /// Writes the recording file a last time.
  ~RunCapture();
  RunCapture(const RunCapture&) = delete;
  RunCapture& operator=(const RunCapture&) = delete;
  void AfterFrame();
  /// Writes the recording file (when one was asked for); false with the reason on failure.
  bool Finish(std::string* error = nullptr);
  const RoundRecording& recording() const;
  /// The file the last round's recording is kept in: DIR/last-round.rec.
  static std::string LastRoundFile(const std::string& dataDir);

 private:
  void Write();
  GameSession& game_;
  CaptureOptions options_;
  std::unique_ptr<RunRecorder> recorder_;
  std::unique_ptr<RoundDriver> watcher_;
  uint64_t stateToken_ = 0;
  bool roundEnded_ = false;
  bool finished_ = false;
};

/// How a replay ended; the values are the program's exit statuses, apart from its own 3 and 4.
enum class ReplayResult {
  Same = 0,        ///< it played through as recorded
  CannotLoad = 1,  ///< the game itself did not load
  BadFile = 2,     ///< not a readable recording
  OtherBuild = 5,  ///< recorded by another build
  Diverged = 6,    ///< the game asked the host or the clock for something the recording does not hold
};

/// Plays a recording back headless: the same frames with the same input and lengths, the same
/// clocks and host answers; prints the round lines and, every traceEvery frames, the world trace.
ReplayResult Replay(const RoundRecording& rec, int traceEvery, const LineSink& print, std::string* error);
/// The command line's --replay: reads the file and plays it; messages go to standard error.
/// Returns the exit code (a ReplayResult).
int ReplayRecordingFile(const std::string& path, int traceEvery);

}  // namespace morvane
