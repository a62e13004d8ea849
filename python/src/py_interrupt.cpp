/*
 * Takes SIGINT while C++ work runs without the GIL, and turns it into cancelled work and a
 * KeyboardInterrupt. The handler sets one flag, which the handed-out statuses poll and Close reads
 * once the work is over. Nested guards share that flag and the saved handler, so the outermost one
 * installs and restores.
 */
#include "py_interrupt.h"

#include <pybind11/pybind11.h>

#include <atomic>
#include <csignal>

namespace moravane::python {
namespace py = pybind11;
namespace {

// Guards live on Python's main thread only, one inside another at most as deep as calls nest.
std::atomic<bool> gInterrupted{false};
struct sigaction gPrevious {};
int gGuards = 0;

// Only stores to an atomic, since little else is allowed inside a signal handler.
extern "C" void OnInterrupt(int) { gInterrupted.store(true, std::memory_order_relaxed); }

class TWatchedStatus final : public TStatus {
 public:
  void SetCaption(std::string_view) override {}
  void SetLine1(std::string_view) override {}
  void SetLine2(std::string_view) override {}
  void SetGauge(int) override {}
  void ProcessMessages() override {
    if (gInterrupted.load(std::memory_order_relaxed)) Cancel();
  }
};

// Whether this is Python's main thread and SIGINT goes to Python's default handler.
bool DefaultHandlerHere() {
  py::module_ threading = py::module_::import("threading");
  if (!threading.attr("current_thread")().is(threading.attr("main_thread")())) return false;
  py::module_ signal = py::module_::import("signal");
  return signal.attr("getsignal")(signal.attr("SIGINT")).is(signal.attr("default_int_handler"));
}

}  // namespace

TInterruptGuard::TInterruptGuard() {
  if (!DefaultHandlerHere()) return;
  Watching_ = true;
  // An inner guard must not clear the flag, which would lose a Ctrl+C the outer one has yet to
  // raise, nor save OnInterrupt as the previous handler.
  if (gGuards++ == 0) {
    gInterrupted = false;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &gPrevious);
  }
}

TInterruptGuard::~TInterruptGuard() { Restore(); }

void TInterruptGuard::Restore() {
  if (!Watching_) return;
  // Cleared so that the destructor after Close does not count down twice.
  Watching_ = false;
  if (--gGuards == 0) sigaction(SIGINT, &gPrevious, nullptr);
}

TStatusFactory TInterruptGuard::Statuses() const {
  if (!Watching_) return {};
  return []() -> std::unique_ptr<TStatus> { return std::make_unique<TWatchedStatus>(); };
}

bool TInterruptGuard::Interrupted() const { return Watching_ && gInterrupted.load(std::memory_order_relaxed); }

void TInterruptGuard::Close() {
  // Read before Restore, which clears Watching_ and so makes Interrupted() false.
  const bool interrupted = Interrupted();
  Restore();
  if (interrupted) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
}

}  // namespace moravane::python
