/*
 * Gives a scene one shared access point, published by OnCreated, for events, sounds and timed
 * actions. Events without a hub are dropped silently, while sound and action calls go through Hub,
 * which logs an error. The named starters share one path: Prepare makes an action and swaps it
 * into IEPool, the starter sets its behaviour, and the scene's DelayedActionSystem runs it.
 * PlayVoice uses that path too, to keep a sound on its moving target.
 */
#include "framework/Public.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Public);

Public* Public::Instance = nullptr;

Public::Public(const Public& o) : Component(o), Fps(o.Fps), VoiceSources(o.VoiceSources) {}

void Public::OnCreated() {
  Instance = this;
  scene().time().SetTargetFrameRate(Fps);
}

void Public::OnDestroyed() {
  // If a newer hub has already taken over Instance, destroying the older one must not clear it.
  if (Instance == this) Instance = nullptr;
}

void Public::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("Fps", Fps);
  r.Field("VoiceSources", VoiceSources);
}

Public* Public::Hub(const char* operation) {
  if (!Instance) Log::Error(Log::Format("Public.%s: no hub in the scene", operation));
  return Instance;
}

DelayedActionSystem& Public::actions() {
  return scene().System<DelayedActionSystem>();
}

// --- game events ---

void Public::Event(const std::string& eventName, UnitBase* target, UnitBase* source,
                   const BoxedValue& value) {
  if (!Instance) return;  // nobody listens yet
  Instance->event_UnitAndUnit.Invoke(eventName, target, source, value);
}

Node* Public::Event(const std::string& className, const std::string& name) {
  if (!Instance) return nullptr;
  return Instance->event_getSundries.Invoke(className, name);
}

// --- sound ---

void Public::PlayVoice(const AudioClipRef& clip, float volume, float pitch, Vec3 pos, Node* target) {
  Public* hub = Hub("PlayVoice");
  if (!hub) return;
  AudioSource* channel = nullptr;
  // Channels are tried in list order, and references that no longer resolve are skipped.
  for (auto& s : hub->VoiceSources)
    if (AudioSource* a = s.Get(); a && !a->isPlaying()) {
      channel = a;
      break;
    }
  if (!channel) return;  // every channel busy: the sound is dropped
  channel->clip = clip;
  channel->SetVolume(volume);
  channel->SetPitch(pitch);
  // Set before playing so the backend starts the sound with its final blend.
  channel->spatialBlend = target ? 0.7f : 0.0f;
  if (Node* n = channel->node()) n->SetPosition(pos);
  channel->Play();
  if (!target) return;
  // The step outlives this call, so it holds references and resolves them each time instead of
  // keeping raw pointers.
  Ref<AudioSource> ch = channel;
  NodeRef follow = target;
  // The empty name keeps this out of IEPool, so several sounds can follow targets at once without
  // stopping each other. Following ends when the sound stops or either object is gone.
  keepTrueDoing("", [ch, follow]() {
    AudioSource* a = ch.Get();
    Node* t = follow.Get();
    if (!a || !a->isPlaying() || !t) return false;
    if (Node* n = a->node()) n->SetPosition(t->position());
    return true;
  });
}

// --- delayed actions ---

ActionStep Public::WaittingTimeToDo(float time, VoidEvent function) {
  // The check comes before the subtraction, so the function runs one step after time is used up:
  // 0.05 s at 0.02 s a step goes 0.03, 0.01, -0.01, and the fourth call fires. A time of zero or
  // less fires on the first call.
  return [time, function = std::move(function)](float dt) mutable {
    if (time <= 0) {
      if (function) function();
      return false;
    }
    time -= dt;
    return true;
  };
}

// floatEvent receives the time left after the subtraction, so its last value can be below zero:
// 0.05 s at 0.02 s a step reports 0.03, 0.01, -0.01, and the fourth call runs endFunction instead.
ActionStep Public::KeepTimeDoing(float time, FloatEvent floatEvent, VoidEvent endFunction) {
  return [time, floatEvent = std::move(floatEvent), endFunction = std::move(endFunction)](float dt) mutable {
    if (time <= 0) {
      if (endFunction) endFunction();
      return false;
    }
    time -= dt;
    if (floatEvent) floatEvent(time);
    return true;
  };
}

ActionStep Public::KeeppingTrueDoing(BoolEvent boolEvent, VoidEvent endFunction) {
  return [boolEvent = std::move(boolEvent), endFunction = std::move(endFunction)](float) {
    // An empty boolEvent counts as false, so the action ends on its first step.
    if (boolEvent && boolEvent()) return true;
    if (endFunction) endFunction();
    return false;
  };
}

// Unlike Prepare, this adds no type suffix to the key, and it stores the action even under an
// empty name.
std::shared_ptr<DelayedAction> Public::StartIE(const std::string& name, ActionStep step) {
  Public* hub = Hub("StartIE");
  if (!hub) return nullptr;
  std::shared_ptr<DelayedAction> action = hub->actions().Make();
  *action = DelayedAction(std::move(step));
  // Stored before the first step so that the step itself may replace or stop it by key.
  std::shared_ptr<DelayedAction>& slot = hub->IEPool[name];
  if (slot) slot->Stop();
  slot = action;
  hub->actions().Start(action);
  return action;
}

void Public::StopIE(const std::string& name, ToDoType type) {
  Public* hub = Hub("StopIE");
  if (!hub) return;
  hub->key_.assign(name);
  hub->key_ += ToDoTypeSuffix(type);
  // Uses find so that an unknown key adds no entry. The type must be the one the action was
  // started with, since Prepare built its key from the same suffix; a stopped action stays in the
  // pool.
  auto it = hub->IEPool.find(hub->key_);
  if (it != hub->IEPool.end() && it->second) it->second->Stop();
}

// Returns the action unstarted so the caller can set its behaviour first. A null result means
// there is no hub, which is why callers test it before using Instance.
std::shared_ptr<DelayedAction> Public::Prepare(const std::string& name, ToDoType type) {
  Public* hub = Hub(name.empty() ? "delayed action" : "StartIE");
  if (!hub) return nullptr;
  std::shared_ptr<DelayedAction> action = hub->actions().Make();
  if (name.empty()) return action;
  // The key is put together in a kept buffer: a key met before costs no allocation.
  hub->key_.assign(name);
  hub->key_ += ToDoTypeSuffix(type);
  std::shared_ptr<DelayedAction>& slot = hub->IEPool[hub->key_];
  if (slot) slot->Stop();
  slot = action;
  return action;
}

std::shared_ptr<DelayedAction> Public::WaitTimeToDo(float time, const std::string& name, VoidEvent function) {
  std::shared_ptr<DelayedAction> action = Prepare(name, ToDoType::WaitTimeToDo);
  if (!action) return nullptr;
  // Must precede Start, which runs the first step at once; with time <= 0 the function is called
  // before this method returns.
  action->SetWait(time, std::move(function));
  Instance->actions().Start(action);
  return action;
}

std::shared_ptr<DelayedAction> Public::keepTimeDoing(float time, const std::string& name, FloatEvent function,
                                                     VoidEvent endFunction) {
  std::shared_ptr<DelayedAction> action = Prepare(name, ToDoType::KeepTimeToDO);
  if (!action) return nullptr;
  action->SetKeepTime(time, std::move(function), std::move(endFunction));
  Instance->actions().Start(action);
  return action;
}

std::shared_ptr<DelayedAction> Public::keepTrueDoing(const std::string& name, BoolEvent boolFunction,
                                                     VoidEvent endFunction) {
  std::shared_ptr<DelayedAction> action = Prepare(name, ToDoType::KeepTrueToDo);
  if (!action) return nullptr;
  action->SetKeepTrue(std::move(boolFunction), std::move(endFunction));
  Instance->actions().Start(action);
  return action;
}

}  // namespace morvane
