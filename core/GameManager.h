// The base of the game manager: the global state, the scene registries, the map, the camera and the
// named counters. The game's concrete manager is _2_GameManager.
#pragma once

#include <string>

#include "core/GameState.h"
#include "engine/core/Component.h"
#include "framework/BoxedValue.h"
#include "framework/Steper.h"
#include "framework/Sundries.h"
#include "world/MapGroup.h"

namespace morvane {

class CameraControllerBase;
class UnitBase;

class GameManager : public Component {
  MORVANE_ABSTRACT_COMPONENT(GameManager)
 public:
  static GameManager* Instance;

  GameState gameState = GameState::None;
  GameState _gameState() const { return gameState; }
  /// A continue may still be offered in this round.
  bool canRelife = false;
  Sundries sundries;
  /// Set by the camera component when it is created.
  Ref<CameraControllerBase> MainCamera;
  MapGroup Map;
  Steper steper;
  /// The phone-shake (vibration) option.
  bool isShake = false;

  virtual void ChangeMap(const std::string& Name) = 0;
  virtual void ChangeMap(const MapData& mapData) = 0;
  virtual void WorkingGameState() = 0;
  virtual void ChangeGameState(GameState gameState, const std::string& Msg) = 0;
  virtual void Event(const std::string& EventName, UnitBase* TargetUnit, UnitBase* SourceUnit,
                     BoxedValue _Object) = 0;

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFrame() override { WorkingGameState(); }
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
