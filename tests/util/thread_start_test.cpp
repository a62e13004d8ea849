#include "util/thread_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// The allocations of this test program can be made to fail, one chosen allocation on the calling
// thread at a time, as they fail when memory runs out under a limit on address space.
namespace {
thread_local long long gAllocationsBeforeFailure = -1;  // -1: none fails
thread_local bool gFailed = false;
}  // namespace

void* operator new(std::size_t size) {
  if (gAllocationsBeforeFailure == 0) {
    gAllocationsBeforeFailure = -1;
    gFailed = true;
    throw std::bad_alloc();
  }
  if (gAllocationsBeforeFailure > 0) --gAllocationsBeforeFailure;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replacement pair: what the new above takes from malloc goes back to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace moravane {
namespace {

TEST(BesideTask, MemoryThatRunsOutWhileATaskStartsMeansOnlyThatItIsNotStarted) {
  // Whichever allocation of the start fails, with a thread to be had or none, the work runs
  // exactly when the task says it started, and nothing is thrown or ends the process (a thread
  // start that fails must not break the promise of work that never ran: that takes memory too).
  for (const int threads : {0, -1}) {
    SCOPED_TRACE(threads == 0 ? "no thread to be had" : "threads to be had");
    bool allTried = false;
    for (long long failing = 0; !allTried; ++failing) {
      SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
      bool ran = false;
      LimitThreadStarts(threads);
      {
        gFailed = false;
        gAllocationsBeforeFailure = failing;
        TBesideTask<int> task([&ran] {
          ran = true;
          return 7;
        });
        gAllocationsBeforeFailure = -1;
        allTried = !gFailed;
        LimitThreadStarts(-1);
        const bool started = task.Started();
        EXPECT_EQ(started, threads != 0 && allTried);
        if (started) {
          EXPECT_EQ(task.Get(), 7);
        }
        EXPECT_EQ(ran, started);
      }
    }
  }
}

}  // namespace
}  // namespace moravane
