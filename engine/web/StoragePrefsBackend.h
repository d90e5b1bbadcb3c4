// The preference store's storage in the browser: the whole record under one key of the page's
// storage, so each write is one atomic set; a record kept aside goes under "<key>.<tag>-<n>", as
// the desktop's file goes to "prefs.json.<tag>-<n>". A second tab of the game is kept from
// silently writing over the first's newer record twice over: only the tab that holds the page's
// save lock writes, and every write first checks that the stored record is still the one this
// tab last read or wrote.
#pragma once

#include <optional>
#include <string>

#include "engine/io/PrefsBackend.h"
#include "engine/web/KeyValueStorage.h"

namespace morvane {

class StoragePrefsBackend : public PrefsBackend {
 public:
  /// storage outlives the backend.
  StoragePrefsBackend(KeyValueStorage& storage, std::string key);

  /// Held unless another tab holds the save or the storage is denied (Failed, with the reason
  /// the player is shown: the store then plays on in memory and asks again at every save).
  LockResult Lock(std::string* why) override;
  ReadResult Read(std::string& text, size_t maxBytes, std::string* why) override;
  bool Write(const std::string& text, std::string* why) override;
  bool KeepAside(const std::string& tag, std::string* name, std::string* why) override;
  std::string Describe() const override { return "the browser's storage (" + key_ + ")"; }

  /// Kept copies looked for before giving up on a free name.
  static constexpr int kMaxCopies = 1000;

 private:
  KeyValueStorage& storage_;
  std::string key_;
  // The record as this tab last saw it stored (nullopt: none was stored); a write over anything
  // else would lose another tab's save.
  std::optional<std::string> seen_;
  bool seenKnown_ = false;
};

}  // namespace morvane
