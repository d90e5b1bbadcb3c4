// The version of this build, as recordings of rounds carry it: a recording replays the same only
// in the build that made it.
#pragma once

namespace morvane {

/// The commit the program was built from ("-dirty-" and a digest when the tree had changes), or
/// "unknown" when it was built outside a git checkout.
const char* BuildVersion();

}  // namespace morvane
