// Where the preference store keeps its one text: a file on the desktop, browser storage on the
// web. The store decides what to write and when; a backend only knows how to keep the text safe.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace morvane {

class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;

  enum class LockResult {
    Held,    // this process is the only one using the storage now
    Busy,    // another game holds it
    Failed,  // the storage cannot be locked at all (missing, read-only, not a folder)
  };
  /// Makes this process the storage's only user until the backend goes (or the process dies).
  virtual LockResult Lock(std::string* why) = 0;

  enum class ReadResult { Ok, Missing, TooLarge, Failed };
  /// The whole stored text. Missing: nothing stored yet; Failed: something is there that cannot be
  /// read, so it must not be written over.
  virtual ReadResult Read(std::string& text, size_t maxBytes, std::string* why) = 0;

  /// Replaces the stored text at once: a crash at any moment leaves the old or the new text.
  virtual bool Write(const std::string& text, std::string* why) = 0;

  /// Keeps what is stored now, byte for byte, under a new name next to it (never over an
  /// earlier copy); name gets that name, "" when nothing was stored.
  virtual bool KeepAside(const std::string& tag, std::string* name, std::string* why) = 0;

  /// Where the text lives, for messages.
  virtual std::string Describe() const = 0;
};

/// The platform's storage for the preferences at path, chosen by the build (the desktop's is a
/// FilePrefsBackend; a browser build provides one on its page's storage).
std::unique_ptr<PrefsBackend> MakePlatformPrefsBackend(const std::string& path);

/// A backend in memory: sessions without a data folder, tests, and the model for storages that
/// hold texts by key.
class MemoryPrefsBackend : public PrefsBackend {
 public:
  LockResult Lock(std::string*) override { return LockResult::Held; }
  ReadResult Read(std::string& text, size_t, std::string*) override {
    if (!stored_) return ReadResult::Missing;
    text = text_;
    return ReadResult::Ok;
  }
  bool Write(const std::string& text, std::string*) override {
    text_ = text;
    stored_ = true;
    return true;
  }
  bool KeepAside(const std::string& tag, std::string* name, std::string*) override {
    std::string n;
    if (stored_) {
      n = "memory." + tag + "-" + std::to_string(copies_.size() + 1);
      copies_[n] = text_;
    }
    if (name) *name = n;
    return true;
  }
  std::string Describe() const override { return "memory"; }

  const std::map<std::string, std::string>& copies() const { return copies_; }

 private:
  bool stored_ = false;
  std::string text_;
  std::map<std::string, std::string> copies_;
};

}  // namespace morvane
