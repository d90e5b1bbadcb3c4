// The hub's object pools: spawned nodes are deactivated to free them and reused in list order.
#include "engine/core/Scene.h"
#include "framework/Public.h"

namespace morvane {

namespace {

// Looks up with find instead of operator[], so asking about an unknown class or group leaves no
// empty entry behind. The pointer leads into hub.Pool itself and is good only until that group is
// erased.
std::vector<NodeRef>* FindGroup(Public& hub, const std::string& className, const std::string& groupName) {
  auto c = hub.Pool.find(className);
  if (c == hub.Pool.end()) return nullptr;
  auto g = c->second.find(groupName);
  return g == c->second.end() ? nullptr : &g->second;
}

// A node destroyed behind the pool's back (or about to be) is never handed out again.
bool Free(const Node* n) {
  return n && !n->IsDestroyPending() && !n->activeSelf();
}

// Takes a list the caller has already detached from hub.Pool, so hooks that touch the pools
// meanwhile cannot change what is being walked. Refs whose node is already gone are skipped.
void DestroyLastFirst(Scene& scene, const std::vector<NodeRef>& nodes) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (Node* n = it->Get()) scene.Destroy(n);
}

// Hooks run by a deactivation may spawn into the pools, so the nodes are gathered first.
void DeactivateAll(const std::vector<NodeRef>& nodes) {
  for (const NodeRef& r : nodes)
    if (Node* n = r.Get(); n && n->activeSelf()) n->SetActive(false);
}

}  // namespace

// The first node of a new class or group creates the map entries. The scan keeps a node from being
// listed twice within one group, but does not look at other groups.
void Public::AddPool(const std::string& className, const std::string& groupName, Node* object) {
  Public* hub = Hub("AddPool");
  if (!hub || !object) return;
  std::vector<NodeRef>& list = hub->Pool[className][groupName];
  for (const NodeRef& r : list)
    if (r == object) return;
  list.push_back(object);
}

// Does not activate or reserve the node: two calls in a row return the same one until somebody
// switches it on, which Creat does.
Node* Public::GetPool(const std::string& className, const std::string& groupName) {
  Public* hub = Hub("GetPool");
  if (!hub) return nullptr;
  std::vector<NodeRef>* list = FindGroup(*hub, className, groupName);
  if (!list) return nullptr;
  for (const NodeRef& r : *list)
    if (Node* n = r.Get(); Free(n)) return n;
  return nullptr;
}

size_t Public::FreeInPool(const std::string& className, const std::string& groupName) {
  Public* hub = Hub("FreeInPool");
  if (!hub) return 0;
  std::vector<NodeRef>* list = FindGroup(*hub, className, groupName);
  if (!list) return 0;
  size_t n = 0;
  for (const NodeRef& r : *list) n += Free(r.Get()) ? 1 : 0;
  return n;
}

// Reuses the first free node of the group, or instantiates one and lists it. With isNew the group
// is destroyed first, so GetPool finds no group and a fresh node is made.
Node* Public::Creat(const std::string& className, const std::string& groupName, const Node* object,
                    Vec3 position, bool isNew, float size, Node* parent, const ObejctEvent& event) {
  Public* hub = Hub("Creat");
  if (!hub || !object) return nullptr;
  if (isNew) DestroyGroup(className, groupName);
  Node* n = GetPool(className, groupName);
  if (!n) {
    n = hub->scene().Instantiate(object, position, Quat::Identity(), parent);
    if (!n) return nullptr;
    AddPool(className, groupName, n);
  }
  NodeRef keep = n;  // activation hooks may in principle destroy it
  // Activation comes before placement, so hooks run here on a reused node still see the position
  // and scale of its last use.
  n->SetActive(true);
  if (!keep) return nullptr;
  // A reused node may carry another scale from an earlier call, so it restarts from the
  // template's.
  n->SetLocalScale(object->localScale());
  n->SetPosition(position);
  n->SetParent(parent, true);
  // Set after SetParent, so this is the final local scale: 2 gives (2, 2, 2), while 0 or less
  // keeps the scale as it stands.
  if (size > 0) n->SetLocalScale(Vec3(size, size, size));
  if (event) event(n);
  // Read through keep again because the event may have destroyed the node.
  return keep.Get();
}

void Public::DestroyGroup(const std::string& className, const std::string& groupName) {
  Public* hub = Hub("DestroyGroup");
  if (!hub) return;
  auto c = hub->Pool.find(className);
  if (c == hub->Pool.end()) return;
  auto g = c->second.find(groupName);
  if (g == c->second.end()) return;
  // The list is moved out and its entry erased before any node is destroyed, so a hook that spawns
  // into the same group starts a new list.
  std::vector<NodeRef> nodes = std::move(g->second);
  c->second.erase(g);
  DestroyLastFirst(hub->scene(), nodes);
}

// The nodes stay listed and become free for GetPool, unlike with DestroyGroup.
void Public::ClearGroup(const std::string& className, const std::string& groupName) {
  Public* hub = Hub("ClearGroup");
  if (!hub) return;
  if (std::vector<NodeRef>* list = FindGroup(*hub, className, groupName))
    DeactivateAll(std::vector<NodeRef>(*list));
}

void Public::ClearClass(const std::string& className) {
  Public* hub = Hub("ClearClass");
  if (!hub) return;
  auto c = hub->Pool.find(className);
  if (c == hub->Pool.end()) return;
  std::vector<NodeRef> nodes;
  for (auto& [name, list] : c->second) nodes.insert(nodes.end(), list.begin(), list.end());
  DeactivateAll(nodes);
}

void Public::DestroyClass(const std::string& className) {
  Public* hub = Hub("DestroyClass");
  if (!hub) return;
  auto c = hub->Pool.find(className);
  if (c == hub->Pool.end()) return;
  // Same order as DestroyGroup, for the whole class: detach first, then destroy group by group in
  // name order.
  std::map<std::string, std::vector<NodeRef>> groups = std::move(c->second);
  hub->Pool.erase(c);
  for (auto& [name, list] : groups) DestroyLastFirst(hub->scene(), list);
}

}  // namespace morvane
