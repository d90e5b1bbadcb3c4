/*
 * Passes each line at or above the minimum level to stderr, if that is on, and then to the sinks
 * in id order. The settings and sinks sit in one state shared by the whole process, which
 * LogCapture joins by adding a sink for its own lifetime.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <vector>

namespace morvane {

namespace {
struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  LogLevel minLevel = LogLevel::Debug;
  bool toStderr = true;
};
LogState& State() {
  static LogState s;
  return s;
}
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, const std::string& line) {
  auto& s = State();
  if (level < s.minLevel) return;
  if (s.toStderr) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
  for (auto& [id, sink] : s.sinks) sink(level, line);
}

std::string Log::Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  // This pass only measures, and it uses up ap, so the second pass needs the copy. For "%d" with
  // 42, n is 2.
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
  va_end(ap2);
  return out;
}

void Log::SetMinLevel(LogLevel l) { State().minLevel = l; }
int Log::AddSink(Sink s) {
  auto& st = State();
  // Ids count up and aren't reused, so removing an old id can't drop a newer sink.
  st.sinks[st.nextId] = std::move(s);
  return st.nextId++;
}
void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetStderr(bool on) { State().toStderr = on; }

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel, const std::string& l) { lines_.push_back(l); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }
bool LogCapture::Contains(const std::string& text) const {
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace morvane
