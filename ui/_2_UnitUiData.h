// The per-rider interface data: the name and colours shown for a rider, its voice pack and its own
// registry of attachments (rank strip, reach ring, ground circle, edge marker, name tag).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "framework/StringGroup.h"
#include "framework/Sundries.h"
#include "units/UnitBase.h"

namespace morvane {

class _2_UnitController;

/// A unit's interface data: the unit and its own registry.
class UnitUiDataBase : public Component {
  MORVANE_COMPONENT(UnitUiDataBase)
 public:
  /// The unit this data belongs to.
  Ref<UnitBase> Unit;
  /// The unit's interface pieces; group "Information" holds its rank strip "RankStrip_Case".
  Sundries Ui;

  /// Sets Unit.
  void GetUnit(UnitBase* Unit_) { Unit = Unit_; }
  void Reflect(Reflector& r) override;
};

/// The shipped game's rider data, one per rider node; it outlives pooling with the node.
class _2_UnitUiData : public UnitUiDataBase {
  MORVANE_COMPONENT(_2_UnitUiData)
 public:
  /// The name shown for the rider.
  std::string UserName;
  Rgba TeamColor;
  Rgba SelfColor;
  /// The unit skin the rider wears.
  std::string UnitSkinName;
  /// Voice settings; "VoicePackName" selects the rider's voice pack.
  StringGroup VoiceDatas;
  /// Last score read through Score().
  float ShowScore = 0;

  /// The rider's weapon size (also stored in ShowScore); ShowScore once the rider is gone.
  float Score();
  /// Score() as "F2" followed by "M".
  std::string Score_string();
  /// Sets Unit.
  void Init(_2_UnitController* Unit_);
  void Reflect(Reflector& r) override;

 private:
  // The last score formatted and its text: the rank board asks again and again for few values.
  float formatted_ = 0;
  std::string formattedText_;
};

}  // namespace morvane
