/*
 * Stateless helpers for time, planar geometry, screen capture and file writing, plus one generator
 * whose state is shared by the whole process. That generator's seed, engine and set of used
 * numbers change together: seeding resets all three, and each draw adds to the set. Functions that
 * need the running scene return a fallback when there is none.
 */
#include "framework/utils.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/io/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEncode.h"
#include "engine/render/RenderSystem.h"
#include "framework/ZorevevBase.h"

#include <cmath>
#include <limits>

#include "engine/core/Scene.h"

namespace morvane {

int32_t utils::randomSend = 0;
std::unique_ptr<Random> utils::nowRand;
std::unordered_set<int32_t> utils::alreadyUse;

int64_t utils::CurrentSeconds() {
  if (Scene* s = Scene::Current()) return s->time().UtcNow().ToUnixSeconds();
  return Time().UtcNow().ToUnixSeconds();  // no scene: the system clock
}

void utils::setRandomSeed(int32_t send) {
  randomSend = send;
  nowRand = std::make_unique<Random>(static_cast<uint64_t>(static_cast<int64_t>(send)));
  alreadyUse.clear();
}

int32_t utils::getRandomBySeed() {
  // Drawing before any seed would have no generator to draw from: start from the current seed.
  if (!nowRand) nowRand = std::make_unique<Random>(static_cast<uint64_t>(static_cast<int64_t>(randomSend)));
  // Repeats until a draw is new. Reseeding inside the loop keeps alreadyUse, so numbers stay
  // unique across those reseeds.
  for (;;) {
    int32_t k = nowRand->Range(23, 16777215);
    if (alreadyUse.count(k) == 0) {
      randomSend = k;
      alreadyUse.insert(k);
      return k;
    }
    // A repeat: reseed from the generator's next non-negative number plus one and draw again.
    randomSend = nowRand->Range(0, std::numeric_limits<int32_t>::max()) + 1;
    // Range excludes its upper bound, so the seed above is at most the int32_t maximum even after
    // adding one.
    nowRand = std::make_unique<Random>(static_cast<uint64_t>(randomSend));
  }
}

float utils::DisPoint2Line(Vec3 point, Vec3 linePoint1, Vec3 linePoint2) {
  Vec3 a(point.x - linePoint1.x, point.y - linePoint1.y, 0);
  Vec3 line(linePoint2.x - linePoint1.x, linePoint2.y - linePoint1.y, 0);
  // By Pythagoras the squared distance is the squared length of a minus that of its projection.
  // For point (3, 4) and the x axis through the origin: 25 - 9 = 16, distance 4.
  Vec3 proj = Vec3::Project(a, line);
  // Rounding can make the difference slightly negative for a point on the line.
  float d2 = a.SqrMagnitude() - proj.SqrMagnitude();
  return d2 > 0 ? std::sqrt(d2) : 0.0f;
}

Vec3 utils::PointProjectLine(Vec3 P, Vec3 w0, Vec3 w1) {
  Vec2 p(P.x, P.y), a(w0.x, w0.y), b(w1.x, w1.y);
  Vec2 d = b - a;
  // t is the foot's position along the line, 0 at w0 and 1 at w1, and is not clamped, so the foot
  // may lie beyond either point. The two points must differ in x or y, as the divisor is their
  // squared distance.
  float t = Vec2::Dot(p - a, d) / Vec2::Dot(d, d);
  Vec2 foot = a + d * t;
  return Vec3(foot.x, foot.y, 0);
}

Vec2 utils::PointOnCircle(Vec2 center, float r, float degree) {
  float t = degree * 0.017453292f;
  return center + Vec2(r * std::cos(t), r * std::sin(t));
}

Vec2 utils::xAxleDTV(float degree) {
  float t = degree * 0.017453292f;
  return Vec2(std::cos(t), std::sin(t));
}

Vec3 utils::xAxleDTV3(float degree) {
  Vec2 v = xAxleDTV(degree);
  return Vec3(v.x, v.y, 0);
}

float utils::xAxleVTD(Vec2 vec) {
  // atan2 gives -180 to 180 degrees; adding a turn before fmod makes the negative half positive.
  // (0, -1) gives -90, then 270, while (1, 0) gives 360, then 0.
  return std::fmod(std::atan2(vec.y, vec.x) * 57.29578f + 360.0f, 360.0f);
}

bool utils::IsIphoneX() {
  Scene* s = Scene::Current();
  if (!s || s->screen().height == 0) return false;
  // The casts avoid integer division, which would give 0 for any portrait screen. 1125 x 2436
  // gives about 0.46, so true; 1080 x 1920 gives 0.5625, so false.
  return static_cast<float>(s->screen().width) / static_cast<float>(s->screen().height) <= 0.5f;
}

std::string utils::GetWritablePath(const std::string& abPath) {
  if (ZorevevBase::RunningOnIPhone() || ZorevevBase::RunningOnAndroid()) return Paths::WritableDir();
  return Paths::WritableDir() + (abPath.empty() ? std::string("/CacheData") : abPath);
}

TextureRef utils::CaptureScreenshot(const std::vector<Camera*>& cams, RectF rect) {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
  int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
  if (w <= 0 || h <= 0) return nullptr;
  // The picture runs from the origin to rect's far corner, and the loop below copies out the
  // wanted part. A 100 x 50 rect at (10, 20) asks for 110 x 70, and output pixel (0, 0) comes from
  // (10, 20).
  TextureRef full = scene->System<RenderSystem>().CaptureScreenshot(cams, x0 + w, y0 + h);
  if (!full) return nullptr;
  auto out = std::make_shared<Texture>();
  out->width = w;
  out->height = h;
  out->pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out->SetPixel(x, y, full->GetPixel(x0 + x, y0 + y));
  return out;
}

bool utils::SaveTexture(const std::string& filePath, const TextureRef& tex) {
  // The old file goes first, so a null texture returns false and leaves no stale picture behind.
  std::remove(filePath.c_str());
  return tex && SaveTextureJPEG(filePath, *tex, 90);
}

bool utils::SaveTxt(const std::string& filePath, const std::string& src) {
  std::remove(filePath.c_str());
  // Binary mode writes src byte for byte, without newline translation.
  std::ofstream out(filePath, std::ios::binary);
  if (!out) return false;
  out << src;
  return static_cast<bool>(out);
}

}  // namespace morvane
