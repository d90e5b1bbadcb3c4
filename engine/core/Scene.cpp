/*
 * Owns the node trees of a scene and drives them frame by frame. Frame walks a table of rows, and
 * each row runs either a system's stage or one of the scene's own, such as first frames, hooks,
 * fixed steps or destruction. Enabled components enter per-hook lists, which hold weak handles
 * like the destruction queue, so an object that goes in the meantime reads as null and is skipped.
 * Destroy only marks and queues; the removal waits for FlushDestroyed. Templates live apart from
 * the roots, and Instantiate turns them into live trees by cloning or by taking a copy prepared
 * earlier.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/StageTimes.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace morvane {

namespace {

Scene* gCurrent = nullptr;

// A bit's position here is also the index of its list in hookLists_, so both must change together.
constexpr uint32_t kHookBitsInOrder[5] = {kHookFirstFrame, kHookFrame, kHookAfterFrame, kHookPhysicsStep,
                                          kHookPause};
// Kept in listed_ beside the hook bits, so it must differ from all of them. It marks a component
// that already waits in pendingFirstFrame_.
constexpr uint32_t kPendingFirstFrame = 1u << 16;

int HookIndex(uint32_t bit) {
  for (int i = 0; i < 5; ++i)
    if (kHookBitsInOrder[i] == bit) return i;
  // An unknown bit falls to index 0, the first-frame list, which OnComponentEnabled leaves empty.
  return 0;
}

// The originals and their copies, and the copied components, in the order they were made.
struct CloneRecord {
  RemapReflector::Pairs pairs;
  std::vector<Component*> components;
};

// Copies depth first and records every original with its copy, nodes and components alike, for the
// remapping in CloneDetached. A component pending destruction is left out and gets no pair, so a
// reference to it is not redirected.
std::unique_ptr<Node> CloneTree(const Node* src, CloneRecord& record) {
  auto n = std::make_unique<Node>(src->name());
  n->Reserve(src->components().size(), src->children().size());
  record.pairs.emplace_back(src, n.get());
  n->SetTag(src->tag());
  n->SetLayer(src->layer());
  n->SetLocalPosition(src->localPosition());
  n->SetLocalRotation(src->localRotation());
  n->SetLocalScale(src->localScale());
  if (!src->activeSelf()) n->SetActive(false);
  for (auto& c : src->components()) {
    if (c->IsDestroyPending()) continue;
    std::unique_ptr<Component> copy = c->CloneComponent();
    record.pairs.emplace_back(c.get(), copy.get());
    record.components.push_back(copy.get());
    n->AttachComponent(std::move(copy));  // not in a scene yet: no hooks run
  }
  for (auto& ch : src->children()) {
    n->AddChild(CloneTree(ch.get(), record));
  }
  return n;
}

}  // namespace

// The last hooks of a component that goes: disabled if it was enabled, destroyed if it was created.
void Scene::Retire(Component* c) {
  // Each flag is cleared before its hook runs, so a second Retire of the same component does
  // nothing. One that was never enabled or created hears nothing.
  if (c->enabledNotified_) {
    c->enabledNotified_ = false;
    c->OnDisabled();
  }
  if (c->created_) {
    c->created_ = false;
    c->OnDestroyed();
  }
}

Scene::Scene()
    : time_(std::make_unique<Time>()),
      random_(std::make_unique<Random>()),
      input_(std::make_unique<Input>()) {
  // Scenes nest: the newest becomes current, and its destructor hands the place back to the one
  // before it.
  previous_ = gCurrent;
  gCurrent = this;
}

Scene::~Scene() {
  // Every component hears OnDisabled and OnDestroyed while the whole tree still exists, so that
  // singletons clear themselves and nothing outlives the scene pointing into it.
  std::vector<Node*> order;
  for (auto& r : roots_) r->VisitPreOrder([&](Node* x) { order.push_back(x); });
  // Handles rather than pointers, because a hook may destroy nodes further along; those read null
  // and are skipped. Walking the pre-order list backwards reaches children before their parents.
  std::vector<Handle> handles;
  for (Node* n : order) handles.push_back(n->handle());
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    auto* x = static_cast<Node*>(it->Get());
    if (!x) continue;
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component* c = x->components_[i].get();
      Retire(c);
    }
  }
  tearingDown_ = true;
  prepared_.clear();
  roots_.clear();
  templates_.clear();
  while (!systems_.empty()) systems_.pop_back();  // the last made goes first
  if (gCurrent == this) gCurrent = previous_;
}

Scene* Scene::Current() {
  return gCurrent;
}

Node* Scene::CreateNode(const std::string& name, Node* parent) {
  auto n = std::make_unique<Node>(name);
  Node* raw = n.get();
  raw->scene_ = this;
  if (parent) {
    raw->SetSceneRecursive(parent->scene_, parent->isTemplate_);
    raw->parent_ = parent;
    parent->children_.push_back(std::move(n));
  } else {
    roots_.push_back(std::move(n));
  }
  raw->RecomputeActive(true);
  return raw;
}

Node* Scene::FindRoot(const std::string& name) const {
  for (auto& r : roots_)
    if (r->name() == name) return r.get();
  return nullptr;
}

// For "Hall/Door/Key" the root is "Hall" and the rest, "Door/Key", is resolved below it. Without a
// slash the whole text is a root name. Only the first root with that name is tried.
Node* Scene::FindPath(const std::string& path) const {
  size_t slash = path.find('/');
  Node* r = FindRoot(path.substr(0, slash));
  if (!r || slash == std::string::npos) return r;
  return r->FindPath(path.substr(slash + 1));
}

Node* Scene::FindAnywhere(const std::string& name) const {
  Node* found = nullptr;
  for (auto& r : roots_) {
    r->VisitPreOrder([&](Node* n) {
      // The visit goes on after a match, so the test of found keeps the first node in pre-order.
      if (!found && n->name() == name) found = n;
    });
    if (found) break;
  }
  return found;
}

std::unique_ptr<Node> Scene::NewTemplateRoot(const std::string& name) {
  auto n = std::make_unique<Node>(name);
  n->SetSceneRecursive(this, true);
  return n;
}

// A template of the same name is replaced and its tree destroyed, so plain pointers to the old one
// must not be kept.
Node* Scene::AddTemplate(const std::string& name, std::unique_ptr<Node> root) {
  root->SetSceneRecursive(this, true);
  root->parent_ = nullptr;
  Node* raw = root.get();
  templates_[name] = std::move(root);
  return raw;
}

Node* Scene::FindTemplate(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

Node* Scene::AddRoot(std::unique_ptr<Node> root) {
  Node* raw = root.get();
  raw->parent_ = nullptr;
  raw->SetSceneRecursive(this, false);
  roots_.push_back(std::move(root));
  raw->MarkTransformDirty();
  raw->RecomputeActive(true);
  return raw;
}

std::unique_ptr<Node> Scene::CloneDetached(const Node* source) {
  CloneRecord record;
  record.pairs.reserve(64);
  record.components.reserve(32);
  std::unique_ptr<Node> copy = CloneTree(source, record);
  // RemapReflector searches the pairs by binary search and needs them sorted by original.
  // Remapping waits until the whole tree is copied, since a reference may point at a node cloned
  // later. References to objects outside the source tree stay as they are.
  std::sort(record.pairs.begin(), record.pairs.end());
  RemapReflector remap(record.pairs);
  // Each copy's references are rewritten on their own, so the order they are visited in is free.
  for (Component* c : record.components) c->Reflect(remap);
  return copy;
}

// Clones a template ahead of time and returns the number of nodes made, or 0 when the source is
// null, not a template or from another scene. The copy is a snapshot: later changes to the
// template do not reach it.
size_t Scene::PrepareInstance(const Node* source) {
  if (!source || !source->isTemplate_ || source->scene_ != this) return 0;
  std::unique_ptr<Node> copy = CloneDetached(source);
  size_t nodes = 0;
  copy->VisitPreOrder([&nodes](Node*) { ++nodes; });
  Prepared& p = prepared_[source];
  // The map is keyed by address, which a new template may reuse after an old one is freed. The
  // handle tells them apart, and a mismatch drops the old copies.
  if (p.source != source->handle()) p = {source->handle(), {}};
  p.copies.push_back(std::move(copy));
  return nodes;
}

size_t Scene::PreparedCount(const Node* source) const {
  auto it = prepared_.find(source);
  return it != prepared_.end() && source && it->second.source == source->handle() ? it->second.copies.size()
                                                                                  : 0;
}

std::unique_ptr<Node> Scene::TakeOrClone(const Node* source) {
  auto it = prepared_.find(source);
  if (it == prepared_.end() || it->second.copies.empty()) return CloneDetached(source);
  if (it->second.source != source->handle()) {  // copies of a template that has gone
    prepared_.erase(it);
    return CloneDetached(source);
  }
  std::unique_ptr<Node> copy = std::move(it->second.copies.back());
  it->second.copies.pop_back();
  return copy;
}

Node* Scene::Instantiate(const Node* source, Node* parent) {
  if (!source) return nullptr;
  std::unique_ptr<Node> copy = TakeOrClone(source);
  Node* raw = copy.get();
  raw->SetSceneRecursive(this, false);
  raw->parent_ = parent;
  if (parent) {
    // Below a template the copy becomes part of that template.
    if (parent->isTemplate_) raw->SetSceneRecursive(this, true);
    parent->children_.push_back(std::move(copy));
  } else {
    roots_.push_back(std::move(copy));
  }
  raw->MarkTransformDirty();
  raw->RecomputeActive(true);
  return raw;
}

Node* Scene::Instantiate(const Node* source, Vec3 position, Quat rotation, Node* parent) {
  // Place before activation so that OnCreated and OnEnabled see the final placement.
  if (!source) return nullptr;
  std::unique_ptr<Node> copy = TakeOrClone(source);
  Node* raw = copy.get();
  raw->SetSceneRecursive(this, false);
  raw->parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(copy));
  } else {
    roots_.push_back(std::move(copy));
  }
  raw->MarkTransformDirty();
  raw->SetPosition(position);
  raw->SetRotation(rotation);
  raw->RecomputeActive(true);
  return raw;
}

// The node stays in the tree until the next flush, and the flag keeps it from being queued twice.
// Queuing a handle matters when a parent is destroyed first: the child's entry then reads null.
void Scene::Destroy(Node* n) {
  if (!n || n->destroyPending_) return;
  n->destroyPending_ = true;
  pendingDestroy_.push_back(n->handle());
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyPending_) return;
  c->destroyPending_ = true;
  NoteTreeChange();  // component lookups skip it from now on
  if (c->node_) c->node_->NotifyComponentState(c);
  pendingDestroy_.push_back(c->handle());
}

// For a node A with children B and C the hooks run on C, B, then A. Plain pointers and component
// iterators are held across these hooks, so a hook must queue removals through Destroy and must
// not add components to the node being retired.
void Scene::DestroyNow(Node* n) {
  NoteTreeChange();
  // Hooks first (children before parents), then the tree goes at once.
  std::vector<Node*> order;
  n->VisitPreOrder([&](Node* x) { order.push_back(x); });
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Node* x = *it;
    x->destroyPending_ = true;
    for (auto& c : x->components_) {
      c->destroyPending_ = true;
      Retire(c.get());
    }
  }
  std::unique_ptr<Node> self = n->DetachFromParent();
  self.reset();
}

void Scene::FlushDestroyed() {
  while (!pendingDestroy_.empty()) {
    std::vector<Handle> batch;
    // The swap leaves an empty queue for whatever the hooks destroy in turn, and the outer loop
    // repeats until nothing is added. Chains of destruction thus finish within one flush.
    batch.swap(pendingDestroy_);
    for (const Handle& h : batch) {
      Object* o = h.Get();
      if (!o) continue;
      if (auto* n = dynamic_cast<Node*>(o)) {
        DestroyNow(n);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        // Hooks run while the component still belongs to its node; only then is it taken out and
        // freed.
        Retire(c);
        NoteTreeChange();
        std::unique_ptr<Component> dead = c->node_->TakeComponent(c);
      }
    }
  }
}

void Scene::AddSystem(SystemKey key, std::unique_ptr<SceneSystem> s) {
  systems_.push_back({key, std::move(s)});
}

SceneSystem* Scene::FindSystem(SystemKey key) const {
  for (const SystemSlot& slot : systems_)
    if (slot.key == key) return slot.system.get();
  return nullptr;
}

// The bits in listed_ prevent duplicates: a component disabled and enabled again between two
// passes keeps its single entry and its place. Components without a first-frame hook are queued
// for it too, because RunHook passes over them until firstFrameDone_ is set.
void Scene::OnComponentEnabled(Component* c) {
  uint32_t mask = c->HookMask();
  for (int i = 0; i < 5; ++i) {
    uint32_t bit = kHookBitsInOrder[i];
    if (bit == kHookFirstFrame) continue;
    if ((mask & bit) && !(c->listed_ & bit)) {
      c->listed_ |= bit;
      hookLists_[i].push_back(c->handle());
    }
  }
  if (!c->firstFrameDone_ && !(c->listed_ & kPendingFirstFrame)) {
    c->listed_ |= kPendingFirstFrame;
    pendingFirstFrame_.push_back(c->handle());
  }
}

void Scene::RunFirstFrames() {
  if (pendingFirstFrame_.empty()) return;
  std::vector<Handle> batch;
  batch.swap(pendingFirstFrame_);
  for (const Handle& h : batch) {
    auto* c = static_cast<Component*>(h.Get());
    if (!c) continue;
    // Cleared before the activity test, so that a component found inactive can be queued again
    // when it is enabled. Those enabled during this pass go into the new queue and wait for the
    // next call.
    c->listed_ &= ~kPendingFirstFrame;
    if (c->firstFrameDone_ || !c->isActiveAndEnabled()) continue;  // re-queued when enabled again
    c->firstFrameDone_ = true;
    if (c->HookMask() & kHookFirstFrame) c->OnFirstFrame();
  }
}

void Scene::RunHook(uint32_t bit) {
  auto& list = hookLists_[HookIndex(bit)];
  // The count is fixed here, so components enabled by a hook join from the next pass. Entries are
  // read by index because such additions may reallocate the list.
  const size_t n = list.size();
  bool stale = false;
  for (size_t i = 0; i < n; ++i) {
    auto* c = static_cast<Component*>(list[i].Get());
    if (!c || !c->isActiveAndEnabled()) {
      stale = true;
      continue;
    }
    if (!c->firstFrameDone_) continue;  // waits for its first frame
    switch (bit) {
      case kHookFrame:
        c->OnFrame();
        break;
      case kHookAfterFrame:
        c->OnAfterFrame();
        break;
      case kHookPhysicsStep:
        c->OnPhysicsStep();
        break;
      default:
        break;
    }
  }
  if (!stale) return;
  // Compacts in place and keeps the order. If B is disabled in A, B, C, the list becomes A, C.
  // Clearing B's bit lets OnComponentEnabled list it again, at the end.
  size_t w = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    auto* c = static_cast<Component*>(list[i].Get());
    if (c && c->isActiveAndEnabled()) {
      list[w++] = list[i];
    } else if (c) {
      c->listed_ &= ~bit;
    }
  }
  list.resize(w);
}

// Runs at once rather than in a frame stage, and does not wait for firstFrameDone_, so a component
// may hear of a pause before its first frame.
void Scene::SetPaused(bool paused) {
  input_->NotePause(paused);  // a recording of the input keeps it with the frame that follows
  auto& list = hookLists_[HookIndex(kHookPause)];
  for (size_t i = 0; i < list.size(); ++i) {
    auto* c = static_cast<Component*>(list[i].Get());
    if (c && c->isActiveAndEnabled()) c->OnPauseChanged(paused);
  }
}

void Scene::PostHostMessage(const std::string& nodeName, const std::string& method, const std::string& msg) {
  hostMessages_.push_back({nodeName, method, msg});
}

// Every node with the given name gets the message, and one without a match is dropped. Messages
// posted during delivery wait for the next call. Targets are gathered first so that handlers do
// not change the tree during the visit, and the handle is checked before each component in case a
// handler destroyed the node.
void Scene::DeliverHostMessages() {
  if (hostMessages_.empty()) return;
  std::vector<HostMessage> batch;
  batch.swap(hostMessages_);
  for (auto& m : batch) {
    std::vector<Node*> targets;
    for (auto& r : roots_)
      r->VisitPreOrder([&](Node* n) {
        if (n->name() == m.node) targets.push_back(n);
      });
    for (Node* n : targets) {
      Handle h = n->handle();
      for (size_t i = 0; h.Get() && i < n->components_.size(); ++i)
        n->components_[i]->OnHostMessage(m.method, m.msg);
    }
  }
}

void Scene::Frame(float realDelta) {
  frameDelta_ = realDelta;
  RunRows(FrameRows(), false);
}

void Scene::RunRows(std::span<const FrameRow> rows, bool fixedStep) {
  using Clock = std::chrono::steady_clock;
  for (const FrameRow& row : rows) {
    // The fixed-step row is not timed itself: its rows are.
    StageTimes* times = row.stage == FrameStage::FixedSteps ? nullptr : stageTimes_;
    const Clock::time_point start = times ? Clock::now() : Clock::time_point{};
    // Read at each row: the frame's time is only known once its Clock row has run.
    const float dt = fixedStep ? Time::kFixedDeltaTime : time_->deltaTime();
    if (row.system)
      RunSystemStage(row.system, row.stage, dt);
    else
      RunOwnStage(row.stage);
    // By index: a stage's work may join more systems.
    for (size_t i = 0; i < joined_.size(); ++i)
      if (joined_[i].stage == row.stage) RunSystemStage(joined_[i].system, row.stage, dt);
    // The time covers the row's own work and that of the systems joined to its stage.
    if (times)
      times->Add(row.stage,
                 std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
  }
}

void Scene::RunSystemStage(SystemKey key, FrameStage stage, float dt) {
  // Looked up at every row, so that a system made earlier in the frame takes part from here on.
  if (SceneSystem* s = FindSystem(key)) s->RunStage(stage, dt);
}

void Scene::RunOwnStage(FrameStage stage) {
  switch (stage) {
    case FrameStage::Clock:
      time_->BeginFrame(frameDelta_);
      break;
    case FrameStage::Input:
      input_->BeginFrame();
      break;
    case FrameStage::HostMessages:
      DeliverHostMessages();
      break;
    case FrameStage::FirstFrames:
      RunFirstFrames();
      break;
    case FrameStage::FixedSteps:
      RunFixedSteps();
      break;
    case FrameStage::PhysicsStepHooks:
      RunHook(kHookPhysicsStep);
      break;
    case FrameStage::FrameHooks:
      RunHook(kHookFrame);
      break;
    case FrameStage::AfterFrameHooks:
      RunHook(kHookAfterFrame);
      break;
    case FrameStage::Destruction:
      FlushDestroyed();
      break;
    default:
      break;  // a system's stage
  }
}

// Carries leftover time between frames. With steps of 0.02 s, a frame of 0.05 s runs two and keeps
// about 0.01, and a second such frame runs three. A short frame may run none. The tolerance can
// leave the remainder slightly below zero, which the next frame makes up.
void Scene::RunFixedSteps() {
  fixedAccumulator_ += time_->deltaTime();
  // A tiny tolerance keeps 0.02 s steps from slipping a frame through rounding.
  while (fixedAccumulator_ >= Time::kFixedDeltaTime - 1e-5f) {
    fixedAccumulator_ -= Time::kFixedDeltaTime;
    RunRows(FixedStepRows(), true);
  }
}

}  // namespace morvane
