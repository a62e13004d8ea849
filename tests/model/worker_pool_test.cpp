#include "model/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "util/thread_start.h"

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

    // Told to stop after its first chunk, the caller begins no other, and a helper begins at most
    // the chunk it takes in the moment between the report and the stop. The caller's first chunk
    // waits for every helper to be inside a chunk of its own, and those wait for the report, so
    // that every thread is at work when the stop comes and none can finish the work before it.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> stopped{false};
    std::atomic<int> callerChunks{0}, helpersIn{0}, begunAfterStop{0};
    std::atomic<std::int64_t> records{0};
    const bool whole = pool.ForChunks(
        1000000, 10,
        [&](std::int64_t from, std::int64_t to) {
          const bool onCaller = std::this_thread::get_id() == caller;
          callerChunks += onCaller;
          if (stopped.load()) ++begunAfterStop;
          if (onCaller) {
            while (helpersIn.load() < pool.Threads() - 1) std::this_thread::yield();
          } else if (helpersIn.fetch_add(1) < pool.Threads() - 1) {
            while (!stopped.load()) std::this_thread::yield();
          }
          records += to - from;
        },
        [&](std::int64_t) {
          stopped.store(true);
          return false;
        });
    EXPECT_FALSE(whole);
    EXPECT_EQ(callerChunks.load(), 1);
    EXPECT_LE(begunAfterStop.load(), threads - 1);
    EXPECT_EQ(helpersIn.load(), threads - 1 + begunAfterStop.load());  // every chunk after the first on a helper
    EXPECT_EQ(records.load(), 10 * (1 + helpersIn.load()));
  }
  EXPECT_EQ(TWorkerPool::ThreadsFor(1000, 8), 1);  // small grids are not worth a thread
  EXPECT_EQ(TWorkerPool::ThreadsFor(std::int64_t{1} << 30, 8), 8);
}

TEST(WorkerPool, ThreadsRefusedMeanFewerAndWhatAThreadThrowsReachesTheCaller) {
  const auto always = [](std::int64_t) { return true; };
  struct TCase {
    int Allowed;  // thread starts the system grants (-1: all)
    int Threads;  // the pool's threads, the caller's included
  } cases[] = {{0, 1}, {2, 3}, {-1, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Allowed << " thread starts allowed");
    LimitThreadStarts(c.Allowed);
    TWorkerPool pool(4);
    LimitThreadStarts(-1);
    ASSERT_EQ(pool.Threads(), c.Threads);

    // A chunk that throws, early or late, on whichever thread takes it: the caller gets it.
    for (std::int64_t bad : {0, 9990}) {
      EXPECT_THROW(pool.ForChunks(
                       10000, 10,
                       [&](std::int64_t from, std::int64_t to) {
                         if (from <= bad && bad < to) throw std::runtime_error("a chunk failed");
                       },
                       always),
                   std::runtime_error);
    }
    // A helper's own part of a joined task throws.
    if (pool.Threads() > 1) {
      std::atomic<bool> joined{false};
      EXPECT_THROW(pool.RunJoined(1,
                                  [&](int thread) {
                                    if (thread == 0) {
                                      while (!joined) std::this_thread::yield();
                                      return;
                                    }
                                    joined = true;
                                    throw std::runtime_error("a helper failed");
                                  }),
                   std::runtime_error);
    }
    // And the pool works on.
    std::atomic<std::int64_t> records{0};
    EXPECT_TRUE(pool.ForChunks(10000, 10, [&](std::int64_t from, std::int64_t to) { records += to - from; }, always));
    EXPECT_EQ(records.load(), 10000);
  }
}

}  // namespace
}  // namespace moravane
