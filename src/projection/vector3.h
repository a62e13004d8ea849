#pragma once
// TVector3: a position in map coordinates (camera, target), or a direction between two.

namespace moravane {

struct TVector3 {
  double X = 0;
  double Y = 0;
  double Z = 0;
  friend constexpr bool operator==(const TVector3&, const TVector3&) = default;
};

}  // namespace moravane
