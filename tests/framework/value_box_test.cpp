/*
 * Checks ValueBox, which owns one object, gives access to it by pointer and is never empty.
 * Copying a box copies the object, and assigning writes into the object already held, so pointers
 * taken from get() survive an assignment. The last test covers a held type that is still
 * incomplete where the holder is declared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/ValueBox.h"

namespace morvane {
namespace {

// The default name shows that an object was really constructed.
struct Record {
  std::string name = "unnamed";
  std::vector<int> items;
};

TEST(ValueBox, HoldsADefaultObjectFromTheStart) {
  ValueBox<Record> b;
  ASSERT_NE(b.get(), nullptr);
  EXPECT_EQ(b->name, "unnamed");
  EXPECT_TRUE(b->items.empty());
}

TEST(ValueBox, CopiesAreIndependent) {
  ValueBox<Record> a(Record{"a", {1, 2}});
  ValueBox<Record> b(a);
  EXPECT_NE(a.get(), b.get());
  b->items.push_back(3);
  b->name = "b";
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(a->items, (std::vector<int>{1, 2}));
  EXPECT_EQ(b->items, (std::vector<int>{1, 2, 3}));

  ValueBox<Record> c;
  // Remembered to show that assignment does not swap in another object.
  Record* held = c.get();
  c = a;
  EXPECT_EQ(c.get(), held) << "assignment writes into the held object";
  c->items.clear();
  EXPECT_EQ(a->items.size(), 2u);
}

TEST(ValueBox, MovesLeaveTheSourceUsable) {
  ValueBox<Record> a(Record{"a", {1, 2}});
  ValueBox<Record> b(std::move(a));
  EXPECT_EQ(b->items, (std::vector<int>{1, 2}));
  ASSERT_NE(a.get(), nullptr);  // NOLINT(bugprone-use-after-move): a box is never empty
  a->name = "again";
  a->items = {7};

  ValueBox<Record> c;
  Record* held = c.get();
  c = std::move(a);
  EXPECT_EQ(c.get(), held);
  EXPECT_EQ(c->name, "again");
  EXPECT_EQ(c->items, (std::vector<int>{7}));
  ASSERT_NE(a.get(), nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(b->name, "a");
}

TEST(ValueBox, SelfAssignmentKeepsTheValue) {
  ValueBox<Record> a(Record{"a", {1, 2, 3}});
  ValueBox<Record>& same = a;
  // The alias makes this a true self-assignment; the move below must not empty the items either.
  a = same;
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(a->items, (std::vector<int>{1, 2, 3}));
  a = std::move(same);
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(a->items, (std::vector<int>{1, 2, 3}));
}

// The reason for the box: a holder whose header sees only a declaration of the held type.
struct Incomplete;
// These members are only declared here because generating them needs the complete held type.
struct Holder {
  Holder();
  Holder(const Holder&);
  ~Holder();
  ValueBox<Incomplete> part;
};
struct Incomplete {
  int value = 5;
};
// These definitions must stay below the full definition of Incomplete, since they construct, copy
// and destroy it.
Holder::Holder() = default;
Holder::Holder(const Holder&) = default;
Holder::~Holder() = default;

TEST(ValueBox, WorksForATypeDeclaredOnlyWhereTheHolderIs) {
  Holder h;
  h.part->value = 9;
  Holder copy(h);
  // Changes the copy only, so the original must still read 9.
  copy.part->value = 1;
  EXPECT_EQ(h.part->value, 9);
  EXPECT_EQ(copy.part->value, 1);
}

}  // namespace
}  // namespace morvane
