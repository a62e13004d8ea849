#include "model/net.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/status_poll.h"
#include "util/numeric.h"

namespace moravane {

TNet::TNet() = default;
TNet::~TNet() = default;

void TNet::DeriveScale() {
  long double a = RoundReal48(Header.ExtentX / 10.0L);
  long double b = RoundReal48(Header.ExtentY / 10.0L);
  long double s = Header.ExtentX < Header.ExtentY ? a : b;
  if (s == 0.0L) return;  // no extent to derive a scale from: keep what the header has
  long double k = Header.MapUnits == 0 ? 5280.0L : 1000.0L;
  Header.NetScale = Wrap16(RoundHalfEven(k / s));
  Header.HeightDivisor = Wrap16(RoundHalfEven(s));
}

std::int32_t TNet::CornerIndex(int k, std::int16_t cols, const TGridCell& cell) {
  switch (k) {
    case 2: return cell.FirstPoint + 1;
    case 3: return cell.FirstPoint + cols + 1;
    case 4: return cell.FirstPoint + cols;
    default: return cell.FirstPoint;
  }
}

TCellValues TNet::ComputeCell(const std::int16_t h[4]) const {
  TCellValues v{};
  v.HasGap = (h[0] == kNoHeight || h[1] == kNoHeight || h[2] == kNoHeight || h[3] == kNoHeight) ? 1 : 0;

  int sum = h[0] + h[1] + h[2] + h[3];
  v.Mean = static_cast<std::int16_t>(RoundHalfEven(sum / 4.0));

  int kMax = 0, kMin = 0;
  for (int k = 1; k < 4; ++k) {
    if (h[k] > h[kMax]) kMax = k;
    if (h[k] < h[kMin]) kMin = k;
  }

  // D1 runs from the top-left to the bottom-right corner, D2 from the top-right to the bottom-left.
  int d1 = h[0] - h[2];
  int d2 = h[1] - h[3];
  int base;
  if (d2 > 0 && d1 >= 0) base = 0;
  else if (d2 <= 0 && d1 > 0) base = 90;
  else if (d2 >= 0 && d1 < 0) base = 270;
  else if (d2 < 0 && d1 <= 0) base = 180;
  else base = -1;  // level: both diagonals flat
  v.Aspect = static_cast<std::int16_t>(base);
  if (base >= 0 && d1 != 0 && d2 != 0) {
    // Whole degrees only: double precision decides every truncation the same as extended does
    // (an angle of exactly 45 degrees, q = +-1, included) and is several times faster.
    double q = static_cast<double>(d2) / d1;
    int a = static_cast<int>(std::fabs(std::atan(q) * 180.0 / std::numbers::pi));
    v.Aspect = static_cast<std::int16_t>(q < 0 ? base + a : base + 90 - a);
  }

  const int drop = h[kMax] - h[kMin];
  if (Header.CellSpacing == 0) {  // no spacing to measure against (such maps are refused on load)
    v.Slope = static_cast<std::int16_t>(drop == 0 ? 0 : 90);
    return v;
  }
  double rise = static_cast<double>(drop) / Header.CellSpacing;
  v.Slope = static_cast<std::int16_t>(std::atan(rise) * 180.0 / std::numbers::pi);
  return v;
}

void TNet::RecomputeCells() { RecomputeCells(1, CellCount); }

void TNet::RecomputeCells(std::int32_t first, std::int32_t last) {
  const std::int16_t cols = Header.GridCols;
  for (std::int32_t i = std::max(first, 1); i <= std::min(last, CellCount); ++i) {
    TGridCell* c = GetCell(i);
    if (c == nullptr) continue;
    std::int16_t h[4];
    for (int k = 0; k < 4; ++k) {
      const TGridPoint* p = GetPoint(CornerIndex(k + 1, cols, *c));
      h[k] = p ? p->Z : kNoHeight;
    }
    TCellValues v = ComputeCell(h);
    c->HasGap = v.HasGap;
    c->MeanHeight = v.Mean;
    c->Aspect = v.Aspect;
    c->Slope = v.Slope;
  }
}

bool TNet::BuildGrid(std::int16_t rows, std::int16_t cols, TStatus* status) {
  TStatusPoll poll(status);
  for (std::int32_t i = 1; i <= rows - 1; ++i) {
    for (std::int32_t j = 1; j <= cols - 1; ++j) {
      std::int32_t a = (i - 1) * cols + j;
      AddQuad(a, a + 1, a + cols + 1, a + cols);
      if (!poll.Done()) return false;
    }
  }
  return true;
}

bool TNet::LayoutGrid(std::int16_t rows, std::int16_t cols, long double xMin, long double xMax, long double yMin,
                      long double yMax, TStatus* status) {
  xMin = RoundReal48(xMin);
  xMax = RoundReal48(xMax);
  yMin = RoundReal48(yMin);
  yMax = RoundReal48(yMax);
  // The steps divide by the number of columns and rows, not by the gaps between them, so the last
  // column and row fall one step short of the ranges' ends. Rows run downwards from yMax.
  const long double stepX = cols != 0 ? RoundReal48((xMax - xMin) / cols) : 0.0L;
  const long double stepY = rows != 0 ? RoundReal48((yMin - yMax) / rows) : 0.0L;

  Header.GridXMin = Real48::From(xMin);
  Header.GridYMin = Real48::From(yMin);
  Header.GridXMax = Real48::From(xMax);
  Header.GridYMax = Real48::From(yMax);

  TStatusPoll poll(status);
  long double y = yMax;
  for (std::int32_t row = 1; row <= rows; ++row) {
    long double x = xMin;
    for (std::int32_t col = 1; col <= cols; ++col) {
      AddPoint(x, y, -1.0L);
      if (!poll.Done()) return false;
      x = RoundReal48(x + stepX);
    }
    y = RoundReal48(y + stepY);
  }
  return true;
}

}  // namespace moravane
