// The page's localStorage as a KeyValueStorage, and whether this tab holds the game's save lock
// (taken by the page with the Web Locks API before the program starts, see web/pre.js).
#pragma once

#include "engine/web/KeyValueStorage.h"

namespace morvane {

class BrowserStorage : public KeyValueStorage {
 public:
  Status Get(const std::string& key, std::string& value, std::string* why) override;
  Status Set(const std::string& key, const std::string& value, std::string* why) override;
  bool OwnsSave() const override;

  /// The one storage of the page.
  static BrowserStorage& Page();
};

}  // namespace morvane
