// The base of the opponents' decision logic; one instance in the scene.
#pragma once

#include "engine/core/Component.h"

namespace morvane {

class EnemyAiData;

/// Runs one frame of an opponent's decisions.
class AiLogicBase : public Component {
  MORVANE_ABSTRACT_COMPONENT(AiLogicBase)
 public:
  /// The scene's decision logic, set when it is created.
  static AiLogicBase* Instance;

  /// One frame of decision or behaviour for one opponent.
  virtual void AiLogic(EnemyAiData* AiUnit) = 0;

  void OnCreated() override { Instance = this; }
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace morvane
