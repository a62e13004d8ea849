#pragma once
// Ctrl+C while the module works with the GIL released. Python's own SIGINT handler only sets a
// flag that the interpreter looks at between bytecodes, which it cannot do while a render holds
// the thread. So on Python's main thread, while the default handler is in place, a guard takes
// SIGINT for its lifetime: a Ctrl+C cancels the work through the statuses the guard hands out
// (the work stops at its next check, a fraction of a second at most), and Close gives it back to
// Python as KeyboardInterrupt. On another thread, or under a handler of the program's own, the
// guard changes nothing and Ctrl+C reaches Python as it always does.

#include "platform/status.h"

namespace moravane::python {

class TInterruptGuard {
 public:
  // Made with the GIL held.
  TInterruptGuard();
  // Puts the previous handler back (when Close has not).
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

  // Statuses that a Ctrl+C cancels while the guard watches (silent ones that never cancel when it
  // does not).
  TStatusFactory Statuses() const;
  // Whether Ctrl+C was pressed since the guard was made.
  bool Interrupted() const;
  // With the GIL, once the work is over: puts the previous handler back and raises
  // KeyboardInterrupt when Ctrl+C was pressed.
  void Close();

 private:
  void Restore();
  bool Watching_ = false;
};

}  // namespace moravane::python
