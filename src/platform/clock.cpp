/*
 * Takes one reading of the system clock and derives every field from it, so the hundredths belong
 * to the same instant as the seconds.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace moravane {

TTimeOfDay CurrentTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // 987 ms gives 98: the division truncates, keeping hundredths within 0..99.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms / 10)};
}

}  // namespace moravane
