#pragma once
// How this program starts its threads. The system may refuse a thread (a limit on processes, or no
// address space left for its stack under `ulimit -v`); std::thread then throws, and a thread
// object destroyed while it runs ends the process. Every thread of ours is started here instead:
// a refusal is an answer the caller handles (the work goes on with fewer threads, or stops with a
// clear message), and a test can make the system refuse.
//
// BesideTask runs one piece of work on a thread of its own beside the caller's, as std::async does,
// and hands back its result or what it threw.

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace moravane {

namespace detail {
inline std::atomic<int> ThreadStartsAllowed{-1};  // -1: as many as the system gives
}  // namespace detail

// For tests: the next `count` thread starts succeed and every later one is refused as the system
// refuses them; -1 lifts the limit.
inline void LimitThreadStarts(int count) { detail::ThreadStartsAllowed.store(count); }

// A thread running f, or none when the system (or a test's limit) refuses one; f is then not run.
template <typename F>
std::optional<std::thread> TryStartThread(F&& f) {
  for (int allowed = detail::ThreadStartsAllowed.load(); allowed >= 0;) {
    if (allowed == 0) return std::nullopt;
    if (detail::ThreadStartsAllowed.compare_exchange_weak(allowed, allowed - 1)) break;
  }
  try {
    return std::thread(std::forward<F>(f));
  } catch (const std::system_error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// Work on a thread of its own, joined when the task goes. Started() is false when no thread could
// be had: the work was not begun, and the caller does it another way (on its own thread).
template <typename T>
class TBesideTask {
 public:
  TBesideTask() = default;
  template <typename F>
  explicit TBesideTask(F work) {
    try {
      // The thread shares the task. When none can be had, the result goes before the task, so
      // that the task that never ran goes without breaking its promise: a broken promise makes
      // an exception, which takes memory that may be what ran out, in a destructor.
      auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
      std::future<T> result = task->get_future();
      if (std::optional<std::thread> thread = TryStartThread([task] { (*task)(); })) {
        Thread_ = std::move(*thread);
        Result_ = std::move(result);
      }
    } catch (const std::bad_alloc&) {
      // no memory for the task's state: not started either
    }
  }
  ~TBesideTask() {
    if (Thread_.joinable()) Thread_.join();
  }
  TBesideTask(TBesideTask&&) = default;
  TBesideTask& operator=(TBesideTask&& other) {
    if (Thread_.joinable()) Thread_.join();
    Thread_ = std::move(other.Thread_);
    Result_ = std::move(other.Result_);
    return *this;
  }

  bool Started() const { return Result_.valid(); }
  // Whether the work is done, after waiting up to `wait` for it (true for a task not started).
  bool Done(std::chrono::milliseconds wait) const {
    return !Result_.valid() || Result_.wait_for(wait) == std::future_status::ready;
  }
  // Waits for the work of a started task and returns its result, or throws what it threw. Once.
  T Get() {
    Thread_.join();
    return Result_.get();
  }

 private:
  std::thread Thread_;
  std::future<T> Result_;
};

}  // namespace moravane
