// One running game: the scene loaded from the shipped content, with its preference store and host.
// The command line, the tests and the benchmarks all start the game through this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Scene.h"

namespace morvane {

class Host;
class PrefsStore;

struct GameOptions {
  uint64_t seed = 1;
  /// The writable folder; empty keeps the preference store in memory (the program's command line
  /// is what picks the player's folder).
  std::string dataDir;
  bool devKeys = false;
  /// Host settings file for the desktop host; empty: the null host answers everything with "".
  std::string hostSettings;
  /// The desktop host even without a settings file (the desktop program uses it).
  bool desktopHost = false;
  /// Build each frame's draw lists. A headless run has no screen to show them on and turns it
  /// off; screen captures (the share picture) are drawn on demand either way.
  bool draw = true;
  /// The scene file; empty: the shipped scene.
  std::string scenePath;
};

class GameSession {
 public:
  /// host: an outside host (tests); null makes one from the options.
  explicit GameSession(const GameOptions& options, Host* host = nullptr);
  ~GameSession();
  /// Loads the templates and the main scene and checks that it holds what the game needs. False
  /// (with the reasons logged and in *error) on errors, on missing content, and when another game
  /// uses the data folder (dataFolderInUse()).
  bool Load(std::string* error = nullptr);
  /// Another game held the data folder: this session must not play on it.
  bool dataFolderInUse() const;
  /// Writes whatever has not reached the data folder yet; false, with the reason, when the
  /// player's progress could not be saved.
  bool SaveProgress(std::string* error = nullptr);
  PrefsStore& prefs() { return *prefs_; }
  Scene& scene() { return *scene_; }
  /// One frame of dt seconds (headless runs use a fixed 1/60 s).
  void Frame(float dt = 1.0f / 60.0f) { scene_->Frame(dt); }
  int64_t frame() const { return frames_; }
  Host* host() const { return scene_->host(); }

 private:
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<Host> ownHost_;
  std::unique_ptr<Scene> scene_;
  std::string scenePath_;
  int64_t frames_ = 0;
};

}  // namespace morvane
