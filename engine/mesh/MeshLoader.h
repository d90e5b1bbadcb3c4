// The "Mesh" asset loader: primitives by name, and compositions of primitives described in JSON.
//
// By name:  "Cube", "Sphere", "Box(2,1,1)", "Cylinder(0.3,2,8)" (positional parameters, see Primitives).
// By file:  <assets>/meshes/<name>.json, either one part or {"parts": [part, ...]} where a part is
//   {"primitive": "Cylinder", "radius": 0.1, "height": 1,        (named parameters; or "Box(2,1,1)")
//    "mesh": "OtherMesh",                                         (instead of primitive: another mesh asset)
//    "position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z],
//    "color": [r,g,b,a] or "#rrggbb", "submesh": 0, "bone": 0}
#pragma once

#include <string>
#include <vector>

#include "engine/mesh/Mesh.h"

namespace morvane {

class MeshLoader {
 public:
  /// The assets folder: meshes/<name>.json and materials/<name>.json are read below it.
  static void SetAssetsRoot(const std::string& dir);
  static const std::string& AssetsRoot();
  /// A primitive by name (with parameters), else the mesh file of that name; null (and an error logged) when
  /// neither.
  static MeshRef Load(const std::string& name);
  /// A primitive from "Name" or "Name(a,b,...)"; null when the text is not one.
  static MeshRef FromPrimitiveText(const std::string& text);
  /// A mesh from the JSON text of a mesh file; null on errors, which are appended to errors.
  static MeshRef FromJson(const std::string& text, const std::string& source,
                          std::vector<std::string>& errors);
  /// Registers Load as the asset library's "Mesh" loader.
  static void Install();
};

}  // namespace morvane
