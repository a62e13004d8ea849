#pragma once
// TPathFrame: one frame of a flight path or animation script, and the buffer of MaxFrames frames
// that the path editor generates into and the main window loads a script into.

#include <array>
#include <cstdint>
#include <optional>

namespace moravane {

// Where the camera is and where it looks, in map units. A frame of the path editor keeps no
// target height: a running script takes it from the next frame's camera height. A flight that
// looks up or down at its target (a turntable) keeps it.
struct TPathFrame {
  double CameraX = 0;
  double CameraY = 0;
  double CameraZ = 0;
  double TargetX = 0;
  double TargetY = 0;
  std::optional<double> TargetZ;
  friend bool operator==(const TPathFrame&, const TPathFrame&) = default;
};

// The capacity of a frame buffer: a film of at most 720 pictures and the frame after the last.
inline constexpr int MaxFrames = 721;

struct TFrameBuffer {
  std::array<TPathFrame, MaxFrames> Frames{};
  // The index of the last valid frame: -1 for an empty script, 0 before anything was loaded or
  // generated (a single frame makes no picture).
  std::int16_t LastFrame = 0;

  // Frames 0..LastFrame.
  int Count() const { return LastFrame + 1; }
};

}  // namespace moravane
