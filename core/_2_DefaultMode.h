// The game's round mode: builds the arena, spawns the opponents around the player, runs the clock
// and the sky, ends a round when time runs out, builds the settlement screen, and carries the rules
// of the game events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "world/ModeBase.h"

namespace morvane {

class Material;
class _2_GameManager;
class _2_UnitController;
class _2_UnitBase;

class _2_DefaultMode : public ModeBase {
  MORVANE_COMPONENT(_2_DefaultMode)
 public:
  /// Opponents on devices of high or unknown performance; also the divisor of the spawn yaws.
  int32_t EnemyCount = 0;
  /// Seconds left in the round.
  float _countDownTime = 0;
  /// The sky level: the first entry of LevelDistance beyond the camera's distance factor.
  int32_t Level = 0;
  /// Camera distances at which the sky levels change.
  std::vector<float> LevelDistance;
  /// The sky; its "_Blend" mixes ground sky (0) and space (1).
  std::shared_ptr<Material> SkyBoxMaterial;

  /// gameManager as the game's manager.
  _2_GameManager* _gameManager() const;

  void InitGame() override;
  void StartGame() override;
  void ContinueGame() override;
  void InGame() override {}
  void EndGame(std::function<void()> voidEvent) override;
  void SettlementGame(std::string Msg) override;
  void LifeGame() override;
  /// The rules of the game events.
  void Event(const std::string& EventName, UnitBase* TargetUnit, UnitBase* SourceUnit,
             BoxedValue _Object) override;

  /// Puts the map's scenery on the layers named by their levels.
  void CreatScene();
  /// SourceUnit runs to TargetUnit and mounts it (Sign is not used).
  void FollowUnitAndRide(_2_UnitController* TargetUnit, _2_UnitController* SourceUnit,
                         const std::string& Sign);

  void Reflect(Reflector& r) override;

 private:
  // One rule per event (core/_2_DefaultMode_Events.cpp).
  void OnInitCreat(_2_UnitBase* T);
  void OnTouch(_2_UnitBase* T, UnitBase* S);
  void OnAttack(UnitBase* S);
  void OnAfterKill(_2_UnitController* S, int32_t n);
  void OnWeaponSizeChange(_2_UnitController* S);
  void OnKill(UnitBase* T, _2_UnitController* S);
  /// False when the hit was dropped (a miss).
  bool OnBeAttacked(UnitBase* T, _2_UnitController* S);
  void OnFall(_2_UnitController* T);
  void OnFallHorse(_2_UnitController* T, _2_UnitController* S);
  void OnRideHorse(_2_UnitController* T, _2_UnitController* S);
  void OnDead(_2_UnitController* T, UnitBase* S);
  void SpinUniverse(float dt);
};

}  // namespace morvane
