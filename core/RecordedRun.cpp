/*
 * Records a live run and plays a recording back to see whether the game behaves the same. While
 * capturing, a recorder attached to the session collects the run, and AfterFrame, called once a
 * frame is over, writes the recording out when a round has ended. Replaying starts a fresh session
 * whose host answers and clock readings come from the recording, feeds it the recorded input,
 * screen sizes and frame times frame by frame, and stops at the first call or reading that
 * differs. Calls or readings left over at the end count as a difference too.
 */
#include "core/RecordedRun.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "core/BuildVersion.h"
#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "core/RoundRecording.h"
#include "core/RunRecorder.h"
#include "core/WorldTrace.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/io/Paths.h"
#include "engine/io/PrefsStore.h"

namespace morvane {

namespace {

// With an empty sink the line goes to standard output, flushed at once so that a reader on a pipe
// sees it without delay.
void PrintLine(const LineSink& sink, const std::string& line) {
  if (sink) {
    sink(line);
    return;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Answers the game's calls with the recorded answers, in the recorded order. A call the recording
// does not hold next means the replay has parted from the run.
class ReplayHost : public Host {
 public:
  // Keeps a reference, so the recording has to outlive the host; the same holds for the clock
  // below.
  explicit ReplayHost(const std::vector<RoundRecording::HostCall>& calls) : calls_(calls) {}
  std::string InvokeAds(int code, const std::string& msg) override { return Answer(false, code, msg); }
  std::string InvokeNative(int code, const std::string& msg) override { return Answer(true, code, msg); }
  bool used() const { return next_ == calls_.size(); }
  size_t next() const { return next_; }
  const std::string& parted() const { return parted_; }
  /// Once the replay is over, the game's last words (teardown) are not the recording's business.
  void Close() { closed_ = true; }

 private:
  // The call must equal the next recorded one in channel, code and message; only then does next_
  // advance. After the first mismatch the answers are empty and next_ stays put, so parted_ keeps
  // naming the place where the runs first differed.
  std::string Answer(bool native, int code, const std::string& msg) {
    if (closed_ || !parted_.empty()) return "";
    const char* channel = native ? "native" : "ads";
    if (next_ >= calls_.size()) {
      parted_ = std::string("the game called the host (") + channel + " " + std::to_string(code) +
                ") after the last recorded call";
      return "";
    }
    const RoundRecording::HostCall& c = calls_[next_];
    if (c.native != native || c.code != code || c.msg != msg) {
      parted_ = std::string("the game called the host (") + channel + " " + std::to_string(code) +
                ") where the recording has " + (c.native ? "native " : "ads ") + std::to_string(c.code) +
                " (recorded call " + std::to_string(next_) + ", frame " + std::to_string(c.frame) + ")";
      return "";
    }
    ++next_;
    return c.answer;
  }
  const std::vector<RoundRecording::HostCall>& calls_;
  size_t next_ = 0;
  std::string parted_;
  bool closed_ = false;
};

// The clocks as the run read them, reading by reading.
class ReplayClock {
 public:
  explicit ReplayClock(const std::vector<RoundRecording::ClockRead>& reads) : reads_(reads) {}
  // A reading of the wrong clock, or one past the end, consumes nothing and repeats the last time
  // given, so the game can finish its frame. Only the first such message is kept.
  DateTime Read(bool utc) {
    if (next_ >= reads_.size() || reads_[next_].utc != utc) {
      if (parted_.empty())
        parted_ = std::string("the game read the ") + (utc ? "UTC" : "local") + " clock " +
                  (next_ >= reads_.size() ? "after the last recorded reading"
                                          : "where the recording has a reading of the other clock");
      return last_;
    }
    const RoundRecording::ClockRead& r = reads_[next_++];
    last_ = DateTime::FromUnixSeconds(r.seconds);
    last_.millisecond = r.millisecond;
    return last_;
  }
  bool used() const { return next_ == reads_.size(); }
  const std::string& parted() const { return parted_; }

 private:
  const std::vector<RoundRecording::ClockRead>& reads_;
  size_t next_ = 0;
  DateTime last_;
  std::string parted_;
};

// A folder of its own for whatever the replayed game writes (a shared picture), gone afterwards:
// a replay never writes into a player's folder.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "morvane-replay-XXXXXX").string();
    // mkdtemp replaces the X's in tmpl itself, so it needs a writable string. On failure path_
    // stays empty, which is what ok() tests, and the destructor then has nothing to undo.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    if (ok()) Paths::SetDataDir(path_);
  }
  bool ok() const { return !path_.empty(); }
  ~ScratchFolder() {
    if (!ok()) return;
    // The data folder setting is cleared first, so that it does not go on naming a folder that is
    // being deleted.
    Paths::SetDataDir("");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
};

}  // namespace

// ---------------------------------------------------------------- recording

RunCapture::RunCapture(GameSession& game, const CaptureOptions& options) : game_(game), options_(options) {
  recorder_ = std::make_unique<RunRecorder>(game, options.seed, options.devKeys, options.bot);
  if (!options.bot && options.reportRounds) {
    watcher_ = std::make_unique<RoundDriver>(game.scene(), RoundDriver::Role::Watch);
    // Replay gives its watching driver the same limit, so both cut a round off at the same length.
    watcher_->maxFramesPerRound = RoundRecording::kMaxFrames;
    // The callback holds its own copy of the sink, because options is a reference that may be gone
    // when a round ends.
    LineSink print = options.print;
    watcher_->onRound = [print](const RoundReport& r) { PrintLine(print, r.ToJson()); };
  }
}

RunCapture::~RunCapture() {
  // Nobody can receive the error here, so a failed write only reaches the log.
  if (!finished_) Finish();
  // The handler captures this and must not stay subscribed once the capture is gone.
  if (_2_GameManager::Instance && stateToken_)
    _2_GameManager::Instance->stateChanged.Unsubscribe(stateToken_);
}

const RoundRecording& RunCapture::recording() const {
  return recorder_->recording();
}

std::string RunCapture::LastRoundFile(const std::string& dataDir) {
  return dataDir + "/last-round.rec";
}

void RunCapture::AfterFrame() {
  // The manager may not exist yet when the capture is built, so subscribing waits for the first
  // frame that finds one; a zero token means not subscribed yet. The handler only sets a flag, and
  // the writing happens below.
  if (!stateToken_ && _2_GameManager::Instance)
    stateToken_ = _2_GameManager::Instance->stateChanged.Subscribe(
        [this](GameState from, GameState to, const std::string&) {
          // A round is over when it ends (a continue may follow) and when the menu comes back.
          if (to == GameState::End || (to == GameState::Menu && from != GameState::None)) roundEnded_ = true;
        });
  if (watcher_) {
    watcher_->AfterFrame();
    watcher_->BeforeFrame();  // for the next frame: it follows the game through its handlers
  }
  Scene& scene = game_.scene();
  if (options_.traceEvery > 0 && scene.time().frameCount() % options_.traceEvery == 0)
    PrintLine(options_.print, WorldTraceLine(scene));
  // Written when the frame is over, so that the recording holds all of the frame's calls.
  if (roundEnded_) {
    roundEnded_ = false;
    Write();
  }
}

// The two files are independent: either may be switched off by an empty path, and a failure with
// one is logged without stopping the other.
void RunCapture::Write() {
  std::string err;
  if (!options_.dataDir.empty() &&
      !WriteRecordingFile(LastRoundFile(options_.dataDir), recorder_->recording(), &err))
    Log::Error("recording: " + err);
  if (!options_.recordFile.empty() && !WriteRecordingFile(options_.recordFile, recorder_->recording(), &err))
    Log::Error("recording: " + err);
}

bool RunCapture::Finish(std::string* error) {
  // Set before the write, so the destructor does not try again even when this attempt fails.
  // Having no record file counts as success.
  finished_ = true;
  if (options_.recordFile.empty()) return true;
  std::string err;
  if (WriteRecordingFile(options_.recordFile, recorder_->recording(), &err)) return true;
  Log::Error("recording: " + err);
  if (error) *error = err;
  return false;
}

// ---------------------------------------------------------------- replaying

ReplayResult Replay(const RoundRecording& rec, int traceEvery, const LineSink& print, std::string* error) {
  if (rec.build != BuildVersion()) {
    if (error)
      *error = "the recording was made by build " + rec.build + " and this is build " + BuildVersion() +
               ": it would not play the same here";
    return ReplayResult::OtherBuild;
  }
  // Declaration order matters: folder, host and clock come before the game, so they are destroyed
  // after it and still exist while it shuts down.
  ScratchFolder scratch;
  if (!scratch.ok()) {
    if (error) *error = "no temporary folder for the replay to write in";
    return ReplayResult::CannotLoad;
  }
  ReplayHost host(rec.host);
  ReplayClock clock(rec.clock);
  // dataDir stays empty on purpose: the session then leaves the data folder setting alone, and it
  // keeps pointing at the scratch folder.
  GameOptions o;
  o.seed = rec.seed;
  o.devKeys = rec.devKeys;
  o.draw = false;
  GameSession game(o, &host);
  Scene& scene = game.scene();
  // Preferences, screen, keyboard and clocks are set before Load, so that whatever the game reads
  // while loading is already the recorded value.
  for (auto& [k, v] : rec.prefs) scene.prefs()->SetString(k, v);
  scene.screen().width = rec.screenWidth;
  scene.screen().height = rec.screenHeight;
  scene.screen().maxTextureSize = rec.maxTextureSize;
  scene.input().SetHasKeyboard(rec.keyboard);
  scene.time().SetLocalClock([&clock] { return clock.Read(false); });
  scene.time().SetUtcClock([&clock] { return clock.Read(true); });
  std::string err;
  if (!game.Load(&err)) {
    host.Close();
    if (error) *error = "cannot load the game: " + err;
    return ReplayResult::CannotLoad;
  }
  RoundDriver driver(scene, rec.bot ? RoundDriver::Role::Follow : RoundDriver::Role::Watch);
  if (!rec.bot) driver.maxFramesPerRound = RoundRecording::kMaxFrames;
  driver.onRound = [&print](const RoundReport& r) { PrintLine(print, r.ToJson()); };

  // These positions only move forward, so each recorded list has to be in frame order.
  size_t in = 0, dt = 0, screen = 0;
  std::string parted;
  for (int64_t f = 1; f <= rec.frames && parted.empty(); ++f) {
    while (dt + 1 < rec.frameTimes.size() && rec.frameTimes[dt + 1].frame <= f) ++dt;
    // Entries due by this frame are applied before it runs; if several are due, the last size
    // wins.
    for (; screen < rec.screens.size() && rec.screens[screen].frame <= f; ++screen) {
      scene.screen().width = rec.screens[screen].width;
      scene.screen().height = rec.screens[screen].height;
    }
    driver.BeforeFrame();
    for (; in < rec.input.size() && rec.input[in].frame <= f; ++in) {
      const InputEvent& e = rec.input[in].event;
      if (e.kind == InputEvent::Kind::Pause)
        scene.SetPaused(e.on);
      else
        scene.input().Inject(e);
    }
    // A frame time holds until the next entry: with entries at frames 1 and 100, frames 1 to 99
    // use the first and frame 100 the second.
    game.Frame(rec.frameTimes.empty() ? 1.0f / 60.0f : rec.frameTimes[dt].dt);
    driver.AfterFrame();
    if (traceEvery > 0 && f % traceEvery == 0) PrintLine(print, WorldTraceLine(scene));
    if (!host.parted().empty()) parted = host.parted();
    // If both part in the same frame, the clock's message replaces the host's.
    if (!clock.parted().empty()) parted = clock.parted();
    if (!parted.empty()) parted = "at frame " + std::to_string(f) + " " + parted;
  }
  // All frames ran without a mismatch, yet the game may have asked for less than was recorded, for
  // example 12 calls of 15.
  if (parted.empty() && !host.used())
    parted = "at its end: the game called the host " + std::to_string(host.next()) + " times of the " +
             std::to_string(rec.host.size()) + " recorded";
  if (parted.empty() && !clock.used())
    parted = "at its end: the game read the clocks fewer times than recorded";
  host.Close();
  if (!parted.empty()) {
    if (error) *error = "the replay parted from the recording " + parted;
    return ReplayResult::Diverged;
  }
  return ReplayResult::Same;
}

int ReplayRecordingFile(const std::string& path, int traceEvery) {
  RoundRecording rec;
  std::string err;
  if (!ReadRecordingFile(path, rec, &err)) {
    std::fprintf(stderr, "morvane: cannot replay: %s\n", err.c_str());
    return static_cast<int>(ReplayResult::BadFile);
  }
  // The null sink sends round reports and trace lines to standard output, while errors go to
  // standard error.
  const ReplayResult r = Replay(rec, traceEvery, nullptr, &err);
  if (r != ReplayResult::Same) std::fprintf(stderr, "morvane: %s: %s\n", path.c_str(), err.c_str());
  return static_cast<int>(r);
}

}  // namespace morvane
