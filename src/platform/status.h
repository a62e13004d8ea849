#pragma once
// TStatus: the progress display of a long operation (loading a map, drawing a picture). It shows a
// caption, two text lines (the operation and its current stage), a 0..100 gauge and a way to
// cancel. The operation runs on the caller's thread and polls it: between units of work it calls
// ProcessMessages (when a window system gets the chance to handle a click on Cancel) and then
// tests Continue. Continue starts true and, once cleared by Cancel, never returns to true.
//
// The core never makes a status itself: whoever starts the operation supplies a factory (the
// desktop program a dialog, the command-line tool a terminal progress bar, tests a scripted one).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gfx/row_progress.h"

namespace moravane {

class TStatus {
 public:
  virtual ~TStatus() = default;

  virtual void Show() {}
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void SetLine1(std::string_view text) = 0;
  virtual void SetLine2(std::string_view text) = 0;
  virtual void SetGauge(int percent) = 0;
  // Repaints at once, so that new texts are visible before the work goes on.
  virtual void Refresh() {}
  // Lets the platform handle pending events (window repaints, the Cancel button, Ctrl+C).
  virtual void ProcessMessages() {}

  bool Continue() const { return Continue_.load(std::memory_order_relaxed); }
  // Clears Continue; the operation stops at its next check. Safe from a signal handler's thread.
  void Cancel() { Continue_.store(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> Continue_{true};
};

using TStatusFactory = std::function<std::unique_ptr<TStatus>()>;

// A status that shows nothing and never cancels: the default when no caller supplied a factory.
class TSilentStatus final : public TStatus {
 public:
  void SetCaption(std::string_view) override {}
  void SetLine1(std::string_view) override {}
  void SetLine2(std::string_view) override {}
  void SetGauge(int) override {}
};

// Makes a status from the factory, or a silent one when there is none.
inline std::unique_ptr<TStatus> MakeStatus(const TStatusFactory& factory) {
  if (factory) {
    if (auto s = factory()) return s;
  }
  return std::make_unique<TSilentStatus>();
}

// A gauge that moves only when the whole percentage changes: Step(a, b) sets the gauge to
// a * 100 div b when that differs from the value last set, and says whether it did (so that the
// caller can repaint). The first step always sets it.
class TGaugeTracker {
 public:
  explicit TGaugeTracker(TStatus& status) : Status_(status) {}
  bool Step(long long a, long long b) {
    int p = b == 0 ? 0 : static_cast<int>(a * 100 / b);
    if (p == Last_) return false;
    Last_ = p;
    Status_.SetGauge(p);
    return true;
  }
  int Last() const { return Last_; }

 private:
  TStatus& Status_;
  int Last_ = -2147483647 - 1;  // undefined: no value yet
};

// The progress of work over rows (writing a picture) shown on a status: at each report its
// messages are handled, its cancel stops the work, and the gauge moves (repainted) with the rows.
inline TRowProgress RowProgressOn(TStatus& status, TGaugeTracker& gauge) {
  return [&status, &gauge](int done, int rows) {
    status.ProcessMessages();
    if (!status.Continue()) return false;
    if (gauge.Step(done, rows)) status.Refresh();
    return true;
  };
}

}  // namespace moravane
