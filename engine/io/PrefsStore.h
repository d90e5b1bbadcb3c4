// The key-value preference store: string keys, string values, one JSON object in one file.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace morvane {

/// Player preferences. Every change is written through to the file at once, atomically
/// (temp file, fsync, rename, fsync of the folder), so a crash leaves the old or the new file.
class PrefsStore {
 public:
  /// Loads the store from path; an empty path keeps it in memory only. A file that cannot be read
  /// as one JSON object is moved aside ("<path>.corrupt-<n>") and the store starts empty.
  /// Returns false when the file was unusable (missing is fine and returns true).
  bool Open(const std::string& path = "");
  /// The file the store writes to ("" when in memory).
  const std::string& path() const { return path_; }

  /// The value under key, or def when there is none.
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetString(const std::string& key, const std::string& value);
  /// Sets several entries with one write, so they reach the file together.
  void SetStrings(std::initializer_list<std::pair<std::string, std::string>> entries);
  bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  /// Writes the whole store to its file (changes are written already; this is the explicit flush).
  bool Save();

  /// Every entry, by key.
  const std::map<std::string, std::string>& entries() const { return values_; }
  /// Where the last unusable file was moved ("" when none).
  const std::string& lastCorruptCopy() const { return corruptCopy_; }

 private:
  bool WriteFile() const;
  std::string path_;
  std::string corruptCopy_;
  std::map<std::string, std::string> values_;
};

}  // namespace morvane
