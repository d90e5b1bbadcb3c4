#include "engine/io/FilePrefsBackend.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/io/Paths.h"

namespace morvane {

namespace {

std::string DirOf(const std::string& p) {
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string BaseOf(const std::string& p) {
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Bigger files are moved aside rather than copied.
constexpr unsigned long long kMaxCopyBytes = 64ull << 20;

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Makes the folder; false with a reason a player can act on.
bool MakeFolder(const std::string& dir, std::string* why) {
  if (Paths::EnsureDir(dir)) return true;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    if (why) *why = "the data folder " + dir + " is a file, not a folder";
  } else if (why) {
    *why = "cannot make the data folder " + dir;
  }
  return false;
}

void Set(std::string* out, const std::string& v) {
  if (out) *out = v;
}

bool WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A rename or a new link is on disk only once its folder is.
void SyncDir(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

// Copies src to a new file of this process's own name next to target; its name, or "".
std::string CopyToTemp(const std::string& src, const std::string& target, std::string* why) {
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Set(why, Errno("cannot read " + src));
    return "";
  }
  const std::string tmp = target + ".tmp-" + std::to_string(::getpid());
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    Set(why, Errno("cannot write " + tmp));
    ::close(in);
    return "";
  }
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  if (ok && ::fsync(out) != 0) ok = false;
  if (!ok) Set(why, Errno("cannot copy " + src + " to " + tmp));
  if (::close(out) != 0 && ok) {
    ok = false;
    Set(why, Errno("cannot write " + tmp));
  }
  ::close(in);
  if (!ok) {
    ::unlink(tmp.c_str());
    return "";
  }
  return tmp;
}

}  // namespace

bool KeepFileAside(const std::string& path, const std::string& tag, bool move, std::string* name,
                   std::string* why) {
  Set(name, "");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;  // nothing there to keep
    Set(why, Errno("cannot look at " + path));
    return false;
  }
  // A copy is complete under a temporary name before it takes its own; a move is one rename.
  const std::string tmp = move ? "" : CopyToTemp(path, path + "." + tag, why);
  if (!move && tmp.empty()) return false;
  const std::string& source = move ? path : tmp;
  for (int n = 1; n < 100000; ++n) {
    const std::string target = path + "." + tag + "-" + std::to_string(n);
    // link() never replaces an existing name, so an earlier copy is never lost to a race.
    if (::link(source.c_str(), target.c_str()) == 0) {
      ::unlink(source.c_str());
      SyncDir(DirOf(path));
      Set(name, target);
      return true;
    }
    if (errno == EEXIST) continue;
    // A file system without links: claim the name by creating it exclusively, then rename onto it.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Set(why, Errno("cannot create " + target));
      break;
    }
    ::close(fd);
    if (std::rename(source.c_str(), target.c_str()) != 0) {
      Set(why, Errno("cannot name the copy " + target));
      ::unlink(target.c_str());
      break;
    }
    SyncDir(DirOf(path));
    Set(name, target);
    return true;
  }
  if (!tmp.empty()) ::unlink(tmp.c_str());
  if (why && why->empty()) *why = "too many kept copies of " + path;
  return false;
}

FilePrefsBackend::FilePrefsBackend(std::string path) : path_(std::move(path)) {}

FilePrefsBackend::~FilePrefsBackend() {
  if (lockFd_ >= 0) ::close(lockFd_);  // closing the descriptor drops the lock
}

PrefsBackend::LockResult FilePrefsBackend::Lock(std::string* why) {
  if (lockFd_ >= 0) return LockResult::Held;
  const std::string dir = DirOf(path_);
  if (!MakeFolder(dir, why)) return LockResult::Failed;
  const std::string lockPath = path_ + ".lock";
  bool canWrite = true;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    canWrite = false;  // a read-only folder may still hold a lock file to agree on
    fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    Set(why, Errno("cannot lock the data folder (" + lockPath + ")"));
    return LockResult::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      char buf[32] = {0};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
      ::close(fd);
      Set(why, "the data folder " + dir + " is in use by another game" +
                   (pid.empty() ? std::string() : " (process " + pid + ")"));
      return LockResult::Busy;
    }
    ::close(fd);
    errno = err;
    Set(why, Errno("cannot lock the data folder (" + lockPath + ")"));
    return LockResult::Failed;
  }
  lockFd_ = fd;
  if (canWrite) {
    // Who holds it, for the message a second game prints.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  }
  // Nobody else writes here now: whatever temporary file is left belongs to a writer that died.
  for (const std::string& t : TempFiles(path_)) ::unlink(t.c_str());
  return LockResult::Held;
}

PrefsBackend::ReadResult FilePrefsBackend::Read(std::string& text, size_t maxBytes, std::string* why) {
  text.clear();
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    Set(why, Errno("cannot read " + path_));
    return ReadResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Set(why, Errno("cannot read " + path_));
    ::close(fd);
    return ReadResult::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    Set(why, path_ + " is not a file");
    ::close(fd);
    return ReadResult::Failed;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    Set(why, path_ + " holds " + std::to_string(st.st_size) + " bytes, more than the " +
                 std::to_string(maxBytes) + " a preferences file may have");
    ::close(fd);
    return ReadResult::TooLarge;
  }
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Set(why, Errno("cannot read " + path_));
      ::close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > maxBytes) {  // grew while we read
      Set(why,
          path_ + " holds more than the " + std::to_string(maxBytes) + " bytes a preferences file may have");
      ::close(fd);
      return ReadResult::TooLarge;
    }
  }
  ::close(fd);
  return ReadResult::Ok;
}

bool FilePrefsBackend::Write(const std::string& text, std::string* why) {
  const std::string dir = DirOf(path_);
  if (!MakeFolder(dir, why)) return false;  // it may have been made usable since the last try
  // Our own name: a second writer, or an earlier one that died mid-write, can never share it.
  const std::string tmp = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++writes_);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    Set(why, Errno("cannot write " + tmp));
    return false;
  }
  bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  if (!ok) Set(why, Errno("cannot write " + tmp));
  if (::close(fd) != 0 && ok) {
    ok = false;
    Set(why, Errno("cannot write " + tmp));
  }
  if (ok && std::rename(tmp.c_str(), path_.c_str()) != 0) {
    ok = false;
    Set(why, Errno("cannot replace " + path_));
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDir(dir);
  return true;
}

bool FilePrefsBackend::KeepAside(const std::string& tag, std::string* name, std::string* why) {
  // A copy, not a link: someone may edit the file in place. One too big to copy is moved.
  struct stat st {};
  const bool huge =
      ::stat(path_.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_size) > kMaxCopyBytes;
  return KeepFileAside(path_, tag, huge, name, why);
}

std::vector<std::string> FilePrefsBackend::TempFiles(const std::string& path) {
  std::vector<std::string> out;
  const std::string dir = DirOf(path);
  const std::string prefix = BaseOf(path) + ".tmp";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.compare(0, prefix.size(), prefix) == 0) out.push_back(dir + "/" + n);
  }
  ::closedir(d);
  return out;
}

}  // namespace morvane
