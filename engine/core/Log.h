// Logging. Lines go to the sinks (stderr by default); tests capture them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvane {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;
  static void Write(LogLevel level, const std::string& line);
  static void Debug(const std::string& line) { Write(LogLevel::Debug, line); }
  static void Info(const std::string& line) { Write(LogLevel::Info, line); }
  static void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
  static void Error(const std::string& line) { Write(LogLevel::Error, line); }
  /// printf-style formatting into a std::string.
  static std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  /// Lines below this level are dropped before they reach any sink.
  static void SetMinLevel(LogLevel l);
  /// Adds a sink and returns its id.
  static int AddSink(Sink s);
  static void RemoveSink(int id);
  /// Whether the default stderr sink is on.
  static void SetStderr(bool on);
};

/// Collects log lines while alive (for tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(const std::string& text) const;

 private:
  int id_;
  std::vector<std::string> lines_;
};

}  // namespace morvane
