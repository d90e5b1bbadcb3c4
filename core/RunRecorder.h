// Records a run as it is played: the session's seed and saved record at the start, then every
// frame's input and length, every reading of a clock and every answer of the host. Attach it to a
// session before the session loads; the window run, the headless bot run and a test all record
// through the same input layer. While it records, the session reads the system's clocks (through
// it) and talks to its host through it.
#pragma once

#include <memory>

#include "core/RoundRecording.h"

namespace morvane {

class GameSession;

class RunRecorder {
 public:
  /// Starts recording. The session must not have run a frame yet.
  RunRecorder(GameSession& game, uint64_t seed, bool devKeys, bool bot);
  /// Gives the scene its own host, clocks and input back.
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;
  /// What has been recorded so far: every frame run up to now.
  const RoundRecording& recording() const { return rec_; }

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  RoundRecording rec_;
};

}  // namespace morvane
