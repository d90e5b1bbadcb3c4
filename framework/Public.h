// The scene framework's hub: the game-event channel, object pools, named delayed actions, sound
// channels, and helpers that find, show and hide child nodes by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "framework/BoxedValue.h"
#include "framework/DelayedAction.h"
#include "framework/HandlerList.h"

namespace morvane {

class Text;

class UnitBase;

/// The hub: one per scene, reached through Instance. The static operations act on Instance (and
/// do nothing, logging an error, before a hub exists); the node helpers and geometry need none.
class Public : public Component {
  MORVANE_COMPONENT(Public)
 public:
  Public() = default;
  /// A copy takes the scene fields only; subscriptions, pools and actions belong to the original.
  Public(const Public& o);

  /// The hub, set when it is created.
  static Public* Instance;

  /// The frame rate requested from the engine when the hub is created.
  int32_t Fps = 60;
  /// Sound channels for PlayVoice, in the order they are tried.
  std::vector<Ref<AudioSource>> VoiceSources;
  /// The game-event channel: the game manager subscribes first, the active map's mode second.
  HandlerList<Event_UnitAndUnit> event_UnitAndUnit;
  /// The scene-object lookup channel.
  HandlerList<GetSundriesEvent> event_getSundries;
  /// Pooled nodes by pool class, then by group, in the order they were made.
  std::map<std::string, std::map<std::string, std::vector<NodeRef>>> Pool;
  /// The action last started under each key; entries are replaced, never removed.
  std::map<std::string, std::shared_ptr<DelayedAction>> IEPool;

  void OnCreated() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;

  // --- game events ---
  /// Calls every game-event handler with the four arguments; nothing without a subscriber.
  static void Event(const std::string& EventName, UnitBase* UnitTarget, UnitBase* UnitSource,
                    const BoxedValue& _Object = {});
  /// The scene node the lookup channel answers (the last handler's answer), or null.
  static Node* Event(const std::string& Class, const std::string& Name);

  // --- object pools ---
  /// Appends the node to the group (both created when missing) unless it is already there.
  static void AddPool(const std::string& ClassName, const std::string& GroupName, Node* Object);
  /// The first node of the group whose own active flag is off, or null.
  static Node* GetPool(const std::string& ClassName, const std::string& GroupName);
  /// How many nodes of the group GetPool could hand out.
  static size_t FreeInPool(const std::string& ClassName, const std::string& GroupName);
  /// Takes a free pooled node of the group, or makes one from the template Object, and places it:
  /// active, template's local scale, at Position under Parent (world kept), uniform scale Size
  /// when Size > 0, then Event on it. With isNew the group is destroyed first.
  static Node* Creat(const std::string& ClassName, const std::string& GroupName, const Node* Object,
                     Vec3 Position, bool isNew, float Size, Node* Parent, const ObejctEvent& Event = {});
  /// Destroys every node of the group, last first, and forgets the group.
  static void DestroyGroup(const std::string& ClassName, const std::string& GroupName);
  /// Deactivates every node of the group, first to last; they stay pooled.
  static void ClearGroup(const std::string& ClassName, const std::string& GroupName);
  /// Deactivates every active node of every group of the class; they stay pooled.
  static void ClearClass(const std::string& ClassName);
  /// Destroys every node of every group of the class and forgets the class.
  static void DestroyClass(const std::string& ClassName);

  // --- sound ---
  /// Plays Clip on the first channel that is not playing (dropped when all are busy), flat at Pos;
  /// with a Target, partly positional (0.7) and following the target while it plays.
  static void PlayVoice(const AudioClipRef& Clip, float Volume, float Pitch, Vec3 Pos,
                        Node* Target = nullptr);

  // --- delayed actions (an empty Name starts the action without a key) ---
  /// Runs Function once, after time seconds of frame time (inside this call when time <= 0).
  static std::shared_ptr<DelayedAction> WaitTimeToDo(float time, const std::string& Name, VoidEvent Function);
  /// Calls Function(remaining) now and once per frame for time seconds, then endFunction a frame later.
  static std::shared_ptr<DelayedAction> keepTimeDoing(float time, const std::string& Name,
                                                      FloatEvent Function, VoidEvent endFunction = {});
  /// Calls boolFunction now and once per frame while it returns true, then endFunction.
  static std::shared_ptr<DelayedAction> keepTrueDoing(const std::string& Name, BoolEvent boolFunction,
                                                      VoidEvent endFunction = {});
  /// Starts IE under the key Name exactly as given; a running action of that key is stopped
  /// without its end. The first step runs inside this call.
  static std::shared_ptr<DelayedAction> StartIE(const std::string& Name, ActionStep IE);
  /// Stops the action under Name followed by the suffix of type, if there is one.
  static void StopIE(const std::string& Name, ToDoType type = ToDoType::None);
  /// The wait step function, not started.
  static ActionStep WaittingTimeToDo(float time, VoidEvent Function);
  /// The keep-for-a-time step function, not started.
  static ActionStep KeepTimeDoing(float time, FloatEvent floatEvent, VoidEvent endFunction);
  /// The keep-while-true step function, not started.
  static ActionStep KeeppingTrueDoing(BoolEvent boolEvent, VoidEvent endFunction);

  // --- node helpers (names compared exactly) ---
  /// Pre-order over GranFatherTransform and its descendants, inactive ones included: the first node
  /// named ChildName whose parent is named FatherName (parent not checked without one).
  static Node* GetChild(Node* GranFatherTransform, std::string_view ChildName,
                        std::optional<std::string_view> FatherName = std::nullopt);
  /// The component K on the node GetChild finds, or null.
  template <class K>
  static K* GetChild(Node* GranFatherTransform, std::string_view ChildName,
                     std::optional<std::string_view> FatherName = std::nullopt) {
    Node* n = GetChild(GranFatherTransform, ChildName, FatherName);
    return n ? n->GetComponent<K>() : nullptr;
  }
  /// Activates the direct children named Name (others active are deactivated with isCloseOther);
  /// returns the last child of that name, or null.
  static Node* OpenOnceChild(Node* FatherTransform, const std::string& Name, bool isCloseOther);
  /// Leaves exactly the direct children named in Names active; returns the last child named
  /// Names[0], or null. An empty Names changes nothing.
  static Node* OpenOnlyChilds(Node* FatherTransform, const std::vector<std::string>& Names);
  /// Deactivates every direct child whose name is in Names.
  static void CloseChild(Node* FatherTransform, const std::vector<std::string>& Names);

  // --- geometry ---
  /// v scaled to unit length (callers pass non-zero directions).
  static Vec3 GetUnitDirection(Vec3 v);
  /// (x, y, 0) scaled to unit length.
  static Vec3 GetUnitDirection(Vec2 v);
  /// A random point at a distance in [minDistance, maxDistance] from the origin: in space with
  /// is3D, otherwise on the ground plane (y = 0). Uses the engine's random generator.
  static Vec3 GetRandomPos(float minDistance, float maxDistance, bool is3D);
  /// Where the line through point along direct meets the plane (callers pass non-parallel lines).
  /// Width in pixels of a text element's current text: the sum of each character's advance at the
  /// element's font size in the normal style.
  static int GetTextWidth(const Text* tex);
  static Vec3 GetIntersectWithLineAndPlane(Vec3 point, Vec3 direct, Vec3 planeNormal, Vec3 planePoint);

 private:
  /// Instance, or null with an error logged for the operation named.
  static Public* Hub(const char* operation);
  /// A fresh action of the hub's, kept under Name and the suffix of type (stopping the one there)
  /// unless Name is empty; null without a hub.
  static std::shared_ptr<DelayedAction> Prepare(const std::string& Name, ToDoType type);
  DelayedActionSystem& actions();
  std::string key_;  // the key being put together
};

}  // namespace morvane
