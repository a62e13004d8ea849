#include "projection/point_batch.h"

#include <algorithm>

namespace moravane {

namespace {

using TLanes = double __attribute__((vector_size(32)));          // four doubles
using TBits = std::uint64_t __attribute__((vector_size(32)));    // their bits
using TMask = std::int64_t __attribute__((vector_size(32)));     // all ones where a test holds
using TInts = std::int32_t __attribute__((vector_size(16)));     // four whole pixels

constexpr int kLanes = 4;
constexpr int kBlock = 256;  // points whose ties are gathered before they are done again

// Everything the kernel reads besides the points.
struct TKernel {
  const TViewTables::TXTerms* X;  // indexed by X - XLow
  const TViewTables::TYTerms* Y;
  const TViewTables::TZTerms* Z;
  std::int32_t XLow, YLow, ZLow;
  bool HasHeight[3];
  double ToNormalX, ToNormalY, Distance, ViewDistance, FrustumX, FrustumY, ScaleX, ScaleY, HalfWidth, HalfHeight;
  double LargestFactor;
};

// The helpers pass their vectors by reference: by value, a vector wider than the baseline's
// registers would be passed differently by the two builds of the kernel.

// HoldReal48's rounding of doubles given as bits: half a unit of the 40th bit added to the
// magnitude, the 13 bits below it dropped, and anything below 2^-128 made 0.
[[gnu::always_inline]] inline void RoundAway(const TBits& bits, TLanes& out) {
  const TLanes rounded = reinterpret_cast<TLanes>((bits + real48_detail::kHalf) & ~real48_detail::kDropped);
  const TLanes magnitude = reinterpret_cast<TLanes>(reinterpret_cast<TBits>(rounded) & 0x7FFFFFFFFFFFFFFFULL);
  out = magnitude < 0x1p-128 ? TLanes{} : rounded;
}

// Marks in ties the lanes whose bits lie exactly on a tie of the 40-bit rounding.
[[gnu::always_inline]] inline void MarkTies(const TBits& bits, TMask& ties) {
  ties |= reinterpret_cast<TMask>((bits & real48_detail::kDropped) == real48_detail::kHalf);
}

// HoldReal48Sum(a, {hi, lo}) lane by lane into a; lanes on a tie are marked in ties.
[[gnu::always_inline]] inline void AddHeld(TLanes& a, const TLanes& hi, const TLanes& lo, TMask& ties) {
  const TLanes s = a + hi;
  const TLanes bv = s - a;
  const TLanes e = (a - (s - bv)) + (hi - bv);
  const TLanes t = e + lo;
  const TBits bits = reinterpret_cast<TBits>(s + t);
  MarkTies(bits, ties);
  RoundAway(bits, a);
}

// NearestPixel lane by lane: halves to even, saturated to 16 bits, 0 for NaN.
[[gnu::always_inline]] inline void Nearest(const TLanes& v, TInts& out) {
  constexpr double kMagic = 6755399441055744.0;
  TLanes whole = (v + kMagic) - kMagic;
  whole = v < -32768.0 ? TLanes{} - 32768.0 : whole;
  whole = v > 32767.0 ? TLanes{} + 32767.0 : whole;
  whole = v != v ? TLanes{} : whole;
  out = __builtin_convertvector(whole, TInts);
}

// The resolver that picks a clone runs while the program is relocated, before ThreadSanitizer's
// runtime is up, and its instrumented entry would crash there: that build has the plain clone only.
#if defined(__SANITIZE_THREAD__)
#define MORAVANE_AVX2_CLONES
#else
#define MORAVANE_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
#endif

// Points [0, count) into states, four at a time (the last count % 4 are left to the caller);
// returns how many lanes lay on a tie, their indices in ties.
MORAVANE_AVX2_CLONES int ComputeStates(const TKernel& k, const TGridPoint* points, int count,
                                      TPointStates states, std::int32_t* ties) {
  int tieCount = 0;
  for (int g = 0; g + kLanes <= count; g += kLanes) {
    const TGridPoint* p = points + g;
    const double* x[kLanes];
    const TSplit* y[kLanes];
    const TSplit* z[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      x[l] = k.X[p[l].X - k.XLow].First;
      y[l] = k.Y[p[l].Y - k.YLow].Second;
      z[l] = k.Z[p[l].Z - k.ZLow].Third;
    }
    TMask tie{};
    // Each row of the view matrix summed in a Real48: the first term, then the second and the
    // third (rows without a height term have none).
    auto viewRow = [&](int row, TLanes& w) {
      w = TLanes{x[0][row], x[1][row], x[2][row], x[3][row]};
      AddHeld(w, TLanes{y[0][row].Hi, y[1][row].Hi, y[2][row].Hi, y[3][row].Hi},
              TLanes{y[0][row].Lo, y[1][row].Lo, y[2][row].Lo, y[3][row].Lo}, tie);
      if (k.HasHeight[row])
        AddHeld(w, TLanes{z[0][row].Hi, z[1][row].Hi, z[2][row].Hi, z[3][row].Hi},
                TLanes{z[0][row].Lo, z[1][row].Lo, z[2][row].Lo, z[3][row].Lo}, tie);
    };
    TLanes wx, wy, wz;
    viewRow(0, wx);
    viewRow(1, wy);
    viewRow(2, wz);
    // Into the normalised pyramid, and the outcodes.
    const TLanes nx = wx / k.ToNormalX, ny = wy / k.ToNormalY, nz = (wz - k.Distance) / k.ViewDistance;
    const TMask right = nx > -nz, left = ~right & (nx < nz);
    const TMask top = ny > -nz, bottom = ~top & (ny < nz);
    const TMask behind = nz > 0.0;
    const TMask code = (right & std::int64_t{kOutRight}) | (left & std::int64_t{kOutLeft}) |
                       (top & std::int64_t{kOutTop}) | (bottom & std::int64_t{kOutBottom}) |
                       (behind & std::int64_t{kOutBehind});
    // Onto the screen: the normalisation undone, the perspective division with its factor held as
    // a Real48.
    const TLanes sx = nx * k.FrustumX, sy = ny * k.FrustumY, sz = nz * k.ViewDistance + k.Distance;
    const TLanes depth = k.Distance - sz;
    const TMask apart = depth != 0.0;
    const TBits quotient = reinterpret_cast<TBits>(k.Distance / depth);
    TMask quotientTie{};
    MarkTies(quotient, quotientTie);
    tie |= apart & (code == 0) & quotientTie;
    TLanes r;
    RoundAway(quotient, r);
    const TMask placed = (code == 0) & apart & (r < k.LargestFactor) & (r > -k.LargestFactor);
    TInts px, py;
    Nearest(k.ScaleX * (sx * r) + k.HalfWidth, px);
    Nearest(k.ScaleY * (sy * r) + k.HalfHeight, py);
    const TMask marked = code | (~placed & (code == 0) & std::int64_t{TPointState::kNoPixel});
    for (int l = 0; l < kLanes; ++l) {
      states.Pixels[g + l] = {static_cast<std::int16_t>(px[l]), static_cast<std::int16_t>(py[l])};
      states.Codes[g + l] = static_cast<std::uint8_t>(marked[l]);
      if (tie[l] != 0) ties[tieCount++] = g + l;
    }
  }
  return tieCount;
}

}  // namespace

void StatesOfPoints(const TViewTables& tables, const TProjectionFrame& frame, const TGridPoint* points,
                    std::int64_t count, TPointStates states) {
  TKernel k{};
  k.X = tables.X_.data();
  k.Y = tables.Y_.data();
  k.Z = tables.Z_.data();
  k.XLow = tables.XLow_;
  k.YLow = tables.YLow_;
  k.ZLow = tables.ZLow_;
  for (int row = 0; row < 3; ++row) k.HasHeight[row] = tables.HasHeight_[row];
  k.ToNormalX = frame.ViewToNormalisedX_;
  k.ToNormalY = frame.ViewToNormalisedY_;
  k.Distance = frame.Distance_;
  k.ViewDistance = frame.ViewDistance_;
  k.FrustumX = frame.FrustumX_;
  k.FrustumY = frame.FrustumY_;
  k.ScaleX = frame.ScreenScaleX_;
  k.ScaleY = frame.ScreenScaleY_;
  k.HalfWidth = frame.HalfWidth_;
  k.HalfHeight = frame.HalfHeight_;
  k.LargestFactor = TProjectionFrame::kLargestFactor;

  std::int32_t ties[kBlock];
  for (std::int64_t base = 0; base < count; base += kBlock) {
    const int n = static_cast<int>(std::min<std::int64_t>(kBlock, count - base));
    const int tieCount = ComputeStates(k, points + base, n, states.From(base), ties);
    for (int t = 0; t < tieCount; ++t) states.Set(base + ties[t], StateOfPoint(tables, frame, points[base + ties[t]]));
    for (int i = n / kLanes * kLanes; i < n; ++i) states.Set(base + i, StateOfPoint(tables, frame, points[base + i]));
  }
}

}  // namespace moravane
