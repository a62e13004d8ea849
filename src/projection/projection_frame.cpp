/*
 * Works out once per picture the constants that the per-point steps of TProjectionFrame multiply
 * and divide by. The constructor computes them all before checking its inputs, then sets Usable_
 * from inputs and results together, so a caller must test Usable() before projecting.
 */
#include "projection/projection_frame.h"

#include <cmath>

#include "util/numeric.h"

namespace moravane {

namespace {

// Beyond these a Real48 sum of the view matrix could overflow (a Real48 holds less than 2^127).
constexpr double kLargestTarget = 1e30;
constexpr long double kLargestZScale = 1e25L;

bool Finite(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

std::int32_t PanOffset(long double pan, std::int16_t size) {
  // The clamp keeps the narrowing to 32 bits exact: a pan of 5000 on a width of 800 gives 4000000,
  // held at 1000000.
  return static_cast<std::int32_t>(Clamp<std::int64_t>(Trunc(pan * size), -1000000, 1000000));
}

}  // namespace

TProjectionFrame::TProjectionFrame(const TNet& net, const TViewTransform& view, double distance, long double zScale) {
  const TMapHeader& h = net.Header;
  const double perspective = h.Perspective.ToDouble();
  TargetX_ = h.TargetX;
  TargetY_ = h.TargetY;
  TargetZ_ = h.TargetZ;
  ZScale_ = static_cast<double>(zScale);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ViewMatrix_[r][c] = view.ViewMatrix[r][c];
  ViewToNormalisedX_ = perspective * view.FrustumX;
  ViewToNormalisedY_ = perspective * view.FrustumY;
  Distance_ = distance;
  ViewDistance_ = view.ViewDistance;
  FrustumX_ = view.FrustumX;
  FrustumY_ = view.FrustumY;
  ScreenScaleX_ = view.VirtualWidth / distance * view.XScale;
  // Negative because y points up in view space while pixel rows count downward.
  ScreenScaleY_ = -view.VirtualHeight / distance * view.YScale;
  HalfWidth_ = view.VirtualWidth / 2;
  HalfHeight_ = view.VirtualHeight / 2;
  Clip_ = view.ClipRect;
  PanX_ = PanOffset(h.PanX.Value(), view.VirtualWidth);
  PanY_ = PanOffset(h.PanY.Value(), view.VirtualHeight);
  GridCols_ = h.GridCols;
  // With Right at 800, a PanX_ of 32000 reaches 32800, past 32767, so the pan does not fit.
  PanFits_ = Clip_.Left + PanX_ >= -32768 && Clip_.Right + PanX_ <= 32767 && Clip_.Top + PanY_ >= -32768 &&
             Clip_.Bottom + PanY_ <= 32767;

  bool matrixFinite = true;
  // With entries of at most 2 and the limits below, a height offset stays under 1.4e30 and a row's
  // sum under 1e31, far below 2^127.
  for (auto& row : ViewMatrix_)
    for (double m : row) matrixFinite = matrixFinite && Finite(m, 2.0);
  Usable_ = view.VirtualWidth > 0 && view.VirtualHeight > 0 && view.ViewDistance > 0 && perspective > 0 &&
            std::isfinite(distance) && distance > 0 && Finite(TargetX_, kLargestTarget) &&
            Finite(TargetY_, kLargestTarget) && Finite(TargetZ_, kLargestTarget) && std::isfinite(zScale) &&
            std::fabs(zScale) <= kLargestZScale && matrixFinite && ViewToNormalisedX_ > 0 && ViewToNormalisedY_ > 0 &&
            std::isfinite(ViewToNormalisedX_) && std::isfinite(ViewToNormalisedY_) && std::isfinite(ScreenScaleX_) && std::isfinite(ScreenScaleY_);
}

}  // namespace moravane
