/*
 * Turns each call on a status into a text entry in a log shared with the test, so the order of
 * calls can be read even after the status is destroyed. Message passes are only counted, not
 * logged as events, and that count decides when the status cancels itself.
 */
#include "support/scripted_status.h"

namespace moravane {

TScriptedStatus::TScriptedStatus(std::shared_ptr<TStatusLog> log, long long cancelAfter, std::string whileLine2)
    : Log_(std::move(log)), CancelAfter_(cancelAfter), WhileLine2_(std::move(whileLine2)) {
  ++Log_->Created;
}

TScriptedStatus::~TScriptedStatus() { ++Log_->Destroyed; }

void TScriptedStatus::Show() { Log_->Events.push_back("show"); }
void TScriptedStatus::SetCaption(std::string_view caption) { Log_->Events.push_back("caption:" + std::string(caption)); }
void TScriptedStatus::SetLine1(std::string_view text) { Log_->Events.push_back("line1:" + std::string(text)); }
void TScriptedStatus::SetLine2(std::string_view text) {
  Log_->Line2 = std::string(text);
  Log_->Events.push_back("line2:" + Log_->Line2);
}
void TScriptedStatus::SetGauge(int percent) {
  Log_->Gauge.push_back(percent);
  Log_->Events.push_back("gauge:" + std::to_string(percent));
}
void TScriptedStatus::Refresh() { Log_->Events.push_back("refresh"); }

void TScriptedStatus::ProcessMessages() {
  ++Log_->MessagePasses;
  if (CancelAfter_ < 0) return;
  if (!WhileLine2_.empty() && Log_->Line2 != WhileLine2_) return;
  // Compares before counting: cancelAfter 0 cancels on the first counted pass, 2 on the third.
  // Passes under another second line returned above and do not count.
  if (Counted_++ == CancelAfter_) Cancel();
}

TStatusFactory TScriptedStatus::Factory(std::shared_ptr<TStatusLog> log, long long cancelAfter, std::string whileLine2) {
  // Each status made starts its own count at zero, though all share the log.
  return [log, cancelAfter, whileLine2]() -> std::unique_ptr<TStatus> {
    return std::make_unique<TScriptedStatus>(log, cancelAfter, whileLine2);
  };
}

}  // namespace moravane
