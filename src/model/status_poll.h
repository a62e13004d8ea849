#pragma once
// TStatusPoll: how a long loop over records (building a grid, writing a map) honours Cancel and
// Ctrl+C without a message pass per record: every kRecords records it lets the status handle its
// events and asks whether the work may go on. Without a status the work always goes on.

#include <cstdint>

#include "platform/status.h"

namespace moravane {

class TStatusPoll {
 public:
  // A few thousand records take microseconds, so a cancel is seen at once, while a loop of
  // millions pays for a few hundred message passes only.
  static constexpr std::int64_t kRecords = 4096;

  explicit TStatusPoll(TStatus* status) : Status_(status) {}

  // Counts n more records done; false once the status has been cancelled.
  bool Done(std::int64_t n = 1) {
    if (Status_ == nullptr) return true;
    Pending_ += n;
    if (Pending_ < kRecords) return true;
    Pending_ = 0;
    return Now();
  }
  // A message pass now; false once the status has been cancelled.
  bool Now() {
    if (Status_ == nullptr) return true;
    Status_->ProcessMessages();
    return Status_->Continue();
  }

 private:
  TStatus* Status_;
  std::int64_t Pending_ = 0;
};

}  // namespace moravane
