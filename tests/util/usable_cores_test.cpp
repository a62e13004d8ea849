#include "util/usable_cores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace moravane {
namespace {

TEST(UsableCores, FollowTheAffinityOfTheCallingThread) {
  // Pinned to one processor (as taskset -c N pins a process), a thread counts one core, and so
  // do the threads it starts; a count asked for is kept as it is.
  std::thread pinned([] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCores(), 1);
    EXPECT_EQ(ThreadsOrCores(0), 1);
    EXPECT_EQ(ThreadsOrCores(3), 3);
    int inherited = 0;
    std::thread([&] { inherited = UsableCores(); }).join();
    EXPECT_EQ(inherited, 1);
  });
  pinned.join();

  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&mine));
}

}  // namespace
}  // namespace moravane
