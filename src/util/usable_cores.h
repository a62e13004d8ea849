#pragma once
// UsableCores: how many processors the calling thread may run on. A process started under taskset,
// a container's CPU set or a batch scheduler's allotment may use fewer processors than the machine
// has, and threads beyond them only take turns on the same ones; every "one thread per core"
// counts these.

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#endif

namespace moravane {

// The processors in the calling thread's affinity mask (threads it starts inherit that mask), at
// least 1. Where the mask cannot be read, the number of hardware threads.
inline int UsableCores() {
#if defined(__linux__)
  // A mask as large as the kernel's: grown until the kernel no longer finds it too small.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
    if (set == nullptr) break;
    if (::sched_getaffinity(0, bytes, set.get()) == 0) return std::max(1, CPU_COUNT_S(bytes, set.get()));
    if (errno != EINVAL) break;
  }
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// threads as asked, 0 (or below) meaning one per usable core.
inline int ThreadsOrCores(int threads) { return threads > 0 ? threads : UsableCores(); }

}  // namespace moravane
