// Bullet's small allocations (broadphase tree nodes, contact algorithms, pair caches) come and go
// every step as bodies move; they are served from size-class free lists instead of the heap.
#pragma once

#include <cstddef>

namespace morvane::physics_internal {

/// Routes Bullet's allocations through the pool (once; before the first world is made). The
/// pool takes its memory through operator new in blocks of many and keeps it for reuse.
void UseBulletPool();

/// The pool's own two ends, for tests.
void* BulletPoolAlloc(size_t size);
void BulletPoolFree(void* p);

}  // namespace morvane::physics_internal
