// A page's persistent storage as the browser gives it: texts by key, each set replacing its key's
// text whole or not at all (localStorage), and refusing when the storage is full or denied.
#pragma once

#include <string>

namespace morvane {

class KeyValueStorage {
 public:
  virtual ~KeyValueStorage() = default;

  enum class Status {
    Ok,
    Missing,  ///< nothing under the key
    Full,     ///< the browser's quota is used up
    Denied,   ///< the page may not keep data (private mode, blocked site data, opened from file://)
  };
  /// The text under key.
  virtual Status Get(const std::string& key, std::string& value, std::string* why) = 0;
  /// Replaces the text under key.
  virtual Status Set(const std::string& key, const std::string& value, std::string* why) = 0;
  /// Whether this page holds the game's save: false while another tab of the game does.
  virtual bool OwnsSave() const = 0;
};

}  // namespace morvane
