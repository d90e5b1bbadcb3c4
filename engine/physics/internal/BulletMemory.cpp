/*
 * Serves small allocations from per-size free lists and passes larger ones to operator new. A
 * header before each returned pointer records which list the block belongs to, so freeing needs no
 * size. The lists are shared globals without a lock, so calls must not overlap.
 */
#include "engine/physics/internal/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace morvane::physics_internal {

namespace {

// Each block starts with a header naming its class; Bullet aligns within what it is given.
constexpr size_t kHeader = 16;
constexpr size_t kStep = 32;
constexpr size_t kClasses = 16;  // pooled up to 512 bytes
constexpr size_t kUnpooled = kClasses;

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* gFree[kClasses] = {};
std::vector<void*>* gChunks = nullptr;  // kept reachable; the pool lives as long as the program

void Refill(size_t c) {
  const size_t block = kHeader + (c + 1) * kStep;
  const size_t count = std::max<size_t>(16, 16384 / block);
  auto* chunk = static_cast<unsigned char*>(::operator new(block* count));
  if (!gChunks) gChunks = new std::vector<void*>();
  gChunks->push_back(chunk);
  // Pushing from the last block down leaves the list in ascending address order.
  for (size_t i = count; i-- > 0;) {
    auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
    b->next = gFree[c];
    gFree[c] = b;
  }
}

}  // namespace

void* BulletPoolAlloc(size_t size) {
  if (size > kStep * kClasses) {
    auto* p = static_cast<unsigned char*>(::operator new(size + kHeader));
    *reinterpret_cast<size_t*>(p) = kUnpooled;
    return p + kHeader;
  }
  // Rounds up to a multiple of 32: 33 bytes gives class 1, which holds 64. Zero is handled apart
  // because size - 1 would wrap.
  const size_t c = size == 0 ? 0 : (size - 1) / kStep;
  if (!gFree[c]) Refill(c);
  FreeBlock* b = gFree[c];
  gFree[c] = b->next;
  auto* p = reinterpret_cast<unsigned char*>(b);
  *reinterpret_cast<size_t*>(p) = c;
  return p + kHeader;
}

void BulletPoolFree(void* q) {
  if (!q) return;
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  // Must be read before the link is stored below, since a free block's next pointer overlays its
  // header.
  const size_t c = *reinterpret_cast<size_t*>(p);
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* b = reinterpret_cast<FreeBlock*>(p);
  b->next = gFree[c];
  gFree[c] = b;
}

void UseBulletPool() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(&BulletPoolAlloc, &BulletPoolFree);
    return true;
  }();
  (void)installed;
}

}  // namespace morvane::physics_internal
