// Where animation assets are read from: <root>/anim/curves, <root>/anim/clips, <root>/anim/controllers.
// The asset library loads curves, clips and controllers by name from there on first use.
#pragma once

#include <string>

namespace morvane {

/// The assets folder the animation loaders read (the build's assets folder by default).
const std::string& AnimAssetRoot();
void SetAnimAssetRoot(const std::string& root);

}  // namespace morvane
