#include "model/grid_place.h"

#include <algorithm>

namespace moravane {

std::optional<TGridPlace> PlaceOnGrid(const TNet& net, double column, double row) {
  const std::int32_t cols = net.Header.GridCols, rows = net.Header.GridRows;
  if (cols < 2 || rows < 2 || net.PointCount() < cols * rows) return std::nullopt;
  if (!(column >= 0 && column <= cols - 1 && row >= 0 && row <= rows - 1)) return std::nullopt;
  // The cell the place lies in (the last one for a place on the far edges), and where in it.
  const int c = std::min(static_cast<int>(column), cols - 2), r = std::min(static_cast<int>(row), rows - 2);
  const double u = column - c, v = row - r;
  const std::optional<const TGridPoint> p[4] = {net.GetPoint(r * cols + c + 1), net.GetPoint(r * cols + c + 2),
                                               net.GetPoint((r + 1) * cols + c + 1), net.GetPoint((r + 1) * cols + c + 2)};
  const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
  TGridPlace place;
  double z = 0, known = 0;
  for (int k = 0; k < 4; ++k) {
    place.X += w[k] * p[k]->X;
    place.Y += w[k] * p[k]->Y;
    if (p[k]->Z == kNoHeight) continue;
    z += w[k] * p[k]->Z;
    known += w[k];
  }
  if (known > 0) {
    place.Z = z / known;
  } else {
    // The nearest points have no height: the highest of the others.
    for (const auto& q : p)
      if (q->Z != kNoHeight) place.Z = std::max<double>(place.Z.value_or(q->Z), q->Z);
  }
  return place;
}

TGridXY GridOfPoint(const TGeoreference& g, double x, double y) {
  const std::array<double, 6>& t = g.Transform;
  const double det = t[1] * t[5] - t[2] * t[4];  // not 0: the companion's reader sees to it
  const double dx = x - t[0], dy = y - t[3];
  return {(t[5] * dx - t[2] * dy) / det, (t[1] * dy - t[4] * dx) / det};
}

std::optional<TGridXY> GridOfPlace(const TNet& net, double x, double y) {
  const std::int32_t cols = net.Header.GridCols, rows = net.Header.GridRows;
  if (cols < 2 || rows < 2 || net.PointCount() < cols * rows) return std::nullopt;
  // The points of a row share their Ys and those of a column their Xs, at equal steps.
  const auto first = net.GetPoint(1);
  const auto lastColumn = net.GetPoint(cols);
  const auto lastRow = net.GetPoint((rows - 1) * cols + 1);
  const double across = lastColumn->X - first->X, down = lastRow->Y - first->Y;
  if (across == 0 || down == 0) return std::nullopt;
  return TGridXY{(x - first->X) / across * (cols - 1), (y - first->Y) / down * (rows - 1)};
}

namespace {

// The part of segment a-b inside the rectangle as the parameters t0 < t1 of its ends; false when
// none of it is inside.
bool ClipSegment(TGridXY a, TGridXY b, double xMax, double yMax, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X, xMax - a.X, a.Y, yMax - a.Y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

TGridXY At(TGridXY a, TGridXY b, double t) { return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)}; }

}  // namespace

std::vector<std::vector<TGridXY>> ClipPolyline(const std::vector<TGridXY>& line, double xMax, double yMax) {
  std::vector<std::vector<TGridXY>> pieces;
  std::vector<TGridXY> piece;
  auto close = [&] {
    if (piece.size() >= 2) pieces.push_back(std::move(piece));
    piece.clear();
  };
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    double t0, t1;
    if (!ClipSegment(line[i], line[i + 1], xMax, yMax, t0, t1)) {
      close();
      continue;
    }
    if (piece.empty() || t0 > 0) {
      close();
      piece.push_back(At(line[i], line[i + 1], t0));
    }
    piece.push_back(At(line[i], line[i + 1], t1));
    if (t1 < 1) close();
  }
  close();
  return pieces;
}

}  // namespace moravane
