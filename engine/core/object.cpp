/*
 * Gives each object a table slot and a handle made of the slot's index and generation. Freed slots
 * are reused before the table grows, and Resolve compares generations so an old handle does not
 * reach a slot's new owner.
 */
#include "engine/core/object.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};

// The table is touched only from the main thread.
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays null
  std::vector<uint32_t> free;
  size_t live = 0;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

Object::Object() {
  Table& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].ptr = this;
  handle_ = Handle{index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[handle_.index];
  assert(s.ptr == this);
  s.ptr = nullptr;
  // A handle to slot 5, generation 1, stops resolving once the slot moves to generation 2.
  // Wrap-around skips 0.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  t.free.push_back(handle_.index);
  --t.live;
}

Object* Object::Resolve(Handle h) {
  const Table& t = table();
  if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.ptr : nullptr;
}

size_t Object::LiveCount() { return table().live; }

}  // namespace engine
