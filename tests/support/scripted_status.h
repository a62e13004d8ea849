#pragma once
// TScriptedStatus: a status for tests. It records every call in order and can cancel itself at a
// chosen point: after the n-th ProcessMessages, optionally counting only those made while the
// second line shows a given text.

#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace moravane {

struct TStatusLog {
  std::vector<std::string> Events;  // "caption:..", "line1:..", "line2:..", "gauge:N", "refresh", "show"
  std::vector<int> Gauge;           // every gauge value set, in order
  long long MessagePasses = 0;      // ProcessMessages calls
  int Created = 0;                  // statuses made by the factory
  int Destroyed = 0;
  std::string Line2;                // the second line as last set
};

class TScriptedStatus final : public TStatus {
 public:
  // cancelAfter < 0: never cancel. Otherwise cancel during the (cancelAfter + 1)-th message pass
  // that happens while line 2 equals whileLine2 (any line when whileLine2 is empty).
  TScriptedStatus(std::shared_ptr<TStatusLog> log, long long cancelAfter = -1, std::string whileLine2 = {});
  ~TScriptedStatus() override;

  void Show() override;
  void SetCaption(std::string_view caption) override;
  void SetLine1(std::string_view text) override;
  void SetLine2(std::string_view text) override;
  void SetGauge(int percent) override;
  void Refresh() override;
  void ProcessMessages() override;

  // A factory whose statuses all write to log and share one cancel plan.
  static TStatusFactory Factory(std::shared_ptr<TStatusLog> log, long long cancelAfter = -1,
                                std::string whileLine2 = {});

 private:
  std::shared_ptr<TStatusLog> Log_;
  long long CancelAfter_;
  std::string WhileLine2_;
  long long Counted_ = 0;
};

}  // namespace moravane
