// The desktop's preference storage: one file in the data folder, a lock file beside it.
#pragma once

#include <string>
#include <vector>

#include "engine/io/PrefsBackend.h"

namespace morvane {

class FilePrefsBackend : public PrefsBackend {
 public:
  /// path: the preferences file (e.g. <data folder>/prefs.json).
  explicit FilePrefsBackend(std::string path);
  ~FilePrefsBackend() override;
  FilePrefsBackend(const FilePrefsBackend&) = delete;
  FilePrefsBackend& operator=(const FilePrefsBackend&) = delete;

  /// An flock on "<path>.lock", which the system drops when the process ends however it ends.
  /// Once held, temporary files left by an earlier writer that died are removed.
  LockResult Lock(std::string* why) override;
  ReadResult Read(std::string& text, size_t maxBytes, std::string* why) override;
  /// A temporary file of this process's own name, flushed, renamed over the file, and the folder
  /// flushed so that the rename is on disk too.
  bool Write(const std::string& text, std::string* why) override;
  /// "<path>.<tag>-<n>": a copy of the file (moved there instead when it is too big to copy).
  bool KeepAside(const std::string& tag, std::string* name, std::string* why) override;
  std::string Describe() const override { return path_; }

  /// The temporary files of writers of path that are lying about.
  static std::vector<std::string> TempFiles(const std::string& path);

 private:
  std::string path_;
  int lockFd_ = -1;
  unsigned long writes_ = 0;
};

/// Keeps a copy of the file at path as "<path>.<tag>-<n>" (the first n not taken), byte for byte,
/// written in full before it gets its name; move: rename the file there instead. Nothing there
/// is fine (name gets ""). false with the reason on failure.
bool KeepFileAside(const std::string& path, const std::string& tag, bool move, std::string* name,
                   std::string* why);

}  // namespace morvane
