// The desktop host's settings file of any bytes, and the answers the game then reads from it: the
// rewarded video's readiness, the remote configuration (as the ads bridge reads it) and the share
// link.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "engine/host/DesktopHost.h"
#include "services/AdData.h"
#include "services/TesselAds.h"
#include "services/TesselNative.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  // The desktop host prints where a shared picture went.
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  fuzz::ClearScratch();  // a refused file leaves a copy beside it; they would pile up
  const std::string path = fuzz::ScratchDir() + "/host.json";
  fuzz::WriteBytes(path, data, size);

  DesktopHost host(path);
  const std::string ready = host.InvokeAds(TesselAds::TA_IS_AV_CACHE, "");
  MORVANE_FUZZ_CHECK(ready == "true" || ready == "false", "readiness is true or false");
  const std::string config = host.InvokeAds(TesselAds::TA_GET_UM_OLPARAMS, "mvn_data");
  if (!config.empty()) {
    AdData ad;
    MORVANE_FUZZ_CHECK(AdData::FromJson(config, ad), "a configuration the host gives is one the game reads");
  }
  const std::string link = host.InvokeNative(TesselNative::TN_GETSHARELINK, "");
  MORVANE_FUZZ_CHECK(link == host.shareLink(), "the share link is the settings' one");
  host.InvokeNative(TesselNative::TN_SHOWSHARE, TesselNative::ShareMessage("text", link, "/tmp/share.png"));
  MORVANE_FUZZ_CHECK(host.lastSharedPicture() == "/tmp/share.png", "the shared picture's path reads back");
  return 0;
}
