// A host that offers nothing: every command answers the empty text.
#pragma once

#include "engine/host/Host.h"

namespace morvane {

/// For platforms without a host application.
class NullHost : public Host {
 public:
  std::string InvokeAds(int, const std::string&) override { return ""; }
  std::string InvokeNative(int, const std::string&) override { return ""; }
};

}  // namespace morvane
