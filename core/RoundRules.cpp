/*
 * Turns a round's raw figures, such as hits, sizes, seconds and ranks, into growth factors, layer
 * masks, texts, layouts and positions. No function keeps state between calls; those that draw
 * advance the caller's generator, and DrawSpawnColor also appends to the caller's used list. How
 * many draws happen depends on the arguments, so adding, dropping or reordering one shifts the
 * later results from the same seed.
 */
#include "core/RoundRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "progression/CoinMath.h"

namespace morvane::round_rules {

float GrowthFactor(int n) {
  // Three gentler slopes that join where they meet (1.03^3, then × 1.02^3, then × 1.015^6).
  if (n < 3) return std::pow(1.03f, static_cast<float>(n));
  if (n <= 5) return 1.0927269f * std::pow(1.02f, static_cast<float>(n - 3));
  if (n <= 11) return 1.1596105f * std::pow(1.015f, static_cast<float>(n - 6));
  return 1.2679682f;
}

// A leap takes two draws, first the chance (0 or 1 out of 0..9), then the base, and its result
// replaces c. With a base of 1.1, five hits give about 1.61; capping n at 15 holds that base to
// roughly 4.2.
float OpponentGrowthFactor(float c, int n, float bodySize, Random& rnd) {
  if (bodySize < 15) {
    if (rnd.Range(0, 10) <= 1) {
      float b = rnd.Range(1.1f, 1.2f);
      return std::pow(b, static_cast<float>(std::clamp(n, 0, 15)));
    }
    return c;
  }
  if (bodySize >= 80) return std::pow(1.01f, static_cast<float>(std::clamp(n, 0, 6)));
  return c;
}

float GrownWeaponSize(float size, float c) {
  return Clamp(c * size, 1.0f, 14000.0f);
}

float BodySizeForWeapon(float weaponSize) {
  return Clamp(weaponSize * 0.36f, 1.0f, 1000.0f);
}

int32_t LevelForDistance(const std::vector<float>& levelDistance, float sizeMultiple, int32_t level) {
  for (size_t i = 0; i < levelDistance.size(); ++i)
    if (levelDistance[i] > sizeMultiple) return static_cast<int32_t>(i);
  return level;
}

// Levels 1 to 5 hide the layers numbered below them, so level 3 hides "0", "1" and "2". Any other
// level but 0, negatives included, hides "0" to "5".
std::vector<std::string> HiddenLayers(int32_t level) {
  if (level == 0) return {"3"};
  int32_t upTo = (level >= 1 && level <= 5) ? level : 6;
  std::vector<std::string> names;
  for (int32_t i = 0; i < upTo; ++i) names.push_back(std::to_string(i));
  return names;
}

uint32_t CullingMaskForLevel(int32_t level) {
  uint32_t mask = ~0u;
  auto hide = [&mask](const std::string& name) {
    int l = Layers::NameToLayer(name);
    if (l >= 0) mask &= ~(1u << l);
  };
  hide("UI");
  for (const std::string& n : HiddenLayers(level)) hide(n);
  return mask;
}

// Only level 1 reads levelDistance, whose first two values must then exist and differ: with 10 and
// 20, a multiple of 15 gives 0.5.
std::optional<float> SkyBlend(int32_t level, const std::vector<float>& levelDistance, float sizeMultiple) {
  switch (level) {
    case 0:
      return 0.0f;
    case 1:
      return (sizeMultiple - levelDistance[0]) / (levelDistance[1] - levelDistance[0]);
    case 2:
      return 1.0f;
    default:
      return std::nullopt;
  }
}

bool PlayerDodges(float attackerBody, float playerBody, Random& rnd) {
  if (!(attackerBody < playerBody * 0.5f)) return false;
  return rnd.Range(0.0f, playerBody) > attackerBody;
}

int32_t VibrationLength(int32_t hits) {
  return std::clamp(hits, 1, 12) * 10;
}

std::string ClockText(float t) {
  float whole = std::trunc(t);
  int32_t seconds = static_cast<int32_t>(whole);
  int32_t hundredths = static_cast<int32_t>((t - whole) * 100.0f);
  return std::to_string(seconds) + ":" + std::to_string(hundredths);
}

// At t = 5.75 the text is "5" and c is (1 - 0.75) × 2 = 0.5, so the size is 48 + 208 × 0.5 = 152;
// from 5.5 down to 5 it stays at 256.
std::optional<BigDigit> BigCountDown(float t) {
  if (!(t < 11.0f)) return std::nullopt;
  float whole = std::trunc(t);
  // Each digit grows during the first half of its second and holds for the second half.
  float c = Clamp01((1.0f - (t - whole)) * 2.0f);
  BigDigit d;
  d.text = std::to_string(static_cast<int32_t>(whole));
  d.fontSize = static_cast<int32_t>(48.0f + (256.0f - 48.0f) * c);
  return d;
}

SettlementPlan PlanSettlement(const std::vector<bool>& isPlayer) {
  SettlementPlan plan;
  plan.RankCaseCount = static_cast<int32_t>(std::min<size_t>(isPlayer.size(), 8));
  bool placed = false;
  for (size_t k = 0; k < isPlayer.size(); ++k) {
    SettlementRow row;
    row.entry = static_cast<int32_t>(k);
    row.isPlayer = isPlayer[k];
    if (k < 8) {
      row.row = static_cast<int32_t>(k);
      if (k == 7) row.numberText = "8th";
      if (row.isPlayer) {
        plan.PlayerRank = row.row;
        placed = true;
      }
      plan.rows.push_back(row);
      continue;
    }
    // Below the table only the player is shown, in the last row with its real place.
    if (placed) break;
    if (!row.isPlayer) continue;
    // Entry 7 already has an item for this row, so rows then holds two for row 7 with the player's
    // last, and their order matters to whoever applies them. A player at index 11 gets "12th"
    // here.
    row.row = 7;
    row.numberText = std::to_string(k + 1) + "th";
    plan.PlayerRank = 7;
    plan.rows.push_back(row);
    break;
  }
  return plan;
}

float PayoutFactor(int32_t playerRank, Random& rnd) {
  if (playerRank == 0) return 1.0f;
  static const float kFactors[3] = {0.92f, 0.87f, 0.83f};
  return kFactors[rnd.Range(0, 3)];
}

int64_t Payout(int64_t S, float m) {
  return CoinsOf(m * static_cast<float>(S) * 0.1f);
}

float RowRevealDelay(int32_t i) {
  return 0.5f + static_cast<float>(i) * 0.1f;
}

// With 8 rows the last one starts at 1.2 seconds and is open at 1.4; control 0 follows at 1.6 and
// control 1 at 1.95.
float ButtonRevealDelay(int32_t rankCaseCount, int32_t k) {
  return static_cast<float>(rankCaseCount) * 0.1f + 0.3f + 0.5f + static_cast<float>(k) * 0.35f;
}

// Since r counts down in seconds, a row starts its opening at r = 0.2 with scale (0.8, 1.2, 0.8)
// and settles at (1, 1, 1).
Vec3 RowScale(float r) {
  return Vec3::One() + (Vec3{0, 2, 0} - Vec3::One()) * Clamp01(r);
}

Vec3 ButtonScale(float r) {
  return Vec3::One() - Vec3::One() * Clamp01(r);
}

int32_t OpponentCount(DeviceClass device, int32_t enemyCount) {
  switch (device) {
    case DeviceClass::Low:
      return 12;
    case DeviceClass::Middle:
      return 16;
    default:
      return enemyCount;
  }
}

float SpawnYaw(int32_t b, int32_t enemyCount, int32_t opponents) {
  int32_t divisor = enemyCount > 0 ? enemyCount : opponents;
  if (divisor <= 0) return 0;
  return static_cast<float>(b) * 360.0f / static_cast<float>(divisor);
}

// Needs a non-empty colour list, because the first draw indexes it even when a random colour is
// returned in the end. The redraw loop ends only because anyFree was checked: with red, red, blue
// listed and both colours used, used holds 2 of 3 and no draw could succeed. Random colours are
// not added to used.
Rgba DrawSpawnColor(const std::vector<ColorPack>& colors, std::vector<Rgba>& used, Random& rnd) {
  auto draw = [&] {
    return colors[static_cast<size_t>(rnd.Range(0, static_cast<int>(colors.size())))].color;
  };
  auto isUsed = [&used](const Rgba& c) { return std::find(used.begin(), used.end(), c) != used.end(); };
  Rgba c = draw();
  if (used.size() < colors.size()) {
    // A list with repeated colours runs out of new ones before the used list is full.
    bool anyFree =
        std::any_of(colors.begin(), colors.end(), [&](const ColorPack& p) { return !isUsed(p.color); });
    if (anyFree) {
      while (isUsed(c)) c = draw();
      used.push_back(c);
      return c;
    }
  }
  float r = rnd.Range(0.0f, 1.0f);
  float g = rnd.Range(0.0f, 1.0f);
  float b = rnd.Range(0.0f, 1.0f);
  return {r, g, b, 1};
}

int32_t DrawSkinIndex(DeviceClass device, int32_t skinCount, Random& rnd) {
  bool cheap = false;
  if (device == DeviceClass::Low) cheap = rnd.Range(0, 3) < 2;
  if (device == DeviceClass::Middle) cheap = rnd.Range(0, 3) == 0;
  return rnd.Range(0, cheap ? std::min(7, skinCount) : skinCount);
}

int32_t CircleYaw(int32_t count, int32_t index) {
  return (index * 360) / count;
}

float ReachRingSize(float attackRange) {
  return attackRange * 1.9f;
}

bool InReach(float distance, float attackRange) {
  return distance < 2.0f * attackRange;
}

Rgba ReachFadeColor(bool fadingIn, float r) {
  return fadingIn ? Rgba::Lerp(Rgba::White(), Rgba::Clear(), r) : Rgba::Lerp(Rgba::Clear(), Rgba::White(), r);
}

// Only the scale is clamped; the offset follows the plain ratio. A rider twice the player's size
// gets offset 560 and scale 1, one a tenth of it gets 28 and 0.3.
NameTag NameTagFor(float bodySize, float playerBodySize) {
  float k = bodySize / playerBodySize;
  return {{0, 280.0f * k}, Clamp(k, 0.3f, 1.0f)};
}

float MarkerAlpha(Vec3 viewport) {
  bool outside = viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1;
  return outside ? 0.8f : 0.0f;
}

// Positions count from the screen's centre. For 540 × 960 with hT and wT both 40, x stays within
// -230..230 and y within -376..440.
std::optional<Vec3> MarkerPosition(Vec3 s, int32_t W, int32_t H, float hT, float wT) {
  float halfW = static_cast<float>(W / 2);
  float halfH = static_cast<float>(H / 2);
  // The bottom margin is raised so the marker clears the stick area.
  float x = Clamp(s.x, hT - halfW, halfW - hT);
  float y = Clamp(s.y, wT - halfH + 64.0f, halfH - wT);
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  return Vec3{x, y, s.z};
}

}  // namespace morvane::round_rules
