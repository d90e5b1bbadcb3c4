// The physics world's insides: Bullet objects and the records that tie them to components.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/PartnerLists.h"
#include "engine/physics/internal/Shapes.h"

namespace morvane {
class Scene;
class Node;
class Rigidbody;
struct RaycastHit;
}  // namespace morvane

namespace morvane::physics_internal {

struct BodyRecord;

/// What the user index of a Bullet collision object says its user pointer is.
enum ObjectTag : int { kTagCollider = 1, kTagBody = 2 };

/// Broadphase groups. Static and kinematic solids meet only dynamic bodies and triggers, so
/// they never produce contacts among themselves (as in the engine the scenes come from).
enum Group : int {
  kGroupDynamic = 1,
  kGroupStatic = 2,
  kGroupKinematic = 4,
  kGroupTrigger = 16,
  kGroupAll = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger,
};

/// A query's hit on a collider, before it is made public; fraction along the cast.
struct QueryHit {
  ColliderRecord* r;
  float fraction;
  btVector3 point, normal;
};

class WorldImpl;

struct ColliderRecord {
  WorldImpl* world = nullptr;
  Collider* collider = nullptr;
  uint32_t serial = 0;  // registration order; orders events and query results
  size_t index = 0;     // in WorldImpl::colliders
  BodyRecord* body = nullptr;
  // Ancestors from the collider's node up to the body's node (or to the root, ending in null),
  // checked when the node's transform version changes to notice re-parenting.
  std::array<const Node*, 16> chain{};
  uint8_t chainLength = 0;
  bool chainOverflow = false;

  bool dirty = true;     // shape or placement to rebuild at the next sync
  bool built = false;    // has a shape in the world (standalone or as a compound child)
  bool trigger = false;  // as built
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<MeshShapeData> meshData;
  MeshRef mesh;  // kept alive while built from it
  uint32_t meshVersion = 0;
  float volume = 0;
  std::unique_ptr<btCollisionObject> object;      // standalone: static solids and all triggers
  int childIndex = -1;                            // solid collider of a body: index in its compound
  btTransform pose = btTransform::getIdentity();  // world pose (standalone) or pose in the body
  uint32_t poseStamp = 0;                         // changes whenever a standalone object is placed
  Vec3 builtScale;
  bool listedDirty = false;   // in WorldImpl::dirty_
  uint32_t pairs = 0;         // the touching pairs it is in (WorldImpl::pairs_ and standing_)
  int32_t standingWith = -1;  // the other side of each of its pairs in standing_ (a partner list)
  uint32_t queryStamp = 0;    // de-duplicates query results
  size_t querySlot = 0;
};

struct BodyRecord {
  WorldImpl* world = nullptr;
  Rigidbody* rb = nullptr;
  uint32_t serial = 0;
  size_t index = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderRecord*> members;   // every collider that belongs to the body
  std::vector<ColliderRecord*> children;  // compound child index -> collider (null once removed)
  bool inWorld = false;
  bool structureDirty = true;  // compound, kind or filter to rebuild (re-adds the body)
  bool propsDirty = true;      // mass, damping, gravity, locks
  bool poseDirty = false;      // the node moved: push its pose
  bool childrenMoved = false;  // a compound child moved: refresh the bounds
  bool aabbDirty = false;
  bool builtKinematic = false;
  bool sweptMove = false;  // the pose comes from MovePosition
  Vec3 com;                // centre of mass in the node's frame (without scale)
  Vec3 nodePos;
  Quat nodeRot;
  uint32_t nodeVersion = 0;
  btTransform lastSet = btTransform::getIdentity();  // the Bullet pose last written or read
};

/// Hands pairs with a trigger to the world's own overlap test; the rest go the usual way.
class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, WorldImpl* world);
  WorldImpl* world;
};

/// Bullet's pair cache, with the two passes over every pair that each removed object costs made
/// cheaper. Bullet cleans an object's pairs and then removes them, each time walking every pair.
/// Here each object's partners are known, so its pairs' places are found without a walk; the
/// cleaning notes them, and the removal that follows at once replays Bullet's walk from those
/// places only: the same pairs are cleaned and removed in the same order (a removal moves the last
/// pair into the gap), so the pairs keep the order Bullet would give them.
class PairCache : public btHashedOverlappingPairCache {
 public:
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
  void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                              btDispatcher* dispatcher) override;

 private:
  /// The places of the object's pairs, lowest first, into at_.
  void Places(btBroadphaseProxy* proxy);
  int32_t& ListOf(btBroadphaseProxy* p);

  uint64_t changes_ = 0;  // adds and removals (a sort is made of them)
  // Where the last cleaned object's pairs were, valid while changes_ is still cleanedAt_.
  btBroadphaseProxy* cleaned_ = nullptr;
  uint64_t cleanedAt_ = 0;
  std::vector<int> at_;
  PartnerLists<btBroadphaseProxy*> partners_;
  std::vector<int32_t> lists_;  // each proxy's list of partners, by its unique id
};

/// Rejects pairs of colliders of the same body.
struct SameBodyFilter : public btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

class WorldImpl {
 public:
  explicit WorldImpl(Scene& scene);
  ~WorldImpl();

  // --- registration (components call these) ---
  void RegisterCollider(Collider* c);
  void UnregisterCollider(Collider* c, bool deliverEnds);
  void RegisterBody(Rigidbody* rb);
  void UnregisterBody(Rigidbody* rb);
  /// The collider's shape or placement changed: it is rebuilt at the next sync.
  void MarkDirty(ColliderRecord* r);

  // --- the step ---
  /// Pushes every change of nodes, colliders and bodies into Bullet. Before a step it also applies
  /// MovePosition and leaves the bounds of active objects to the step.
  void Sync(bool forStep);
  void Step(float dt);
  void Pull();
  void GatherContacts();
  /// Delivers queued events, unless a delivery is already under way (it then takes them).
  void Drain();

  // --- queries ---
  void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, bool triggers,
                  std::vector<RaycastHit>& out);
  void OverlapSphere(Vec3 center, float radius, uint32_t mask, bool triggers, std::vector<Collider*>& out);
  void BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance,
                  uint32_t mask, bool triggers, std::vector<RaycastHit>& out,
                  bool (*keep)(const Collider*) = nullptr);

  /// The collider of a Bullet object (child index for bodies), or null.
  ColliderRecord* Map(const btCollisionObject* o, int index) const;
  static BodyRecord* OwnerOf(const btCollisionObject* o);
  /// Whether a query with this layer mask and trigger choice takes the collider.
  bool Accept(const ColliderRecord* r, uint32_t mask, bool triggers) const;
  /// Whether a query looks at a Bullet object at all (a body's children are checked per hit).
  bool AcceptObject(const btCollisionObject* o, uint32_t mask, bool triggers) const;

  /// Records the overlaps of a broadphase pair in which at least one object is a trigger.
  void TriggerPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher);
  /// Lists or unlists a standing overlap of two standalone objects (see standing_).
  void SetStanding(ColliderRecord* a, ColliderRecord* b, bool on);
  static ColliderRecord* TriggerOf(const btCollisionObject* o);

  btDiscreteDynamicsWorld& world() { return world_; }
  Scene& scene() { return scene_; }

 private:
  friend class morvane::Collider;
  friend class morvane::Rigidbody;

  enum EventType : uint8_t { kHitEnd, kOverlapEnd, kHitBegin, kOverlapBegin };
  struct Pair {
    uint64_t key;  // low serial << 32 | high serial
    bool overlap;
    bool unlisted;  // a standing overlap that Bullet has let go of since the last step
    ColliderRecord* a;
    ColliderRecord* b;
    bool operator<(const Pair& o) const { return key != o.key ? key < o.key : overlap < o.overlap; }
    bool operator==(const Pair& o) const { return key == o.key && overlap == o.overlap; }
  };
  struct Event {
    EventType type;
    Ref<Collider> a, b;
    NodeRef aBody, bBody;
  };

  BodyRecord* FindOwner(ColliderRecord* r);
  bool ChainValid(const ColliderRecord* r) const;
  void SetOwner(ColliderRecord* r, BodyRecord* owner);
  void Reresolve(ColliderRecord* r);
  void DetachFromWorld(ColliderRecord* r);
  void Rebuild(ColliderRecord* r);
  void UpdatePose(ColliderRecord* r);
  btTransform ColliderPose(const ColliderRecord* r) const;
  btTransform PoseInBody(const BodyRecord* b, const btTransform& world) const;
  void RebuildBody(BodyRecord* b);
  void ApplyProps(BodyRecord* b, bool fresh);
  void PushBodyPose(BodyRecord* b);
  void RefreshNodePose(BodyRecord* b);
  void Compact();
  void EndPairsOf(ColliderRecord* r);
  /// Drops r's pairs without ending them.
  void ForgetPairsOf(ColliderRecord* r);
  /// Removes r's pairs from the list, queueing their end events when asked.
  void DropPairsOf(ColliderRecord* r, bool tellEnd);
  /// Moves r's pairs from a sorted list to out, in order.
  static void TakePairsOf(ColliderRecord* r, std::vector<Pair>& list, std::vector<Pair>& out);
  /// The same for its standing overlaps.
  void TakeStandingOf(ColliderRecord* r, std::vector<Pair>& out);
  /// Brings the standing overlaps up to date, noting which ended and began.
  void GatherStanding();
  void ChangeStandingInPlace();
  void MergeStanding();
  static constexpr size_t kFewStandingChanges = 8;
  /// Queues the ends or begins of two sorted lists in the order of their pairs.
  void EnqueueInOrder(const std::vector<Pair>& x, const std::vector<Pair>& y, bool ends);
  bool StillTouching(const ColliderRecord* a, const ColliderRecord* b);
  const btCollisionObject* ObjectOf(const ColliderRecord* r) const;
  btTransform ShapeTransform(const ColliderRecord* r) const;
  void Enqueue(EventType type, ColliderRecord* a, ColliderRecord* b);
  void Deliver(const Event& e);

  Scene& scene_;
  btDefaultCollisionConfiguration config_;
  Dispatcher dispatcher_;
  PairCache pairCache_;
  btDbvtBroadphase broadphase_{&pairCache_};
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  SameBodyFilter filter_;
  MeshShapeCache meshes_;

  std::vector<ColliderRecord*> colliders_;  // registration order; null entries until compacted
  // The node and transform version of each collider, side by side with colliders_: the per-sync
  // scan for moved nodes then touches only this array and the nodes.
  struct Watch {
    const Node* node;
    uint32_t version;
  };
  std::vector<Watch> watch_;
  std::vector<ColliderRecord*> dirty_;
  std::vector<ColliderRecord*> meshColliders_;  // their meshes may change under them
  std::vector<BodyRecord*> bodies_;
  std::unordered_map<const Node*, BodyRecord*> bodyByNode_;
  std::vector<std::unique_ptr<btCollisionShape>> retired_;  // freed once no compound holds them
  std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds_;
  bool needsCompact_ = false;
  bool forStep_ = false;
  uint32_t nextSerial_ = 1;
  uint32_t poseClock_ = 0;

  std::vector<Pair> pairs_, scratch_, kept_, merged_;
  std::vector<std::pair<ColliderRecord*, ColliderRecord*>> overlaps_;  // found during the step
  // The overlaps of standalone pairs (a trigger with a static solid or another trigger), sorted,
  // kept from step to step: a pair's cached answer lists and unlists it, and so does Bullet freeing
  // the pair. Most are scenery lying in scenery, several hundred that would be sorted every step.
  // They are not in pairs_, which holds the step's other touching pairs. Unlisting marks the
  // entry, listing adds to standingAdded_; the next gathering of contacts sorts those in and ends
  // the marked ones. The colliders' pair counts take in both lists.
  std::vector<Pair> standing_, standingAdded_, standingEnds_, standingBegins_;
  std::vector<Pair> standingGone_;  // unlisted in standing_ since the last gathering
  PartnerLists<ColliderRecord*> standingWith_;
  bool standingChanged_ = false;
  bool standingDropped_ = false;  // entries taken with their collider (a null) are still in standing_
  std::vector<Pair> ends_, begins_, dropped_;
  std::vector<Event> queue_;
  bool delivering_ = false;

  // query scratch
  uint32_t queryStamp_ = 0;
  std::vector<const btCollisionObject*> candidates_;
  std::vector<ColliderRecord*> found_, start_;
  std::vector<QueryHit> hits_;
  void OverlapShape(const btCollisionShape* shape, const btTransform& t, uint32_t mask, bool triggers,
                    uint32_t stamp, std::vector<ColliderRecord*>& out);
};

}  // namespace morvane::physics_internal
