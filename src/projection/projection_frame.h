#pragma once
// TProjectionFrame: everything the projection of one picture needs besides the points, gathered
// once from the net's view transform and header: the target, the height factor, the view matrix,
// the normalisation of the pyramid, the screen scale and the pan offset. The one-cell projection
// and the whole-picture projector both compute through this object, which is what makes their
// polygons identical.
//
// Precision: the values held as Real48s (the view matrix sums, the perspective factor) are formed
// in extended precision from their operands and rounded to a Real48; the clipping computes in
// extended precision; everything else is IEEE double arithmetic on the doubles the steps name. The
// code relies on the compiler not fusing multiplications and additions (no -ffp-contract=fast
// together with FMA instructions).

#include <cstdint>

#include "gfx/geometry.h"
#include "model/grid_records.h"
#include "model/net.h"
#include "projection/clipping.h"
#include "projection/real48_rounding.h"
#include "projection/vector3.h"
#include "projection/view_transform.h"

namespace moravane {

class TViewTables;
struct TPointStates;

class TProjectionFrame {
 public:
  // The frame of a view transform (SetupView) for a camera at distance from the target, the net's
  // header (target, perspective, pan, grid) and the height factor zScale. The frame is unusable,
  // and projects nothing, when the picture is empty, the viewing distance or Perspective is not
  // positive, the distance is not a positive finite number, or the target or height factor is so
  // large (beyond 10^30 and 10^25) that the view matrix's Real48 sums could overflow.
  TProjectionFrame(const TNet& net, const TViewTransform& view, double distance, long double zScale);

  bool Usable() const { return Usable_; }

  // A grid point from map space into normalised view space: its offset from the target as doubles,
  // rotated with each dot product summed in a Real48 (ViewFromMap), then scaled so that the field
  // of view is the pyramid |x| <= -z, |y| <= -z, z <= 0 (NormalisedFromView).
  TViewPoint NormalisedFromMap(const TGridPoint& point) const {
    const TVector3 w = ViewFromMap(point);
    return NormalisedFromView(w.X, w.Y, w.Z);
  }

  // A grid point from map space into view space: x to the right, y up, z toward the camera.
  TVector3 ViewFromMap(const TGridPoint& point) const {
    const double vx = OffsetX(point.X), vy = OffsetY(point.Y), vz = OffsetZ(point.Z);
    double w[3];
    for (int row = 0; row < 3; ++row)
      w[row] = HoldReal48Sum(HoldReal48Sum(FirstTerm(row, vx), Term(row, 1, vy)), Term(row, 2, vz));
    return {w[0], w[1], w[2]};
  }

  // The steps of ViewFromMap, for the projector's tables that hold them per coordinate value.
  double OffsetX(std::int16_t x) const { return x - TargetX_; }
  double OffsetY(std::int16_t y) const { return y - TargetY_; }
  double OffsetZ(std::int16_t z) const { return ZScale_ * z - TargetZ_; }
  // The first term of a row's sum, already held as a Real48 (the sum starts at 0).
  double FirstTerm(int row, double vx) const { return HoldReal48(static_cast<long double>(ViewMatrix_[row][0]) * vx); }
  // A later term, formed in extended precision and split into two doubles for the sum.
  TSplit Term(int row, int col, double v) const { return Split(static_cast<long double>(ViewMatrix_[row][col]) * v); }
  // True when the row has a height term. Rows 1 and 3 have none: adding their zero term to a
  // Real48 sum leaves it as it is.
  bool RowHasHeight(int row) const { return ViewMatrix_[row][2] != 0; }
  // A point from view space into the normalised pyramid.
  TViewPoint NormalisedFromView(double wx, double wy, double wz) const {
    return {wx / ViewToNormalisedX_, wy / ViewToNormalisedY_, (wz - Distance_) / ViewDistance_};
  }

  // A point from the normalised pyramid onto the screen: the pixel it lands on before the pan, with
  // the normalisation undone, the perspective division with the factor held as a Real48, halves
  // rounded to even. False for a
  // point exactly at the camera (or one the division cannot place), which is dropped.
  bool ScreenFromNormalised(const TViewPoint& p, TPoint16& pixel) const {
    // Undo the normalisation.
    const double x = p.X * FrustumX_;
    const double y = p.Y * FrustumY_;
    const double z = p.Z * ViewDistance_ + Distance_;
    // Perspective division; a point at the camera has no place on the screen.
    const double depth = Distance_ - z;
    if (depth == 0) return false;
    const double r = HoldReal48Quotient(Distance_, depth);
    if (!(r < kLargestFactor && r > -kLargestFactor)) return false;
    const double px = x * r;
    const double py = y * r;
    // Whole pixels, halves to even.
    pixel.X = NearestPixel(ScreenScaleX_ * px + HalfWidth_);
    pixel.Y = NearestPixel(ScreenScaleY_ * py + HalfHeight_);
    return true;
  }

  const TClipRect& Clip() const { return Clip_; }
  // The pan offset in pixels: Trunc(PanX x VirtualWidth), Trunc(PanY x VirtualHeight).
  std::int32_t PanX() const { return PanX_; }
  std::int32_t PanY() const { return PanY_; }
  std::int16_t GridCols() const { return GridCols_; }
  // True when every point strictly inside the clip rectangle stays inside 16 bits after the pan,
  // so that storing it needs no saturation.
  bool PanFits() const { return PanFits_; }

 private:
  friend void StatesOfPoints(const TViewTables&, const TProjectionFrame&, const TGridPoint*, std::int64_t,
                             TPointStates);

  // A perspective factor this large cannot come from a placed point (its distance and the screen
  // are bounded), only from a degenerate division; such a point is dropped.
  static constexpr double kLargestFactor = 0x1p100;

  // nearest(v), halves to even, saturated to 16 bits; 0 for NaN.
  static std::int16_t NearestPixel(double v) {
    if (v != v) return 0;
    if (v < -32768.0) return -32768;
    if (v > 32767.0) return 32767;
    // Adding and removing 1.5 x 2^52 rounds to an integer in the default (half-even) mode.
    constexpr double kMagic = 6755399441055744.0;
    return static_cast<std::int16_t>(static_cast<int>((v + kMagic) - kMagic));
  }

  bool Usable_ = false;
  double TargetX_ = 0, TargetY_ = 0, TargetZ_ = 0;
  double ZScale_ = 0;  // a Real48 value, exact as a double
  double ViewMatrix_[3][3] = {};  // map space (relative to the target) to view space
  double ViewToNormalisedX_ = 1, ViewToNormalisedY_ = 1;  // Perspective x FrustumX, Perspective x FrustumY
  double Distance_ = 0;
  double ViewDistance_ = 1;
  double FrustumX_ = 0, FrustumY_ = 0;
  // After the perspective division, view space to pixels: VirtualWidth / Distance x XScale and
  // -VirtualHeight / Distance x YScale.
  double ScreenScaleX_ = 0, ScreenScaleY_ = 0;
  std::int32_t HalfWidth_ = 0, HalfHeight_ = 0;
  TClipRect Clip_{};
  std::int32_t PanX_ = 0, PanY_ = 0;
  bool PanFits_ = false;
  std::int16_t GridCols_ = 0;
};

}  // namespace moravane
