#pragma once
// The command-line tool's progress display: a one-line bar on standard error when it is a
// terminal, nothing otherwise. Ctrl+C (SIGINT), SIGTERM and SIGHUP cancel the running operation:
// the next message pass sees it and clears Continue, so the work stops cleanly at its next check.

#include <memory>
#include <string>

#include "platform/status.h"
#include "platform/stop_request.h"

namespace moravane::cli {

// Catches SIGINT, SIGTERM and SIGHUP for its lifetime and restores the previous handlers
// afterwards (platform/stop_request.h). While one is alive, those signals cancel statuses instead
// of killing the process.
class TInterruptGuard {
 public:
  // Whether one of the signals came since the guard was made.
  static bool Interrupted() { return StopRequested(); }
  // Which one came first (SIGINT, SIGTERM or SIGHUP), 0 when none did: a command hands it on to
  // what it stops (a child program).
  static int Signal() { return StopSignal(); }

 private:
  TStopSignalGuard Guard_;
};

class TTerminalStatus final : public TStatus {
 public:
  // quiet: draw nothing even on a terminal.
  explicit TTerminalStatus(bool quiet);
  ~TTerminalStatus() override;

  void SetCaption(std::string_view caption) override;
  void SetLine1(std::string_view text) override;
  void SetLine2(std::string_view text) override;
  void SetGauge(int percent) override;
  void Refresh() override;
  void ProcessMessages() override;

  static TStatusFactory Factory(bool quiet);

 private:
  void Draw();
  bool Visible_;
  bool Drawn_ = false;
  std::string Line1_, Line2_;
  int Percent_ = 0;
};

}  // namespace moravane::cli
