/*
 * Turns a 64-bit seed into a repeatable stream of numbers. InitState fills both state words, each
 * NextU32 call advances them, and the ranges and shape samplers draw from that one stream, so
 * results depend on the seed and on the order of calls.
 */
#include "engine/core/Random.h"

namespace morvane {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t x = seed;
  s_[0] = SplitMix(x);
  s_[1] = SplitMix(x);
}

uint32_t Random::NextU32() {
  // xoroshiro128++
  const uint64_t s0 = s_[0];
  uint64_t s1 = s_[1];
  const uint64_t result = Rotl(s0 + s1, 17) + s0;
  s1 ^= s0;
  s_[0] = Rotl(s0, 49) ^ s1 ^ (s1 << 21);
  s_[1] = Rotl(s1, 28);
  return static_cast<uint32_t>(result >> 32);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widening before the subtraction keeps the span right where max - min would overflow an int.
  // For 3 and 7 the span is 4, and a draw of 0x80000000 gives 3 + 2 = 5.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Multiply-shift keeps the draw unbiased enough for spans far below 2^32.
  uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(min + static_cast<int64_t>(r));
}

float Random::value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

// Points outside the circle are drawn again, so the number of draws used varies.
Vec2 Random::insideUnitCircle() {
  for (;;) {
    float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f);
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f), z = Range(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
  }
}

}  // namespace morvane
