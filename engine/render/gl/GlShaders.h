// The backend's shaders, written once within GLSL ES 3.00. Every stage's text begins with the one
// preamble made here (the version line for the context, GLES precision statements, the defines
// all shaders share), so no shader repeats it; the mesh and shadow programs also share one
// declaration of the mesh's vertex and instance inputs.
#pragma once

#include <string>
#include <vector>

namespace morvane::glsl {

/// Texels per row of the bone texture, four per matrix; the shaders know it as BONE_TEX_WIDTH.
constexpr int kBoneTextureWidth = 1024;

enum class Stage { Vertex, Fragment };

/// The backend's programs. Mesh: instanced or pre-transformed, rigid skinning from a bone texture,
/// half-Lambert sun, optional shadow map. Shadow: depth only, from the sun. Sky: a full-screen
/// triangle, day gradient blended toward a starry space by "_Blend". Ui: interface triangles in
/// screen pixels.
enum class Program { Mesh, Shadow, Sky, Ui };

/// "#version 330 core" for desktop GL, or "#version 300 es" and precision statements for GLES;
/// then the shared defines and the given ones (names, each defined without a value).
std::string Preamble(bool es, Stage stage, const std::vector<const char*>& defines = {});

/// A program's stage as the driver compiles it: the preamble, then the stage's own text.
std::string Source(Program program, Stage stage, bool es, const std::vector<const char*>& defines = {});

}  // namespace morvane::glsl
