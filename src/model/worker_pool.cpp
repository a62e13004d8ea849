#include "model/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include "util/thread_start.h"
#include "util/usable_cores.h"

namespace moravane {

int TWorkerPool::ThreadsFor(std::int64_t records, int wanted) {
  // A thread costs tens of microseconds to start: worth it for a share of some 64 thousand
  // records or more.
  constexpr std::int64_t kRecordsPerThread = std::int64_t{1} << 16;
  wanted = ThreadsOrCores(wanted);
  return static_cast<int>(std::clamp<std::int64_t>(records / kRecordsPerThread, 1, wanted));
}

TWorkerPool::TWorkerPool(int threads) {
  Helpers_.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
  for (int i = 1; i < threads; ++i) {
    std::optional<std::thread> helper = TryStartThread([this, i] { HelperLoop(i); });
    if (!helper) break;  // the work goes on with the threads there are
    Helpers_.push_back(std::move(*helper));
  }
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard lock(Mutex_);
    Quit_ = true;
  }
  Wake_.notify_all();
  for (std::thread& t : Helpers_) t.join();
}

void TWorkerPool::HelperLoop(int index) {
  std::uint64_t seen = 0;
  for (;;) {
    const std::function<void(int)>* job = nullptr;
    {
      std::unique_lock lock(Mutex_);
      Wake_.wait(lock, [&] { return Quit_ || Generation_ != seen; });
      if (Quit_) return;
      seen = Generation_;
      if (!Open_ || index > Active_) continue;  // woken too late, or not wanted for this job
      job = Job_;
      ++Busy_;
    }
    std::exception_ptr thrown;
    try {
      (*job)(index);
    } catch (...) {
      thrown = std::current_exception();  // for the caller, which throws it on
    }
    std::lock_guard lock(Mutex_);
    if (thrown && !Thrown_) Thrown_ = thrown;
    if (--Busy_ == 0) Finished_.notify_one();
  }
}

void TWorkerPool::RunJoined(int helpers, const std::function<void(int)>& task) {
  helpers = std::clamp(helpers, 0, static_cast<int>(Helpers_.size()));
  if (helpers > 0) {
    {
      std::lock_guard lock(Mutex_);
      Job_ = &task;
      Thrown_ = nullptr;
      Active_ = helpers;
      Open_ = true;
      ++Generation_;
    }
    Wake_.notify_all();
  }
  // However the caller's part ends (an exception included), no helper joins after it, and those
  // that joined are done before the task goes.
  struct TClose {
    TWorkerPool& Pool;
    bool Any;
    ~TClose() {
      if (!Any) return;
      std::unique_lock lock(Pool.Mutex_);
      Pool.Open_ = false;
      Pool.Finished_.wait(lock, [this] { return Pool.Busy_ == 0; });
      Pool.Job_ = nullptr;
    }
  };
  {
    TClose close{*this, helpers > 0};
    task(0);
  }
  // Every helper of the job is done (TClose waited under the lock).
  if (Thrown_) std::rethrow_exception(std::exchange(Thrown_, nullptr));
}

bool TWorkerPool::ForChunks(std::int64_t count, std::int64_t chunk,
                            const std::function<void(std::int64_t, std::int64_t)>& work,
                            const std::function<bool(std::int64_t)>& between) {
  if (count <= 0) return true;
  chunk = std::max<std::int64_t>(chunk, 1);
  const std::int64_t chunks = (count + chunk - 1) / chunk;
  std::atomic<std::int64_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  RunJoined(static_cast<int>(Helpers_.size()), [&](int index) {
    const bool caller = index == 0;
    while (!stop.load(std::memory_order_relaxed)) {
      const std::int64_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= chunks) return;
      const std::int64_t from = k * chunk, to = std::min(count, from + chunk);
      try {
        work(from, to);
      } catch (...) {
        stop.store(true, std::memory_order_relaxed);  // no further chunk; the caller throws it on
        throw;
      }
      const std::int64_t finished = done.fetch_add(to - from, std::memory_order_relaxed) + (to - from);
      if (caller && !between(finished)) stop.store(true, std::memory_order_relaxed);
    }
  });
  return !stop.load(std::memory_order_relaxed);
}

}  // namespace moravane
