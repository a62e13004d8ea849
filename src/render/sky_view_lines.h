#pragma once
// The sky view's sweeps along the grid lines of one direction: every point's horizon that way
// from the upper hull of the points passed, its occlusion added to the point's sum. Two codes
// give the same sums: a portable one that sweeps one line at a time, and one that sweeps sixteen
// neighbouring lines at once in the lanes of AVX2 registers, for processors that have them.
//
// A direction runs (Dc, Dr) columns and rows per step. Across the rows (Dr != 0) the rows are
// counted as rho so that the direction runs toward higher ones, a line is the set of points with
// one offset |Dr| c - Dc rho, and its far end lies in its highest rho; along the rows (Dr == 0) a
// line is a row. A place along a line is a row (a column along the rows) counted from its far end.

#include <cmath>
#include <cstdint>
#include <memory>

namespace moravane {

struct TSkyDirection {
  int Dc, Dr;
  float Units;   // the share of the compass around it (the 16 add up to 1), in occlusion units
  float Factor;  // map rise per height step over the map run from one place along a line to the next
};

// The occlusion of a horizon dh height steps above the point, ds places along the line away:
// the direction's weight times the sine of the horizon's angle, in occlusion units (1/65280 of
// the sky). In single precision: a direction's share of the sky is some 4000 units, far coarser
// than its error.
inline std::uint32_t Occlusion(const TSkyDirection& d, int dh, int ds) {
  if (dh <= 0) return 0;
  const float rise = static_cast<float>(dh) * d.Factor, run = static_cast<float>(ds);
  return static_cast<std::uint32_t>(d.Units * (rise / std::sqrt(run * run + rise * rise)) + 0.5f);
}

// The heights the sweeps read and the sums they add to, row by row from the first grid row.
struct TSkyGrid {
  const std::int16_t* Z;
  std::uint16_t* Occlusion;
  int Cols, Rows;
};

// Which code sweeps: the fastest this processor runs, or the portable one (the same sums).
enum class TSkySweeps { Fastest, Portable };

// Sweeps bundles of neighbouring lines, each both ways (a direction and its opposite follow the
// same lines): the bundles 0 .. Bundles(d) - 1 of a direction cover each of its lines once, and
// two bundles never share a point, so that they may be swept on any threads in any order. One
// sweeper per thread: it keeps its scratch memory between bundles.
class TSkyLineSweeper {
 public:
  TSkyLineSweeper(const TSkyGrid& grid, TSkySweeps code);
  ~TSkyLineSweeper();
  TSkyLineSweeper(const TSkyLineSweeper&) = delete;
  TSkyLineSweeper& operator=(const TSkyLineSweeper&) = delete;

  // How many bundles the lines of direction d make for the code (the grid's sides below 32768
  // points for the lanes; the portable code otherwise).
  static int Bundles(const TSkyGrid& grid, const TSkyDirection& d, TSkySweeps code);
  // Adds the occlusions of direction d and of its opposite back along the lines of one bundle.
  void Sweep(const TSkyDirection& d, const TSkyDirection& back, int bundle);

 private:
  struct TScratch;
  TSkyGrid Grid_;
  bool Lanes_;
  std::unique_ptr<TScratch> Scratch_;
};

}  // namespace moravane
