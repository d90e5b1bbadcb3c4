/*
 * Fills an AdData from JSON text, checking type and range member by member, so that one bad value
 * costs just its own field.
 */
#include "services/AdData.h"
#include "engine/io/JsonParse.h"

#include <nlohmann/json.hpp>

namespace morvane {

namespace {

void ReadBool(const nlohmann::json& j, const char* name, bool& v) {
  auto it = j.find(name);
  if (it != j.end() && it->is_boolean()) v = it->get<bool>();
}

void ReadInt(const nlohmann::json& j, const char* name, int32_t& v) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number_integer()) return;
  // The parser stores non-negative integers as unsigned, so 40 takes this branch and -5 the signed
  // one below. Read as int64_t, a huge unsigned value could wrap to a small negative one and pass
  // the range test. 3000000000 leaves v as it was.
  if (it->is_number_unsigned()) {
    auto u = it->get<uint64_t>();
    if (u <= static_cast<uint64_t>(INT32_MAX)) v = static_cast<int32_t>(u);
    return;
  }
  auto s = it->get<int64_t>();
  if (s >= INT32_MIN && s <= INT32_MAX) v = static_cast<int32_t>(s);
}

}  // namespace

bool AdData::FromJson(const std::string& text, AdData& out) {
  nlohmann::json j = ParseJson(text);
  // Checked before the first write, so out is untouched when the result is false.
  if (j.is_discarded() || !j.is_object()) return false;
  ReadBool(j, "busyAd", out.busyAd);
  ReadBool(j, "isReview", out.isReview);
  ReadInt(j, "reviewTim", out.reviewTim);
  ReadInt(j, "ngsCount", out.ngsCount);
  ReadInt(j, "minNgsTim", out.minNgsTim);
  ReadInt(j, "ngsTim", out.ngsTim);
  ReadBool(j, "banner", out.banner);
  ReadInt(j, "rankScope", out.rankScope);
  ReadInt(j, "SkinMaxUnlock", out.SkinMaxUnlock);
  return true;
}

}  // namespace morvane
