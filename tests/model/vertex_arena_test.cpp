#include "model/vertex_arena.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

namespace moravane {
namespace {

TEST(TVertexArena, HandsOutArraysAndTakesThemAllBack) {
  TVertexArena arena;
  EXPECT_EQ(arena.Allocate(0), nullptr);
  EXPECT_EQ(arena.Allocate(TVertexArena::kBlockVertices + 1), nullptr);

  // Enough arrays to need several blocks; none overlaps another.
  std::vector<TPoint16*> first;
  for (int i = 0; i < 40000; ++i) {
    TPoint16* p = arena.Allocate(5);
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < 5; ++k) p[k] = {static_cast<std::int16_t>(i), static_cast<std::int16_t>(k)};
    first.push_back(p);
  }
  for (int i = 0; i < 40000; ++i) ASSERT_EQ(first[i][4], (TPoint16{static_cast<std::int16_t>(i), 4}));
  const std::size_t reserved = arena.BytesReserved();
  EXPECT_GE(reserved, 40000u * 5 * sizeof(TPoint16));

  // After a reset the same memory comes back, in the same order.
  arena.Reset();
  for (int i = 0; i < 40000; ++i) ASSERT_EQ(arena.Allocate(5), first[i]);
  EXPECT_EQ(arena.BytesReserved(), reserved);

  // Giving back the unused end of the latest array.
  arena.Reset();
  TPoint16* a = arena.Allocate(4);
  arena.Lane(0).GiveBack(3);
  EXPECT_EQ(arena.Allocate(2), a + 1);
}

TEST(TVertexArena, LanesDoNotShareMemory) {
  TVertexArena arena;
  arena.EnsureLanes(3);
  EXPECT_EQ(arena.LaneCount(), 3u);
  arena.EnsureLanes(2);  // never fewer
  EXPECT_EQ(arena.LaneCount(), 3u);
  std::set<TPoint16*> seen;
  for (std::size_t lane = 0; lane < 3; ++lane)
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(seen.insert(arena.Lane(lane).Allocate(16)).second);
}

TEST(TVertexArenaDeathTest, DebugBuildsStopALaneUsedTwiceAtOnceOrResetWhileInUse) {
#ifdef NDEBUG
  GTEST_SKIP() << "the arena's rules are checked in debug builds";
#else
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  TVertexArena arena;
  arena.EnsureLanes(2);
  {
    TVertexArena::TLane::TInUse use(arena.Lane(1));
    EXPECT_NE(arena.Lane(1).Allocate(4), nullptr);  // the same thread may go on using it
    EXPECT_DEATH(arena.Reset(), "not reset or added while a lane is in use");
    EXPECT_DEATH(arena.EnsureLanes(3), "not reset or added while a lane is in use");
  }
  arena.Reset();  // idle again

  // Another thread holds lane 0 while this one allocates from it.
  std::promise<void> holding, done;
  std::thread other([&] {
    TVertexArena::TLane::TInUse use(arena.Lane(0));
    holding.set_value();
    done.get_future().wait();
  });
  holding.get_future().wait();
  EXPECT_DEATH(arena.Allocate(4), "used by one thread at a time");
  EXPECT_NE(arena.Lane(1).Allocate(4), nullptr);  // other lanes are free
  done.set_value();
  other.join();
#endif
}

}  // namespace
}  // namespace moravane
