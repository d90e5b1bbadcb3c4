#include "engine/core/Object.h"

#include <deque>

namespace morvane {

namespace object_table {
const Slot* gSlots = nullptr;
size_t gSlotCount = 0;
}  // namespace object_table

namespace {

using object_table::Slot;

// One table for the process: the engine runs on one thread.
struct ObjectTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a zero handle is null
  std::deque<uint32_t> freeSlots;   // FIFO: a freed slot is not handed out again at once
  size_t live = 0;
  int32_t nextId = 1;
  // Handles read at exit, after the table is gone, read null.
  ~ObjectTable() {
    object_table::gSlots = nullptr;
    object_table::gSlotCount = 0;
  }
};

ObjectTable& Table() {
  static ObjectTable t;
  return t;
}

constexpr size_t kMinFreeBeforeReuse = 1024;

}  // namespace

Object::Object() {
  Register();
}
Object::Object(const Object&) {
  Register();
}

void Object::Register() {
  auto& t = Table();
  uint32_t idx;
  if (t.freeSlots.size() > kMinFreeBeforeReuse) {
    idx = t.freeSlots.front();
    t.freeSlots.pop_front();
  } else {
    idx = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
    object_table::gSlots = t.slots.data();
    object_table::gSlotCount = t.slots.size();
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

size_t LiveObjectCount() {
  return Table().live;
}

int64_t MadeObjectCount() {
  return Table().nextId - 1;
}

}  // namespace morvane
