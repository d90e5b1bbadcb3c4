// The key-value preference store: string keys, string values, one JSON object in one storage.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

class PrefsBackend;

/// Player preferences. Every change is written through to the storage at once, atomically, so a
/// crash leaves the old or the new text. A write that fails keeps everything in memory and is
/// tried again with the next change (or Save); nothing the store read is written over before a
/// copy of it was kept aside when it had to be repaired.
class PrefsStore {
 public:
  /// Largest stored text the store reads; anything bigger is kept aside unread.
  static constexpr size_t kMaxBytes = 8 << 20;

  PrefsStore();
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// Opens the platform's storage for path (a file on the desktop); an empty path keeps the store
  /// in memory, as it is before it is opened.
  bool Open(const std::string& path = "");
  /// Opens any storage: locks it, then reads it. A text that cannot be read as one JSON object
  /// is kept aside and the store starts empty; values that are not strings read as their JSON
  /// text and the text is kept aside too. Returns false when anything was wrong (missing is
  /// fine): the storage is in use by another game (inUse()), unreadable, or needed repair.
  bool Open(std::unique_ptr<PrefsBackend> backend);
  /// The file the store writes to ("" when not a file).
  const std::string& path() const { return path_; }
  PrefsBackend* backend() const { return backend_.get(); }

  /// The value under key, or def when there is none.
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetString(const std::string& key, const std::string& value);
  /// Sets several entries with one write, so they reach the storage together.
  void SetStrings(std::initializer_list<std::pair<std::string, std::string>> entries);
  bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  /// Writes the whole store when something is not written yet; whether everything is saved.
  bool Save();

  /// Every entry, by key.
  const std::map<std::string, std::string>& entries() const { return values_; }

  /// Whether everything set so far has reached the storage.
  bool saved() const { return !dirty_; }
  /// Why the last write failed ("" once one succeeds).
  const std::string& lastError() const { return lastError_; }
  /// Another game held the storage when it was opened: nothing is written while it does.
  bool inUse() const { return inUse_; }

  /// Keeps the stored text as it is now aside before anything writes over it (a record that the
  /// reader had to repair). When that cannot be done now, every write waits until it can.
  /// Returns whether the copy is kept.
  bool KeepAside(const std::string& why);
  /// The names of the copies kept aside in this run, oldest first.
  const std::vector<std::string>& keptCopies() const { return kept_; }
  /// The last copy kept ("" when none).
  std::string lastCorruptCopy() const { return kept_.empty() ? "" : kept_.back(); }

 private:
  void Changed();
  bool Flush();
  bool Fail(const std::string& why);
  bool KeepPendingCopies(std::string* why);
  std::string KeptText(bool kept) const;
  std::string Serialize() const;

  std::unique_ptr<PrefsBackend> backend_;
  std::string path_;
  std::map<std::string, std::string> values_;
  bool locked_, inUse_ = false, dirty_ = false;
  bool readOk_ = false;  // the stored text was read
  // Something is stored that could not be read: it is never written over.
  std::string unreadable_;
  std::vector<std::string> pendingCopies_;  // tags of copies still to keep before a write
  std::vector<std::string> kept_;
  std::string lastError_;
  int failedInARow_ = 0;
};

}  // namespace morvane
