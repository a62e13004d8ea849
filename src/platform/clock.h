#pragma once
// The time of day, as the random source of the fractal sky takes its seed from it.

#include <cstdint>

namespace moravane {

struct TTimeOfDay {
  int Hours = 0;       // 0..23
  int Minutes = 0;     // 0..59
  int Seconds = 0;     // 0..59
  int Hundredths = 0;  // 0..99
};

// The local time of day now.
TTimeOfDay CurrentTimeOfDay();

// A seed from a time of day: low 16 bits hours x 256 + minutes, high 16 bits seconds x 256 +
// hundredths.
constexpr std::uint32_t SeedFromTime(const TTimeOfDay& t) {
  return static_cast<std::uint32_t>(((t.Seconds * 256 + t.Hundredths) & 0xFFFF) << 16) |
         static_cast<std::uint32_t>((t.Hours * 256 + t.Minutes) & 0xFFFF);
}

}  // namespace moravane
