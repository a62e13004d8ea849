#pragma once
// TWorkerPool: the threads that lay out, fill and compute a grid's records in bulk. The records of
// a chunk depend only on the file's data and on records no other chunk writes, so chunks may run
// on any thread in any order and the net comes out the same as on one thread.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "gfx/chunk_runner.h"

namespace moravane {

class TWorkerPool {
 public:
  // The number of threads worth using for so many records: 1 for a small grid, at most wanted
  // (0: one per core).
  static int ThreadsFor(std::int64_t records, int wanted);

  // threads - 1 helpers; the caller's thread is the first. Fewer when the system refuses more
  // (util/thread_start.h): the work is the same on fewer threads.
  explicit TWorkerPool(int threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Threads() const { return static_cast<int>(Helpers_.size()) + 1; }

  // Runs work(from, to) over the records [0, count) in chunks of `chunk` records, on every
  // thread. Between its own chunks the caller's thread calls between(done), done being the
  // records finished so far on all threads (for a progress display and a cancel); when it says
  // false, no further chunk is begun. True when every chunk was done. What work throws on any
  // thread ends the chunks and is thrown on from here.
  bool ForChunks(std::int64_t count, std::int64_t chunk, const std::function<void(std::int64_t, std::int64_t)>& work,
                 const std::function<bool(std::int64_t)>& between);
  // ForChunks as a chunk runner for the picture encoders; the pool must outlive it.
  TChunkRunner ChunkRunner() {
    return [this](std::int64_t count, std::int64_t chunk, const auto& work, const auto& between) {
      return ForChunks(count, chunk, work, between);
    };
  }

  // Runs task(0) on the caller's thread and task(k) on each of helpers 1..helpers that joins in
  // before the caller's part is done, and returns once those that joined are done: the task must
  // get done whoever takes part (a helper slow to wake must not hold the caller up). What the task
  // throws on a helper is thrown from here once all are done (the caller's own exception first).
  void RunJoined(int helpers, const std::function<void(int)>& task);

 private:
  void HelperLoop(int index);

  std::vector<std::thread> Helpers_;
  std::mutex Mutex_;
  std::condition_variable Wake_, Finished_;
  const std::function<void(int)>* Job_ = nullptr;  // what the helpers run, one call each per generation
  std::uint64_t Generation_ = 0;
  int Active_ = 0;     // helpers 1..Active_ may join the current job
  bool Open_ = false;  // whether helpers may still join the current job
  int Busy_ = 0;       // helpers in the current job
  std::exception_ptr Thrown_;  // the first exception a helper's part of the current job threw
  bool Quit_ = false;
};

}  // namespace moravane
