#include "engine/core/Object.h"

#include <deque>

namespace morvane {

namespace {

struct Slot {
  Object* ptr = nullptr;
  uint32_t gen = 0;
};

// One table for the process: the engine runs on one thread.
struct ObjectTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a zero handle is null
  std::deque<uint32_t> freeSlots;   // FIFO: a freed slot is not handed out again at once
  size_t live = 0;
  int32_t nextId = 1;
};

ObjectTable& Table() {
  static ObjectTable t;
  return t;
}

constexpr size_t kMinFreeBeforeReuse = 1024;

}  // namespace

Object* Handle::Get() const {
  if (gen == 0) return nullptr;
  auto& t = Table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.gen == gen ? s.ptr : nullptr;
}

Object::Object() { Register(); }
Object::Object(const Object&) { Register(); }

void Object::Register() {
  auto& t = Table();
  uint32_t idx;
  if (t.freeSlots.size() > kMinFreeBeforeReuse) {
    idx = t.freeSlots.front();
    t.freeSlots.pop_front();
  } else {
    idx = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  Slot& s = t.slots[idx];
  s.ptr = this;
  s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
  handle_ = Handle{idx, s.gen};
  instanceId_ = t.nextId++;
  ++t.live;
}

Object::~Object() {
  auto& t = Table();
  Slot& s = t.slots[handle_.slot];
  s.ptr = nullptr;
  s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;  // invalidate every outstanding handle
  t.freeSlots.push_back(handle_.slot);
  --t.live;
}

size_t LiveObjectCount() { return Table().live; }

}  // namespace morvane
