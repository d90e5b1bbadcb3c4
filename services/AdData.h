// The remote configuration record fetched through the ads channel.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Reflect.h"

namespace morvane {

struct AdData {
  bool busyAd = true;
  bool isReview = true;
  int32_t reviewTim = 2;
  int32_t ngsCount = 3;
  int32_t minNgsTim = 40;
  int32_t ngsTim = 100;
  bool banner = true;
  /// The time scope sent when the leaderboard is shown.
  int32_t rankScope = 0;
  /// How many skins the shop offers for coins (the game manager's copy).
  int32_t SkinMaxUnlock = 1;

  /// Reads a JSON object, members matched to fields by exact name; members that are missing or
  /// of another type leave their field as it is. False when the text is not a JSON object.
  static bool FromJson(const std::string& text, AdData& out);

  void Reflect(Reflector& r) {
    r.Field("busyAd", busyAd);
    r.Field("isReview", isReview);
    r.Field("reviewTim", reviewTim);
    r.Field("ngsCount", ngsCount);
    r.Field("minNgsTim", minNgsTim);
    r.Field("ngsTim", ngsTim);
    r.Field("banner", banner);
    r.Field("rankScope", rankScope);
    r.Field("SkinMaxUnlock", SkinMaxUnlock);
  }
};

}  // namespace morvane
