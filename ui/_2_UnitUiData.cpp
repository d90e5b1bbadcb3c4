/*
 * Reads a unit's weapon size as its score and turns it into display text. Score_string goes
 * through Score, which refreshes ShowScore, and formats again only when the value's bits differ
 * from the cached ones. While Unit holds no _2_UnitController, the last ShowScore is used.
 */
#include "ui/_2_UnitUiData.h"

#include <cstdio>
#include <cstring>

#include "engine/scene_data/ComponentRegistry.h"
#include "units/_2_UnitController.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(UnitUiDataBase);
MORVANE_REGISTER_COMPONENT(_2_UnitUiData);

void UnitUiDataBase::Reflect(Reflector& r) {
  r.Field("Unit", Unit);
  r.Field("Ui", Ui);
}

float _2_UnitUiData::Score() {
  if (auto* u = dynamic_cast<_2_UnitController*>(Unit.Get())) ShowScore = u->WeaponSize;
  return ShowScore;
}

std::string _2_UnitUiData::Score_string() {
  const float score = Score();
  // Compared bit for bit: -0 and 0 print differently, and a NaN never equals itself.
  if (formattedText_.empty() || std::memcmp(&score, &formatted_, sizeof score) != 0) {
    // Room for the longest finite float: sign, 39 digits and ".00M" make 44 characters plus the
    // terminator. A score of 1.5 gives "1.50M".
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2fM", static_cast<double>(score));
    formatted_ = score;
    formattedText_ = buf;
  }
  return formattedText_;
}

void _2_UnitUiData::Init(_2_UnitController* Unit_) {
  Unit = Unit_;
}

void _2_UnitUiData::Reflect(Reflector& r) {
  UnitUiDataBase::Reflect(r);
  r.Field("UserName", UserName);
  r.Field("TeamColor", TeamColor);
  r.Field("SelfColor", SelfColor);
  r.Field("UnitSkinName", UnitSkinName);
  r.Field("VoiceDatas", VoiceDatas);
  r.Field("ShowScore", ShowScore);
}

}  // namespace morvane
