#include "platform/stop_request.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace moravane {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> gSignal{0};  // lock-free, so the handler may set it
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction gPrevious[std::size(kStopSignals)] {};
std::atomic<int> gGuards{0};  // read by the threads that poll the request

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  gSignal.compare_exchange_strong(none, signal);  // the first signal is the reason
}

}  // namespace

TStopSignalGuard::TStopSignalGuard() {
  if (gGuards.load() > 0) {
    ++gGuards;
    return;
  }
  gSignal.store(0);
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a wait in a system call (poll on a slow reader) returns at once to look.
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &sa, &gPrevious[i]);
  ++gGuards;
}

TStopSignalGuard::~TStopSignalGuard() {
  if (--gGuards > 0) return;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &gPrevious[i], nullptr);
}

bool StopRequested() { return gGuards.load(std::memory_order_relaxed) > 0 && gSignal.load(std::memory_order_relaxed) != 0; }

int StopSignal() { return gSignal.load(std::memory_order_relaxed); }

void LetWritesFailInsteadOfEndingTheProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int StopExitStatus() {
  const int signal = StopSignal();
  return 128 + (signal != 0 ? signal : SIGINT);
}

}  // namespace moravane
