// The scene: owns the node tree and the templates, runs the frame, defers destruction.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Node.h"

namespace morvane {

class Host;
class Input;
class PrefsStore;
class Random;
class StageTimes;
class Time;

/// Facts of the screen and the device the game runs on.
struct ScreenInfo {
  int width = 540, height = 960;
  int maxTextureSize = 16384;
};

/// The system language as the engine reports it.
enum class SystemLanguage { Unknown, English, Chinese, ChineseSimplified, ChineseTraditional, Other };

struct AppInfo {
  bool isEditor = false;  ///< running inside the engine's editor on macOS (never, for us)
  SystemLanguage systemLanguage = SystemLanguage::English;
  bool internetReachable = true;
  std::string platformName = "desktop";
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The scene that is running (the last one constructed and not yet destroyed).
  static Scene* Current();

  // --- nodes ---
  /// A new active node under parent (null: the scene root).
  Node* CreateNode(const std::string& name, Node* parent = nullptr);
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  /// First root of that name.
  Node* FindRoot(const std::string& name) const;
  /// Node by "/"-separated path from the roots.
  Node* FindPath(const std::string& path) const;
  /// First node of that name anywhere in the scene (depth first), inactive ones included.
  Node* FindAnywhere(const std::string& name) const;

  /// Puts a detached tree into the scene as the last root; its hooks start.
  Node* AddRoot(std::unique_ptr<Node> root);
  /// Deep copy of source with references remapped, not in any scene (loaders use it).
  std::unique_ptr<Node> CloneDetached(const Node* source);

  // --- templates ---
  /// Registers a template tree under a name; it never runs hooks.
  Node* AddTemplate(const std::string& name, std::unique_ptr<Node> root);
  Node* FindTemplate(const std::string& name) const;
  /// An empty template root to fill in (loaders use it).
  std::unique_ptr<Node> NewTemplateRoot(const std::string& name);
  /// Deep copy of source (a template or a live node) under parent; references inside the
  /// copied tree are remapped to the copies. The copy keeps the source's local placement.
  Node* Instantiate(const Node* source, Node* parent = nullptr);
  /// The same, then placed at a world position and rotation.
  Node* Instantiate(const Node* source, Vec3 position, Quat rotation, Node* parent = nullptr);
  /// Copies a template now for a later Instantiate of it, which then only has to place and start
  /// the copy: a frame with time to spare pays for the copying. Only templates are copied ahead
  /// (they do not change while the game runs); returns the number of nodes copied.
  size_t PrepareInstance(const Node* source);
  /// The copies of source made ahead and not yet taken.
  size_t PreparedCount(const Node* source) const;

  // --- destruction (deferred to the end of the frame) ---
  void Destroy(Node* n);
  void Destroy(Component* c);
  /// Runs the deferred destructions now (the frame does it last).
  void FlushDestroyed();

  // --- services ---
  // Held behind pointers so that including the scene does not include the clock, the random
  // numbers and the input state; files that use them include their headers.
  Time& time() { return *time_; }
  Random& random() { return *random_; }
  Input& input() { return *input_; }
  ScreenInfo& screen() { return screen_; }
  AppInfo& app() { return app_; }
  Host* host() const { return host_; }
  void SetHost(Host* h) { host_ = h; }
  PrefsStore* prefs() const { return prefs_; }
  void SetPrefs(PrefsStore* p) { prefs_ = p; }

  /// The system of type S, created on first use.
  template <class S>
  S& System() {
    if (SceneSystem* s = FindSystem(SystemKeyOf<S>())) return *static_cast<S*>(s);
    auto s = std::make_unique<S>(*this);
    S& ref = *s;
    AddSystem(SystemKeyOf<S>(), std::move(s));
    return ref;
  }
  /// The system of type S, or null when the scene has not made one.
  template <class S>
  S* FindSystem() const {
    return static_cast<S*>(FindSystem(SystemKeyOf<S>()));
  }
  /// The system of a type by its key, or null.
  SceneSystem* FindSystem(SystemKey key) const;
  /// Runs system type S at a stage too, after the table's own work there, in the order of these
  /// calls: for systems the engine's frame table does not name (tests, tools).
  template <class S>
  void JoinStage(FrameStage stage) {
    joined_.push_back({stage, SystemKeyOf<S>()});
  }

  // --- the frame ---
  /// One frame of realDelta seconds (clamped to 1/3 s): the rows of the frame table in order
  /// (FrameStages.cpp), from time and input to deferred destruction.
  void Frame(float realDelta);
  /// Sums each stage's time into times from now on (null: no clock is read); for benchmarks.
  void SetStageTimes(StageTimes* times) { stageTimes_ = times; }
  /// Tells every OnPauseChanged hook.
  void SetPaused(bool paused);
  /// Queues a host message for the nodes named nodeName; delivered at the start of the next frame.
  void PostHostMessage(const std::string& nodeName, const std::string& method, const std::string& msg);

  /// Bumped whenever a node of the scene moves or changes parent, or a component is added or
  /// goes: caches of what is derived from the tree (interface placement) hold while it stays.
  uint64_t treeVersion() const { return treeVersion_; }
  void NoteTreeChange() { ++treeVersion_; }

  // --- internal, used by Node and Component ---
  void OnComponentEnabled(Component* c);
  bool tearingDown() const { return tearingDown_; }

 private:
  friend class Node;
  void AddSystem(SystemKey key, std::unique_ptr<SceneSystem> s);
  void RunRows(std::span<const FrameRow> rows, bool fixedStep);
  void RunOwnStage(FrameStage stage);
  void RunSystemStage(SystemKey key, FrameStage stage, float dt);
  void RunFixedSteps();
  void RunHook(uint32_t bit);
  void RunFirstFrames();
  void DeliverHostMessages();
  void DestroyNow(Node* n);
  static void Retire(Component* c);
  std::unique_ptr<Node> TakeOrClone(const Node* source);

  std::vector<std::unique_ptr<Node>> roots_;
  std::map<std::string, std::unique_ptr<Node>> templates_;
  struct Prepared {
    Handle source;  // the template, checked by generation: its address may come back in another node
    std::vector<std::unique_ptr<Node>> copies;
  };
  std::map<const Node*, Prepared> prepared_;
  struct SystemSlot {
    SystemKey key;
    std::unique_ptr<SceneSystem> system;
  };
  std::vector<SystemSlot> systems_;  // in the order they were made
  struct JoinedStage {
    FrameStage stage;
    SystemKey system;
  };
  std::vector<JoinedStage> joined_;
  // Components per hook, in the order they were enabled; stale entries are skipped and dropped.
  std::vector<Handle> hookLists_[5];
  std::vector<Handle> pendingFirstFrame_;
  std::vector<Handle> pendingDestroy_;
  struct HostMessage {
    std::string node, method, msg;
  };
  std::vector<HostMessage> hostMessages_;
  std::unique_ptr<Time> time_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Input> input_;
  ScreenInfo screen_;
  AppInfo app_;
  Host* host_ = nullptr;
  PrefsStore* prefs_ = nullptr;
  StageTimes* stageTimes_ = nullptr;
  uint64_t treeVersion_ = 1;
  float fixedAccumulator_ = 0;
  float frameDelta_ = 0;  // the real time of the frame being run, for its Clock stage
  bool tearingDown_ = false;
  Scene* previous_ = nullptr;
};

}  // namespace morvane
