// The numbers of a round kept apart from the components that apply them: weapon growth, body
// size, sky levels and culling, the player's dodge, the clock texts, the payout and the settlement
// layout, spawn placement, and the sizes and positions of the rider attachments. Everything here is
// a plain function of its arguments (and of the generator it is handed), so the mode, the manager
// and the tests share one definition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "framework/ColorGroup.h"

namespace morvane::round_rules {

// --- growth ---
/// The weapon growth of a swing that hit n units (n > 0), from the shared table.
float GrowthFactor(int n);
/// An opponent's growth: small ones sometimes leap (b^min(n,15), one time in five), big ones
/// (body 80 or more) crawl (1.01^min(n,6)); otherwise c as given. Draws from rnd only when small.
float OpponentGrowthFactor(float c, int n, float bodySize, Random& rnd);
/// c × size, clamped to 1..14000.
float GrownWeaponSize(float size, float c);
/// The body size that goes with a weapon: 0.36 × weapon, clamped to 1..1000.
float BodySizeForWeapon(float weaponSize);

// --- sky and culling ---
/// Index of the first distance greater than sizeMultiple; level when none is.
int32_t LevelForDistance(const std::vector<float>& levelDistance, float sizeMultiple, int32_t level);
/// Names of the scenery layers hidden at a sky level.
std::vector<std::string> HiddenLayers(int32_t level);
/// Every layer but "UI" and the level's hidden scenery layers (names the scene does not define
/// are left out).
uint32_t CullingMaskForLevel(int32_t level);
/// The sky's "_Blend" for a level: 0, the unclamped progress between the first two distances, 1;
/// none for other levels (left unchanged).
std::optional<float> SkyBlend(int32_t level, const std::vector<float>& levelDistance, float sizeMultiple);

// --- hits ---
/// Whether a hit on the player is dropped: only attackers under half the player's body size
/// can miss, with the chance that a draw in [0, player] exceeds the attacker's size.
bool PlayerDodges(float attackerBody, float playerBody, Random& rnd);
/// The vibration length sent for a player's swing of n hits: clamp(n, 1, 12) × 10.
int32_t VibrationLength(int32_t hits);

// --- clock ---
/// "seconds:hundredths", both truncated and unpadded ("59:87", "7:5").
std::string ClockText(float t);
/// The large count-down digit and its font size; none from 11 seconds up.
struct BigDigit {
  std::string text;
  int32_t fontSize = 0;
};
std::optional<BigDigit> BigCountDown(float t);

// --- settlement ---
/// One used rank row.
struct SettlementRow {
  int32_t row = 0;         ///< row under "Rank_Case"
  int32_t entry = 0;       ///< index into Ranks
  bool isPlayer = false;   ///< the player's entry (yellow name, coins)
  std::string numberText;  ///< "Number_Text" when the row sets it ("8th", "12th"), else empty
};
/// Which entries take which rows, given for each entry of Ranks whether it is the player's.
struct SettlementPlan {
  std::vector<SettlementRow> rows;
  int32_t PlayerRank = 0;
  int32_t RankCaseCount = 0;  ///< entries of Ranks, at most 8
};
SettlementPlan PlanSettlement(const std::vector<bool>& isPlayer);
/// The payout factor: 1 for the leader, else 0.92, 0.87 or 0.83 at random.
float PayoutFactor(int32_t playerRank, Random& rnd);
/// m × S × 0.1 in single precision, truncated.
int64_t Payout(int64_t S, float m);
/// When row i starts to open, from the settlement's start.
float RowRevealDelay(int32_t i);
/// When control k starts to open, from the settlement's start.
float ButtonRevealDelay(int32_t rankCaseCount, int32_t k);
/// A row's scale r seconds before its 0.2-second opening ends.
Vec3 RowScale(float r);
/// A control's scale r seconds before its 0.2-second opening ends.
Vec3 ButtonScale(float r);

// --- spawning ---
/// Opponents of a round: 12 on Low devices, 16 on Middle ones, else the scene's count.
enum class DeviceClass { Other, Middle, Low };
int32_t OpponentCount(DeviceClass device, int32_t enemyCount);
/// The spawn yaw of opponent b: b × 360 / enemyCount. A scene count of 0 or less (possible on Low
/// and Middle devices, which ignore it) divides by the opponents actually spawned instead.
float SpawnYaw(int32_t b, int32_t enemyCount, int32_t opponents);
/// A colour for the next opponent: listed colours first, each once, then random opaque ones.
Rgba DrawSpawnColor(const std::vector<ColorPack>& colors, std::vector<Rgba>& used, Random& rnd);
/// An index into the unit skins: on Low (2 in 3) and Middle (1 in 3) devices among the first 7.
int32_t DrawSkinIndex(DeviceClass device, int32_t skinCount, Random& rnd);
/// The yaw of place Index of Count on the spawn circle, in integer degrees.
int32_t CircleYaw(int32_t count, int32_t index);

// --- attachments ---
/// The reach ring's side: AttackRange × 1.9.
float ReachRingSize(float attackRange);
/// Whether another rider at that distance is in reach: closer than twice the attack range.
bool InReach(float distance, float attackRange);
/// The reach ring's colour during its fade, r seconds before it ends.
Rgba ReachFadeColor(bool fadingIn, float r);
/// The name tag over a rider: offset above its screen point and uniform scale.
struct NameTag {
  Vec2 offset;
  float scale = 1;
};
NameTag NameTagFor(float bodySize, float playerBodySize);
/// The edge marker's alpha: 0.8 when the rider's viewport point is outside 0..1, else 0.
float MarkerAlpha(Vec3 viewport);
/// The edge marker's anchored position from the screen point s of the viewport difference,
/// pinned inside a screen of W × H pixels by half the marker texture's height hT and width wT;
/// none when x or y is not a number.
std::optional<Vec3> MarkerPosition(Vec3 s, int32_t W, int32_t H, float hT, float wT);

}  // namespace morvane::round_rules
