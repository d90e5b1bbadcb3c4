// The scene content the game indexes without looking: checked once, when the scene has loaded, so
// that a scene missing any of it stops the game with a message instead of failing mid-round.
#pragma once

#include <string>
#include <vector>

namespace morvane {

class Scene;

/// Every required entry the loaded scene lacks, each as a message that names it; empty when the
/// scene holds all of it.
std::vector<std::string> CheckSceneContent(Scene& scene);

}  // namespace morvane
