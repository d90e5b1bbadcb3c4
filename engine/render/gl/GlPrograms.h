// The backend's linked programs and their uniform locations. The mesh program comes in variants,
// one per set of features a draw needs, so that a fragment pays only for what it uses; the
// fullest is linked at start to prove the source, the others when a draw first needs them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/gl/GlApi.h"

namespace morvane {

/// Texture units the programs read: the main texture, the sun's shadow map, the bone palette, the
/// glyph atlas's layers.
enum GlTextureUnit : GLint { kUnitMain = 0, kUnitShadow = 1, kUnitBones = 2, kUnitGlyphs = 3 };

/// The mesh program's variant bits (TEXTURED, SHADOWS, CUTOUT, FOG and FLAT in the shader). FLAT
/// is for draws whose vertices all light to one colour: it is not interpolated then. The fullest
/// variant, linked first and standing in for any that fails, draws everything else.
enum : int {
  kVariantTextured = 1,
  kVariantShadows = 2,
  kVariantCutout = 4,
  kVariantFog = 8,
  kVariantFlat = 16,
  kVariantCount = 32,
  kVariantFullest = kVariantTextured | kVariantShadows | kVariantCutout | kVariantFog
};

/// Where a program reads the sky's look: the sky's own, and the fogged mesh variants' (the fog's
/// colour is the sky's); -1 where a program has none.
struct GlSkyUniforms {
  GLint top = -1, horizon = -1, ground = -1, space = -1, blend = -1, time = -1;
  GLint eye = -1, fog = -1, edge = -1, fogOpaque = -1;
  void Find(GLuint program);
};

/// One variant of the mesh program.
struct GlMeshProgram {
  GLuint id = 0;
  bool failed = false;
  uint64_t viewStamp = 0;  ///< the view whose uniforms it holds
  GLint viewProj = -1, shadowMatrix = -1, color = -1, mainST = -1, lit = -1, skinned = -1, sunDir = -1,
        sunColor = -1, ambient = -1, cutoff = -1;
  GlSkyUniforms sky;
};

/// Depth from the sun.
struct GlShadowProgram {
  GLuint id = 0;
  GLint viewProj = -1, skinned = -1;
};

/// The sky's gradient and stars.
struct GlSkyProgram {
  GLuint id = 0;
  GLint invViewProj = -1;
  GlSkyUniforms sky;
};

/// Interface triangles: with a sprite's texture, or (glyphs) with the glyph atlas's layers.
struct GlUiProgram {
  GLuint id = 0;
  GLint screen = -1;
  GLint coverage = -1;  ///< the sprite program's
};

class GlPrograms {
 public:
  /// Links the programs for a desktop GL or a GLES context; false, with the driver's log, when one
  /// fails.
  bool Init(bool es, std::string* error);
  /// Deletes every program.
  void Shutdown();

  /// The mesh variant for a key of kVariant* bits, linked now if need be; the fullest one when it
  /// will not link (it draws the same, only slower).
  GlMeshProgram& Mesh(int key);
  const GlShadowProgram& shadow() const { return shadow_; }
  const GlSkyProgram& sky() const { return sky_; }
  const GlUiProgram& ui() const { return ui_; }
  const GlUiProgram& uiGlyphs() const { return uiGlyphs_; }

 private:
  bool LinkMesh(int key, std::string* error);

  bool es_ = false;
  GlMeshProgram mesh_[kVariantCount];
  GlShadowProgram shadow_;
  GlSkyProgram sky_;
  GlUiProgram ui_, uiGlyphs_;
};

}  // namespace morvane
