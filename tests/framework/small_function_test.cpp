#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "framework/SmallFunction.h"

namespace morvane {
namespace {

// What a callable captures holds a token: its use count shows a leak or a double destruction.
template <size_t Padding>
struct Capture {
  std::shared_ptr<int> token;
  std::array<char, Padding> padding{};
  int operator()(int x) const { return x + static_cast<int>(padding.size()); }
};

// The same behaviour whether the callable sits inside or, too large, on the heap.
template <size_t Padding>
void CheckCopiesMovesAndReleases() {
  SCOPED_TRACE(Padding);
  auto token = std::make_shared<int>(0);
  {
    SmallFunction<int(int)> f = Capture<Padding>{token};
    ASSERT_TRUE(f);
    EXPECT_EQ(f(1), 1 + static_cast<int>(Padding));
    EXPECT_EQ(token.use_count(), 2);
    SmallFunction<int(int)> copy = f;
    EXPECT_EQ(token.use_count(), 3);
    SmallFunction<int(int)> moved = std::move(copy);
    EXPECT_FALSE(copy);  // NOLINT: a moved-from callable is empty
    EXPECT_EQ(token.use_count(), 3);
    EXPECT_EQ(moved(2), 2 + static_cast<int>(Padding));
    f = moved;  // copy-assigning over a held callable releases the old one
    EXPECT_EQ(token.use_count(), 3);
    moved = nullptr;
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(SmallFunction, CopiesMovesAndReleasesWhatItCapturesInsideOrOnTheHeap) {
  CheckCopiesMovesAndReleases<8>();    // inside
  CheckCopiesMovesAndReleases<200>();  // on the heap
}

TEST(SmallFunction, EmptyLikeStdFunctionAndMutableStateKept) {
  EXPECT_FALSE(SmallFunction<void()>());
  EXPECT_FALSE(SmallFunction<void()>(nullptr));
  EXPECT_FALSE(SmallFunction<void()>(std::function<void()>()));
  void (*none)() = nullptr;
  EXPECT_FALSE(SmallFunction<void()>(none));
  EXPECT_THROW(SmallFunction<void()>()(), std::bad_function_call);

  int calls = 0;
  SmallFunction<int()> counter = [&calls, n = 0]() mutable {
    ++calls;
    return ++n;
  };
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(counter(), 2);
  SmallFunction<int()> copy = counter;  // the copy carries the state on from here
  EXPECT_EQ(copy(), 3);
  EXPECT_EQ(counter(), 3);
  EXPECT_EQ(calls, 4);

  SmallFunction<bool(float)> wrapped = std::function<bool(float)>([](float x) { return x > 1; });
  EXPECT_TRUE(wrapped(2));
  EXPECT_FALSE(wrapped(0));
}

}  // namespace
}  // namespace morvane
