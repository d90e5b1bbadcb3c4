// Template expansion: a copy of a template takes the place of its placeholder, then the copy's own
// properties, components, children and "set" overlays (fields, node properties, extra children of
// nodes inside the copy) apply on top. A template is made ready, with its own copies expanded and
// its fields read, before it is copied, in whatever file it is defined.
#pragma once

#include "engine/scene_data/LoadState.h"

namespace morvane::scene_data {

/// Expands the file's copies, then reads its components' fields (once; later calls do nothing).
void ResolveFile(LoadState& st, LoadFile& f);

}  // namespace morvane::scene_data
