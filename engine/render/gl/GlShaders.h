// The backend's shaders, written once within GLSL ES 3.00; GlShaderHeader() supplies the version
// line and precision statements for the context at hand.
#pragma once

#include <string>

namespace morvane::glsl {

/// "#version 330 core" for desktop GL, "#version 300 es" plus precision statements for GLES.
std::string Header(bool es, bool fragment);

/// Meshes: instanced or pre-transformed, rigid skinning from a bone texture, half-Lambert sun,
/// optional shadow map.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// Depth only, from the sun, for the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// A full-screen triangle: day gradient blended toward a starry space by "_Blend".
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Interface triangles in screen pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace morvane::glsl
