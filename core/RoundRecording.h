// A recording of a run: everything the rounds played in it depend on, from the start of the
// session, so that a headless replay plays them again frame for frame. Written as one JSON object;
// reading one back is reading outside input (a player hands the file over), so it is checked field
// by field and refused with a message, never trusted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace morvane {

struct RoundRecording {
  /// The layout this build writes and reads.
  static constexpr int kFormat = 1;
  /// The most frames a recording may hold (six hours at 60 frames a second).
  static constexpr int64_t kMaxFrames = 60LL * 60 * 60 * 6;
  /// The largest recording file read back.
  static constexpr size_t kMaxFileBytes = 64u << 20;

  std::string build;  ///< BuildVersion() of the build that recorded it
  uint64_t seed = 1;
  int screenWidth = 540, screenHeight = 960;
  int maxTextureSize = 16384;
  bool devKeys = false;
  bool keyboard = false;  ///< a keyboard was present when the session started
  bool bot = false;       ///< the bot played the rounds (else a person did)
  /// The preference store when the session started: the saved record ("GameData"), the hashed
  /// settings and everything else the rounds read back.
  std::map<std::string, std::string> prefs;
  /// Frames run, counted from 1.
  int64_t frames = 0;

  struct FrameTime {
    int64_t frame;  ///< the first frame of this length
    float dt;       ///< seconds, as the frame was given them
  };
  std::vector<FrameTime> frameTimes;
  struct ScreenSize {
    int64_t frame;  ///< the first frame with this size
    int width, height;
  };
  std::vector<ScreenSize> screens;
  /// The input the frame applied, in order (a Pause came from the platform just before it).
  struct Input {
    int64_t frame;
    InputEvent event;
  };
  std::vector<Input> input;
  /// Every reading of a clock, in order.
  struct ClockRead {
    int64_t frame;
    bool utc;
    int64_t seconds;  ///< the date and time read as UTC, in seconds since 1970
    int millisecond;
  };
  std::vector<ClockRead> clock;
  /// Every call to the host, in order, with its answer.
  struct HostCall {
    int64_t frame;
    bool native;  ///< the native-services channel (else the ads channel)
    int code;
    std::string msg, answer;
  };
  std::vector<HostCall> host;
};

/// The recording as text (one JSON object; the lists are delta-encoded by frame).
std::string SaveRecording(const RoundRecording& rec);
/// Reads a recording. False, with a message saying what is wrong, for anything that is not a
/// whole, well-formed recording of this format (the build it came from is not checked here).
bool ParseRecording(std::string_view text, RoundRecording& out, std::string* error);
/// Writes the file atomically (a temporary file, flushed, then renamed over it).
bool WriteRecordingFile(const std::string& path, const RoundRecording& rec, std::string* error);
/// Reads and parses a file (at most kMaxFileBytes).
bool ReadRecordingFile(const std::string& path, RoundRecording& out, std::string* error);

}  // namespace morvane
