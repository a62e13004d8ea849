#pragma once
// The request to stop that a signal brings: Ctrl+C (SIGINT), a kill from a user or a batch system
// (SIGTERM: Slurm, GNU Parallel's timeouts) and a closed terminal (SIGHUP). While a
// TStopSignalGuard lives these signals no longer end the process at once: they set the request,
// which long work polls (a status's message pass, the output routine while it writes), so that
// the work stops at its next check and removes what it had begun. Process-wide, as signals are.

namespace moravane {

// Catches SIGINT, SIGTERM and SIGHUP for its lifetime. Guards nest: the first one clears an
// earlier request and installs the handlers, the last one restores the handlers that were there
// before. Made and destroyed on one thread (the program's main thread); the request it sets may be
// read from any.
class TStopSignalGuard {
 public:
  TStopSignalGuard();
  ~TStopSignalGuard();
  TStopSignalGuard(const TStopSignalGuard&) = delete;
  TStopSignalGuard& operator=(const TStopSignalGuard&) = delete;
};

// Whether one of the signals came since the first of the living guards was made; false when no
// guard lives (work done after the last one is gone is not stopped by what came before).
bool StopRequested();
// The signal that asked first (SIGINT, SIGTERM or SIGHUP), 0 when none came; it is kept after the
// last guard is gone, for the exit status.
int StopSignal();
// The exit status of a command that a stop ended: 128 + the signal, as a shell reports a command
// that the signal ended (130 for Ctrl+C, 143 for SIGTERM, 129 for SIGHUP); 130 when none came.
int StopExitStatus();

// For a program's main: a write beyond the limit on file size (ulimit -f) or into a pipe whose
// reader has ended fails with its error (EFBIG, EPIPE) instead of ending the process (SIGXFSZ,
// SIGPIPE), so that the work stops as on a full disk, with its reason and nothing half made left
// behind. Programs started from it inherit this; the child processes' own start sets SIGPIPE back.
void LetWritesFailInsteadOfEndingTheProcess();

}  // namespace moravane
