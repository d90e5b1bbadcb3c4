// The round mode of a map: builds the arena, runs the clock and sky, ends and settles rounds,
// and holds the rules of the game events. The interface sits here because each map carries its
// mode (MapGroup.h); the shipped mode, _2_DefaultMode, is round flow and lives in core/.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "framework/BoxedValue.h"

namespace morvane {

class GameManager;
class UnitBase;

class ModeBase : public Component {
  MORVANE_ABSTRACT_COMPONENT(ModeBase)
 public:
  /// Set each time the map is (re)selected.
  GameManager* gameManager = nullptr;
  void Init(GameManager* manager) { gameManager = manager; }

  virtual void InitGame() = 0;
  virtual void StartGame() = 0;
  virtual void ContinueGame() = 0;
  virtual void InGame() = 0;
  virtual void EndGame(std::function<void()> voidEvent) = 0;
  virtual void SettlementGame(std::string Msg) = 0;
  virtual void LifeGame() = 0;
  virtual void Event(const std::string& EventName, UnitBase* TargetUnit, UnitBase* SourceUnit,
                     BoxedValue _Object) = 0;
};

}  // namespace morvane
