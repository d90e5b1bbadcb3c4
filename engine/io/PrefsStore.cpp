#include "engine/io/PrefsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/io/JsonParse.h"

namespace morvane {

namespace {

bool Exists(const std::string& p) {
  return ::access(p.c_str(), F_OK) == 0;
}

std::string DirOf(const std::string& p) {
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Keeps an unreadable file for a human to look at instead of writing over it.
std::string MoveAside(const std::string& path) {
  for (int n = 1; n < 10000; ++n) {
    std::string target = path + ".corrupt-" + std::to_string(n);
    if (Exists(target)) continue;
    if (std::rename(path.c_str(), target.c_str()) == 0) return target;
    break;
  }
  return "";
}

}  // namespace

bool PrefsStore::Open(const std::string& path) {
  path_ = path;
  corruptCopy_.clear();
  values_.clear();
  if (path_.empty()) return true;

  std::ifstream in(path_, std::ios::binary);
  if (!in) return true;  // no file yet: a new player
  std::stringstream ss;
  ss << in.rdbuf();
  in.close();

  std::string why;
  nlohmann::json j = ParseJson(ss.str(), &why);
  if (j.is_discarded() || !j.is_object()) {
    corruptCopy_ = MoveAside(path_);
    Log::Warning(Log::Format("prefs: %s is not a JSON object%s; kept as %s, starting empty", path_.c_str(),
                             why.empty() ? "" : (" (" + why + ")").c_str(),
                             corruptCopy_.empty() ? "(could not move it)" : corruptCopy_.c_str()));
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Only strings are written; anything else was edited in by hand and is kept as its JSON text.
    values_[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  }
  return true;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  WriteFile();
}

void PrefsStore::SetStrings(std::initializer_list<std::pair<std::string, std::string>> entries) {
  for (auto& [k, v] : entries) values_[k] = v;
  WriteFile();
}

void PrefsStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) WriteFile();
}

void PrefsStore::DeleteAll() {
  values_.clear();
  WriteFile();
}

bool PrefsStore::Save() {
  return WriteFile();
}

bool PrefsStore::WriteFile() const {
  if (path_.empty()) return true;
  std::string text = "{";
  bool first = true;
  for (auto& [k, v] : values_) {
    if (!first) text += ",";
    first = false;
    text += "\n  \"" + JsonEscape(k) + "\": \"" + JsonEscape(v) + "\"";
  }
  text += first ? "}\n" : "\n}\n";

  const std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error(Log::Format("prefs: cannot write %s: %s", tmp.c_str(), std::strerror(errno)));
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
    Log::Error(Log::Format("prefs: cannot save %s: %s", path_.c_str(), std::strerror(errno)));
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  int dfd = ::open(DirOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace morvane
