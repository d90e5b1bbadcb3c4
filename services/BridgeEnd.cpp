/*
 * Keeps one live component per bridge kind and turns raw host messages into a kind and a payload.
 */
#include "services/BridgeEnd.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "services/TesselAds.h"

namespace morvane {

bool BridgeEnd::Claim(Component& c) {
  if (alreadyCreate_) {
    c.scene().Destroy(c.node());
    return false;
  }
  alreadyCreate_ = true;
  owner_ = &c;
  return true;
}

void BridgeEnd::Release(const Component& c) {
  // A duplicate is destroyed while the owner lives on, and must not free the kind.
  if (owner_ != &c) return;
  owner_ = nullptr;
  alreadyCreate_ = false;
}

bool BridgeEnd::Read(const std::string& msg, int& type, std::string& payload) const {
  if (ParseHostResult(msg, type, payload)) return true;
  Log::Debug(std::string(name_) + " ignores \"" + msg + "\"");
  return false;
}

}  // namespace morvane
