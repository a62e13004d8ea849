#include "model/net.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "support/reference_loader.h"
#include "support/scripted_status.h"

namespace moravane {
namespace {

TEST(Net, BuildGridMakesCellsRowByRowFromTheirTopLeftCorner) {
  TNet net;
  EXPECT_TRUE(net.BuildGrid(2, 2));
  ASSERT_EQ(net.CellCount(), 1);
  const TGridCell& c = *net.GetCell(1);
  const std::int32_t first = net.FirstPointOf(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(c.Terrain, 0);
  EXPECT_EQ(c.MeanHeight, -1);
  EXPECT_EQ(c.Aspect, -1);
  const std::int32_t corners[] = {TNet::CornerIndex(1, 2, first), TNet::CornerIndex(2, 2, first),
                                  TNet::CornerIndex(3, 2, first), TNet::CornerIndex(4, 2, first),
                                  TNet::CornerIndex(9, 2, first)};
  EXPECT_EQ(std::vector<std::int32_t>(std::begin(corners), std::end(corners)),
            (std::vector<std::int32_t>{1, 2, 4, 3, 1}));

  TNet wide;
  EXPECT_TRUE(wide.BuildGrid(3, 4));  // 3 rows of 4 points: 2 x 3 cells
  ASSERT_EQ(wide.CellCount(), 6);
  EXPECT_EQ(wide.FirstPointOf(3), 3);
  EXPECT_EQ(wide.FirstPointOf(4), 5);  // second row starts at point 5
}

TEST(Net, AGridThatCannotBeBuiltSaysWhyAndKeepsNothing) {
  // Beyond what a collection may hold: no memory is even asked for.
  TNet huge;
  const TResult<void> cells = huge.BuildGrid(32767, 32767);
  ASSERT_FALSE(cells);
  EXPECT_FALSE(cells.Error().IsCancelled());
  EXPECT_EQ(cells.Error().Message(), "not enough memory to build a grid of 32767 x 32767 points (1073610756 cells)");
  const TResult<void> points = huge.LayoutGrid(32767, 32767, 0, 1, 0, 1);
  ASSERT_FALSE(points);
  EXPECT_EQ(points.Error().Message(), "not enough memory to build a grid of 32767 x 32767 points (1073676289 points)");
  EXPECT_EQ(huge.CellCount(), 0);
  EXPECT_EQ(huge.PointCount(), 0);
  EXPECT_EQ(huge.CellCount() + huge.PointCount(), 0);

  // Cancelled on the way: kind Cancelled, and neither cells nor points stay. On one thread, so
  // that no helper finishes the grid before the first look at the status.
  TNet net;
  net.Threads = 1;
  TScriptedStatus status(std::make_shared<TStatusLog>(), 0);
  const TResult<void> cancelled = net.BuildGrid(1000, 1000, &status);
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.Error().IsCancelled());
  EXPECT_FALSE(net.LayoutGrid(1000, 1000, 0, 1, 0, 1, &status));
  EXPECT_EQ(net.CellCount() + net.PointCount() + net.CellCount() + net.PointCount(), 0);
}

TEST(Net, LayoutGridStepsByTheNumberOfColumnsAndRows) {
  TNet net;
  EXPECT_TRUE(net.LayoutGrid(2, 2, -500, 500, -500, 500));
  ASSERT_EQ(net.PointCount(), 4);
  const std::int16_t expected[4][3] = {{-500, 500, -1}, {0, 500, -1}, {-500, 0, -1}, {0, 0, -1}};
  for (int i = 0; i < 4; ++i) {
    const TGridPoint p = *net.GetPoint(i + 1);
    EXPECT_EQ(p.X, expected[i][0]) << "point " << i + 1;
    EXPECT_EQ(p.Y, expected[i][1]) << "point " << i + 1;
    EXPECT_EQ(p.Z, expected[i][2]) << "point " << i + 1;
  }
  EXPECT_EQ(net.Header.GridXMin.Value(), -500);
  EXPECT_EQ(net.Header.GridYMin.Value(), -500);
  EXPECT_EQ(net.Header.GridXMax.Value(), 500);
  EXPECT_EQ(net.Header.GridYMax.Value(), 500);
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&net.Header);
  EXPECT_EQ(Real48::FromBytes(raw + 1149).Value(), -500);
  EXPECT_EQ(Real48::FromBytes(raw + 1167).Value(), 500);

  // Coordinates accumulate as 6-byte reals and round half to even: 3 columns over 0..5 step by
  // 5/3 and land on 0, 2 (1.666..), 3 (3.333..).
  TNet thirds;
  EXPECT_TRUE(thirds.LayoutGrid(2, 3, 0, 5, 0, 1));
  EXPECT_EQ(thirds.GetPoint(2)->X, 2);
  EXPECT_EQ(thirds.GetPoint(3)->X, 3);
}

TEST(Net, ComputeCellWorkedCases) {
  struct TCase {
    std::int16_t H[4];
    std::int16_t Mean, Aspect, Slope;
    std::uint8_t Gap;
  } cases[] = {
      {{10, 20, 30, 20}, 20, 270, 63, 0},  // the worked example: arctan(2) = 63.43 degrees
      {{5, 5, 5, 5}, 5, -1, 0, 0},        // level
      {{-1, 0, 0, 0}, 0, 270, 5, 1},      // a gap takes part as -1; -0.25 rounds to 0
      {{20, 10, 0, 10}, 10, 90, 63, 0},
      {{20, 10, 10, 20}, 15, 135, 45, 0},  // Q = -1: base 90 + 45
      {{0, 10, 0, 0}, 2, 0, 45, 0},        // D2 > 0, D1 = 0: base 0; mean 2.5 rounds to 2
      {{0, 0, 10, 4}, 4, 249, 45, 0},      // D1 = -10, D2 = -4: base 180 + 90 - trunc(21.8)
      {{1, 2, 3, 4}, 2, 225, 16, 0},       // D1 = D2 = -2: base 180, 180 + 90 - 45; mean 2.5 -> 2
      {{3, 4, 1, 2}, 2, 45, 16, 0},        // D1 = D2 = 2: 0 + 90 - 45
      {{4, 3, 2, 5}, 4, 135, 16, 0},       // D1 = 2, D2 = -2: 90 + 45; mean 3.5 -> 4
  };
  TNet net;
  net.Header.CellSpacing = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.H[0] << "," << c.H[1] << "," << c.H[2] << "," << c.H[3]);
    TCellValues v = net.ComputeCell(c.H);
    EXPECT_EQ(v.Mean, c.Mean);
    EXPECT_EQ(v.Aspect, c.Aspect);
    EXPECT_EQ(v.Slope, c.Slope);
    EXPECT_EQ(v.HasGap, c.Gap);
  }
}

// The table-driven angles and the integer mean against the arc-tangent formulas they replace:
// every slope of every 16-bit drop, every aspect of small diagonals, random corners anywhere.
TEST(Net, ComputeCellGivesWhatTheArcTangentFormulasGive) {
  // Both ways of the loader's: the values one cell at a time, and the tables of a whole grid.
  auto expectSame = [](const std::int16_t h[4], const TCellValueTables& tables, std::int16_t spacing) {
    const TCellValues want = testing::ReferenceCellValues(h, spacing);
    const TCellValues got = ComputeCellValues(h, spacing), looked = tables(h);
    return want.Mean == got.Mean && want.Aspect == got.Aspect && want.Slope == got.Slope && want.HasGap == got.HasGap &&
           want.Mean == looked.Mean && want.Aspect == looked.Aspect && want.Slope == looked.Slope &&
           want.HasGap == looked.HasGap;
  };
  const std::int16_t spacings[] = {1, 3, 10, 100, 1000, 32767, -1, -10, -32768};
  for (std::int16_t spacing : spacings) {
    const TCellValueTables tables(spacing);
    for (int drop = 0; drop <= 65535; ++drop) {
      const std::int16_t h[4] = {static_cast<std::int16_t>(drop - 32768), -32768, -32768, -32768};
      ASSERT_TRUE(expectSame(h, tables, spacing)) << "drop " << drop << ", spacing " << spacing;
    }
  }
  const TCellValueTables tables(10);
  for (int d1 = -600; d1 <= 600; ++d1)
    for (int d2 = -600; d2 <= 600; ++d2) {
      const std::int16_t h[4] = {static_cast<std::int16_t>(d1), static_cast<std::int16_t>(d2), 0, 0};
      ASSERT_TRUE(expectSame(h, tables, 10)) << "D1 " << d1 << ", D2 " << d2;
    }
  std::mt19937 rnd(7);
  for (int i = 0; i < 2000000; ++i) {
    std::int16_t h[4];
    const int spread = i % 2 ? 65536 : 64;  // rough and gentle corners
    for (std::int16_t& v : h) v = static_cast<std::int16_t>(static_cast<int>(rnd() % spread) - (spread == 64 ? 1 : 32768));
    ASSERT_TRUE(expectSame(h, tables, 10)) << h[0] << "," << h[1] << "," << h[2] << "," << h[3];
  }
  std::int16_t level[4] = {0, 0, 0, 0};
  EXPECT_EQ(ComputeCellValues(level, 0).Slope, 0);
  level[1] = 3;
  EXPECT_EQ(ComputeCellValues(level, 0).Slope, 90);  // no spacing to measure against
}

TEST(Net, PointsAndCellsOutsideTheirNumbersAreNone) {
  TNet net;
  EXPECT_TRUE(net.BuildGrid(3, 3));
  EXPECT_TRUE(net.LayoutGrid(3, 3, 0, 30, 0, 30));
  EXPECT_FALSE(net.GetPoint(0));
  EXPECT_FALSE(net.GetPoint(10));
  EXPECT_TRUE(net.GetPoint(9));
  EXPECT_EQ(net.GetCell(5), nullptr);
  EXPECT_EQ(net.FirstPointOf(5), 0);
  EXPECT_FALSE(net.SetHeight(10, 7));
  const TGridPoint p = *net.GetPoint(1);
  net.PutPoint(12, &p);  // above the count: ignored
  EXPECT_EQ(net.PointCount(), 9);

  net.ClearNet();
  EXPECT_EQ(net.PointCount(), 0);
  EXPECT_EQ(net.CellCount(), 0);
  EXPECT_FALSE(net.GetPoint(1));
  EXPECT_EQ(net.Points().Limit(), T3DObject::kInitialRecords);  // capacity stays
}

TEST(Net, DeriveScaleFromTheSmallerExtent) {
  TNet net;
  net.Header.ExtentX = 200;
  net.Header.ExtentY = 400;
  net.Header.MapUnits = 0;
  net.DeriveScale();
  EXPECT_EQ(net.Header.NetScale, 264);  // 5280 / 20
  EXPECT_EQ(net.Header.HeightDivisor, 20);
  net.Header.MapUnits = 1;
  net.Header.ExtentX = 500;
  net.Header.ExtentY = 300;
  net.DeriveScale();
  EXPECT_EQ(net.Header.NetScale, 33);  // 1000 / 30 = 33.3
  EXPECT_EQ(net.Header.HeightDivisor, 30);
}

TEST(Net, RecomputeCellsReadsTheCornersOfEveryCell) {
  TNet net;
  net.Header.GridCols = 3;
  net.Header.CellSpacing = 10;
  EXPECT_TRUE(net.BuildGrid(3, 3));
  EXPECT_TRUE(net.LayoutGrid(3, 3, 0, 30, 0, 30));
  const std::int16_t z[9] = {10, 20, 30, 30, 20, 10, 0, 0, 0};
  for (int i = 0; i < 9; ++i) net.SetHeight(i + 1, z[i]);
  net.RecomputeCells();
  // Cell 1 has corners 1, 2, 5, 4: heights 10, 20, 20, 30.
  EXPECT_EQ(net.GetCell(1)->MeanHeight, 20);
  EXPECT_EQ(net.GetCell(1)->Slope, 63);
  // Cell 4 has corners 5, 6, 9, 8: heights 20, 10, 0, 0.
  EXPECT_EQ(net.GetCell(4)->MeanHeight, 8);  // 7.5 rounds to 8
}

// Every point as GetPoint gives it, and every cell's corner as FirstPointOf gives it, checked
// against the passes over many records: ReadPoints from each start and FirstPointsFrom.
struct TGridSeen {
  std::vector<TGridPoint> Points;
  std::vector<std::int32_t> Corners;
};

TGridSeen Seen(const TNet& net) {
  TGridSeen seen;
  for (std::int32_t i = 1; i <= net.PointCount(); ++i) seen.Points.push_back(*net.GetPoint(i));
  for (std::int32_t i = 1; i <= net.CellCount(); ++i) seen.Corners.push_back(net.FirstPointOf(i));
  for (std::size_t from = 0; from < seen.Points.size(); ++from) {
    std::vector<TGridPoint> read(seen.Points.size() - from);
    net.ReadPoints(static_cast<std::int64_t>(from), read);
    for (std::size_t i = 0; i < read.size(); ++i) {
      const TGridPoint& a = read[i];
      const TGridPoint& e = seen.Points[from + i];
      EXPECT_TRUE(a.X == e.X && a.Y == e.Y && a.Z == e.Z) << "point " << from + i + 1 << " read from " << from + 1;
    }
  }
  for (std::size_t from = 0; from < seen.Corners.size(); ++from) {
    T3DObject::TFirstPointWalk walk = net.FirstPointsFrom(static_cast<std::int64_t>(from));
    for (std::size_t i = from; i < seen.Corners.size(); ++i)
      EXPECT_EQ(walk.Next(), seen.Corners[i]) << "cell " << i + 1 << " walked from " << from + 1;
  }
  return seen;
}

// A laid-out grid holds its places as one X a column and one Y a row, and cells built row by row
// no corner: records added or changed one by one afterwards leave every other point and cell as
// it was.
TEST(Net, RecordsChangedOneByOneKeepTheLaidOutGridAsItWas) {
  auto layOut = [](TNet& net) {
    EXPECT_TRUE(net.BuildGrid(3, 4));
    EXPECT_TRUE(net.LayoutGrid(3, 4, -40, 40, -30, 30));
    for (std::int32_t i = 1; i <= 12; ++i) net.SetHeight(i, static_cast<std::int16_t>(10 * i));
  };
  TNet base;
  layOut(base);
  const TGridSeen before = Seen(base);
  ASSERT_EQ(before.Points.size(), 12u);
  EXPECT_EQ(before.Corners, (std::vector<std::int32_t>{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(before.Points[5].X, -20);
  EXPECT_EQ(before.Points[5].Y, 10);
  EXPECT_EQ(before.Points[5].Z, 60);

  struct TCase {
    const char* What;
    void (*Change)(TNet&);
    std::vector<TGridPoint> Points;      // what then follows the first 12 points
    std::vector<std::int32_t> Corners;   // what then follows the first 6 corners
    std::int32_t Moved = 0;              // a point given another place: (1, 2, 3)
    std::int32_t Turned = 0;             // a cell given corner 9
  } cases[] = {
      {"a point added", [](TNet& n) { n.AddPoint(7, 8, 9); }, {{7, 8, 9}}, {}},
      {"points laid out further", [](TNet& n) { (void)n.LayoutGrid(1, 2, 0, 10, 0, 10); },
       {{0, 10, -1}, {5, 10, -1}}, {}},
      {"a cell added", [](TNet& n) { n.AddQuad(2, 3, 7, 6); }, {}, {2}},
      {"cells built further", [](TNet& n) { (void)n.BuildGrid(2, 3); }, {}, {1, 2}},
      {"a place changed", [](TNet& n) { n.PutPoint(5, std::array{TGridPoint{1, 2, 3}}.data()); }, {}, {}, 5},
      {"a corner changed", [](TNet& n) { n.SetFirstPoint(4, 9); }, {}, {}, 0, 4},
      {"a height put back", [](TNet& n) { n.PutPoint(5, std::array{*n.GetPoint(5)}.data()); }, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TNet net;
    layOut(net);
    c.Change(net);
    TGridSeen want = before;
    want.Points.insert(want.Points.end(), c.Points.begin(), c.Points.end());
    want.Corners.insert(want.Corners.end(), c.Corners.begin(), c.Corners.end());
    if (c.Moved > 0) want.Points[static_cast<std::size_t>(c.Moved - 1)] = {1, 2, 3};
    if (c.Turned > 0) want.Corners[static_cast<std::size_t>(c.Turned - 1)] = 9;
    const TGridSeen seen = Seen(net);
    ASSERT_EQ(seen.Points.size(), want.Points.size());
    for (std::size_t i = 0; i < want.Points.size(); ++i)
      EXPECT_TRUE(seen.Points[i].X == want.Points[i].X && seen.Points[i].Y == want.Points[i].Y &&
                  seen.Points[i].Z == want.Points[i].Z)
          << "point " << i + 1;
    EXPECT_EQ(seen.Corners, want.Corners);
    // Cut short and grown again: the records added one by one after it stay exact.
    net.TruncatePoints(3);
    EXPECT_TRUE(net.AddPoint(-5, -6, -7));
    EXPECT_EQ(Seen(net).Points.size(), 4u);
    EXPECT_EQ(net.GetPoint(3)->X, want.Points[2].X);
    EXPECT_EQ(net.GetPoint(4)->Y, -6);
  }
}

// The jobs of a film share one grid: each sees the other's records, and building or emptying a
// grid on one gives it its own and leaves the other's as it was.
TEST(Net, NetsThatShareAGridSeeOneAndPartWhenOneIsRebuilt) {
  TNet map;
  ASSERT_TRUE(map.BuildGrid(3, 3));
  ASSERT_TRUE(map.LayoutGrid(3, 3, -30, 30, -30, 30));
  TNet job;
  job.ShareGrid(map);
  EXPECT_TRUE(map.SharesGrid());
  EXPECT_EQ(job.Heights().data(), map.Heights().data());
  map.SetHeight(5, 42);
  EXPECT_EQ(job.GetPoint(5)->Z, 42);
  job.Heights()[0] = 7;
  EXPECT_EQ(map.GetPoint(1)->Z, 7);
  const TGridPoint moved{1, 2, 3};
  job.PutPoint(2, &moved);  // a place changed is the shared grid's too
  EXPECT_EQ(map.GetPoint(2)->X, 1);
  EXPECT_EQ(map.GetPoint(2)->Y, 2);
  EXPECT_EQ(map.GetPoint(2)->Z, 3);
  EXPECT_EQ(map.GetPoint(3)->X, job.GetPoint(3)->X);
  EXPECT_TRUE(map.SharesGrid());

  struct TCase {
    const char* What;
    void (*Change)(TNet&);
    std::int32_t Points, Cells;  // the changed net's own counts afterwards
  } cases[] = {
      {"emptied", [](TNet& n) { n.ClearNet(); }, 0, 0},
      {"a point added", [](TNet& n) { n.AddPoint(1, 2, 3); }, 10, 4},
      {"a cell added", [](TNet& n) { n.AddQuad(1, 2, 5, 4); }, 9, 5},
      {"cut short", [](TNet& n) { n.TruncateCells(1); }, 9, 1},
      {"laid out further", [](TNet& n) { (void)n.LayoutGrid(1, 2, 0, 10, 0, 10); }, 11, 4},
      {"built again", [](TNet& n) { (void)n.BuildGrid(2, 2); }, 9, 5},
  };
  for (const TCase& c : cases) {
    TNet other;
    other.ShareGrid(map);
    c.Change(other);
    EXPECT_FALSE(other.SharesGrid()) << c.What;
    EXPECT_EQ(other.PointCount(), c.Points) << c.What;
    EXPECT_EQ(other.CellCount(), c.Cells) << c.What;
    EXPECT_EQ(map.PointCount(), 9) << c.What;
    EXPECT_EQ(map.CellCount(), 4) << c.What;
    EXPECT_EQ(map.GetPoint(5)->Z, 42) << c.What;
    if (c.Points > 0) {
      EXPECT_EQ(other.GetPoint(5)->Z, 42) << c.What;  // a copy of what it shared
    }
  }
  EXPECT_TRUE(map.SharesGrid());  // with job still
}

}  // namespace
}  // namespace moravane
