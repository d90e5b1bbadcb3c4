// Small lookups the round code shares: the player's unit and its stick, the interface root and its
// registry, the device class and the event log switch.
#pragma once

#include <string>
#include <string_view>

#include "core/RoundRules.h"
#include "engine/core/Node.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "framework/_2_ZorevevManager.h"
#include "ui/_2_UiController.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "world/ModeBase.h"

namespace morvane::round_access {

/// The player's unit, or null.
inline _2_UnitController* Player() {
  return _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
}

/// Turns the player's stick on or off.
inline void SetPlayerControl(bool on) {
  if (_2_PlayerController::Instance) _2_PlayerController::Instance->canControll = on;
}

/// The interface root node, or null.
inline Node* UiRoot() {
  return _2_UiController::Instance ? _2_UiController::Instance->node() : nullptr;
}

/// A top panel by name ("MenuPanel", "GamingPanel", ...), or null.
inline Node* UiPanel(const std::string& name) {
  if (!_2_UiController::Instance) return nullptr;
  if (ObjectPack* p = _2_UiController::Instance->uiPanels.Get(name)) return p->gameObject.Get();
  Node* root = UiRoot();
  return root ? root->Find(name) : nullptr;
}

/// An entry of the interface registry's "SceneObject" group, or null.
template <class K>
K* UiSceneObject(std::string_view name) {
  return _2_UiController::Instance ? _2_UiController::Instance->sundries.Get<K>("SceneObject", name)
                                   : nullptr;
}

/// The device's performance class as the spawning rules see it.
inline round_rules::DeviceClass Device() {
  if (!ZorevevBase::Instance) return round_rules::DeviceClass::Other;
  switch (ZorevevBase::Instance->_phonePerformance()) {
    case Performance::Low:
      return round_rules::DeviceClass::Low;
    case Performance::Middle:
      return round_rules::DeviceClass::Middle;
    default:
      return round_rules::DeviceClass::Other;
  }
}

/// Whether every recognised game event is to be logged.
inline bool LogEvents() {
  return _2_ZorevevManager::Instance && _2_ZorevevManager::Instance->isDebugLogEvent;
}

/// The component K on the node, or else on its first descendant that has one (inactive ones
/// included): attachment templates may keep their image or text one level down.
template <class K>
K* Part(Node* n) {
  if (!n) return nullptr;
  if (K* k = n->GetComponent<K>()) return k;
  return n->GetComponentInChildren<K>(true);
}

/// A node's name, or "" without one.
inline std::string NodeName(const Component* c) {
  return c && c->node() ? c->node()->name() : std::string();
}

}  // namespace morvane::round_access
