#include "model/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace moravane {
namespace {

TEST(WorkerPool, EveryChunkOnceOnAnyThreadAndNoneBegunAfterAStop) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    TWorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (int run = 0; run < 3; ++run) {  // the same threads, one job after another
      std::vector<std::atomic<int>> hits(10007);
      std::int64_t lastDone = 0;
      const bool whole = pool.ForChunks(
          10007, 100,
          [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t i = from; i < to; ++i) ++hits[static_cast<std::size_t>(i)];
          },
          [&](std::int64_t done) {
            EXPECT_GE(done, lastDone);  // records finished only grow
            lastDone = done;
            return true;
          });
      EXPECT_TRUE(whole);
      for (const auto& h : hits) ASSERT_EQ(h.load(), 1);
    }

    // Told to stop after its first chunk, the caller begins no other; helpers finish theirs. On a
    // busy machine the helpers may take every chunk before the caller's first: then all was done.
    std::atomic<std::int64_t> records{0};
    const bool whole = pool.ForChunks(
        1000000, 10, [&](std::int64_t from, std::int64_t to) { records += to - from; },
        [](std::int64_t) { return false; });
    if (threads == 1) {
      EXPECT_FALSE(whole);
      EXPECT_EQ(records.load(), 10);
    } else if (whole) {
      EXPECT_EQ(records.load(), 1000000);
    }
  }
  EXPECT_EQ(TWorkerPool::ThreadsFor(1000, 8), 1);  // small grids are not worth a thread
  EXPECT_EQ(TWorkerPool::ThreadsFor(std::int64_t{1} << 30, 8), 8);
}

}  // namespace
}  // namespace moravane
