/*
 * Draws a one-line progress bar that is rewritten in place on standard error. The text setters
 * only store their strings; SetGauge and Refresh draw them. Signals are noticed only in
 * ProcessMessages, so a long operation has to call it regularly to be cancellable.
 */
#include "cli/terminal_status.h"

#include <cstdio>

#include <unistd.h>

namespace moravane::cli {

TTerminalStatus::TTerminalStatus(bool quiet) : Visible_(!quiet && isatty(STDERR_FILENO) == 1) {}

TTerminalStatus::~TTerminalStatus() {
  if (Drawn_) std::fputs("\r\033[K", stderr);  // leave the terminal line clean
}

void TTerminalStatus::SetCaption(std::string_view) {}
void TTerminalStatus::SetLine1(std::string_view text) { Line1_ = std::string(text); }
void TTerminalStatus::SetLine2(std::string_view text) { Line2_ = std::string(text); }

void TTerminalStatus::SetGauge(int percent) {
  Percent_ = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
  Draw();
}

void TTerminalStatus::Refresh() { Draw(); }

void TTerminalStatus::ProcessMessages() {
  if (TInterruptGuard::Interrupted()) Cancel();
}

void TTerminalStatus::Draw() {
  if (!Visible_) return;
  constexpr int kWidth = 30;
  char bar[kWidth + 1];
  // Rounds down: 50 percent gives 15 marks and 99 gives 29, so the bar is full only at 100.
  int filled = Percent_ * kWidth / 100;
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r\033[K%s: %s [%s] %3d%%", Line1_.c_str(), Line2_.c_str(), bar, Percent_);
  std::fflush(stderr);
  Drawn_ = true;
}

TStatusFactory TTerminalStatus::Factory(bool quiet) {
  return [quiet]() -> std::unique_ptr<TStatus> { return std::make_unique<TTerminalStatus>(quiet); };
}

}  // namespace moravane::cli
