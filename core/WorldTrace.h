// A digest of the world at one moment, so that two runs (the same build twice, a run and its
// replay, later the desktop and the browser) can be compared frame by frame. Each part is hashed
// from the exact bits of its numbers; the parts are printed apart so a trace shows where two runs
// part: the riders, the scenery, the fragments, the camera or the random numbers.
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class Scene;

/// One line: "trace frame=F state=S coins=C units=N:H things=N:H fragments=N:H camera=H rng=H
/// world=H", with H sixteen hexadecimal digits.
std::string WorldTraceLine(Scene& scene);

}  // namespace morvane
