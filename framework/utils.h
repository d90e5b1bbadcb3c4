// Static helpers: the UTC clock in seconds, a seeded generator of unique numbers, planar geometry
// and degree conversions, and the screen shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <unordered_set>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/Texture.h"

namespace morvane {

/// Static helpers. Time and screen questions go to the running scene (Scene::Current()).
class utils {
 public:
  /// Last seed or number handed out by the seeded generator.
  static int32_t randomSend;
  /// The seeded generator: the engine's Random, so the sequence is the same on every platform.
  static std::unique_ptr<Random> nowRand;
  /// Numbers handed out since the last setRandomSeed.
  static std::unordered_set<int32_t> alreadyUse;

  /// Whole seconds since 1970-01-01 00:00:00 UTC, from the scene's UTC clock.
  static int64_t CurrentSeconds();
  /// Restarts the seeded generator with send and forgets the numbers handed out.
  static void setRandomSeed(int32_t send);
  /// A number in [23, 16777215) not handed out since the last setRandomSeed.
  static int32_t getRandomBySeed();

  /// Distance from point to the line through linePoint1 and linePoint2, in the x-y plane.
  static float DisPoint2Line(Vec3 point, Vec3 linePoint1, Vec3 linePoint2);
  /// The foot of P on the line through w0 and w1, in the x-y plane (z is 0).
  static Vec3 PointProjectLine(Vec3 P, Vec3 w0, Vec3 w1);
  /// center + (r cos, r sin) of degree.
  static Vec2 PointOnCircle(Vec2 center, float r, float degree);
  /// The unit direction of an angle in degrees from the x axis.
  static Vec2 xAxleDTV(float degree);
  /// The unit direction of an angle in degrees from the x axis, with z 0.
  static Vec3 xAxleDTV3(float degree);
  /// The angle of vec from the x axis in degrees, in [0, 360).
  static float xAxleVTD(Vec2 vec);
  /// Whether the screen is at least twice as tall as it is wide.
  static bool IsIphoneX();
  /// The interface offset of tall screens: always 0.
  static float OffsetIphoneX() { return 0; }

  /// The writable folder: on phones the platform's data folder (abPath ignored); elsewhere the
  /// application data folder followed by abPath, or by "/CacheData" when abPath is empty.
  static std::string GetWritablePath(const std::string& abPath);
  /// Renders the cameras, in list order, into one off-screen picture of rect's size and returns the
  /// rect's area as a new readable texture.
  static TextureRef CaptureScreenshot(const std::vector<class Camera*>& cams, RectF rect);
  /// Replaces filePath with the texture encoded as JPEG; false when it cannot be written.
  static bool SaveTexture(const std::string& filePath, const TextureRef& tex);
  /// Replaces filePath with src; false when it cannot be written.
  static bool SaveTxt(const std::string& filePath, const std::string& src);
};

}  // namespace morvane
