#include "projection/projector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <stdexcept>

#include "projection/project_cell.h"
#include "projection/projection_frame.h"
#include "projection/view_transform.h"
#include "view_fixture.h"

namespace moravane {
namespace {

using testing::ApplyView;
using testing::TAppliedView;
using testing::HillNet;
using testing::CellPolygon;
using testing::Polygons;
using testing::TViewRecipe;

struct TNamedView {
  const char* Name;
  TViewRecipe View;
  long double ZScale;
};

// Views of a hill net 4000 units across, heights up to 600, that between them clip cells on every
// border, put cells behind the camera and right next to it, and use pan, Perspective and the
// height factor.
std::vector<TNamedView> Views() {
  std::vector<TNamedView> views;
  TViewRecipe outside;
  outside.Camera = {-3500, -3000, 2500};
  outside.Target = {0, 0, 0};
  views.push_back({"from outside", outside, 1});
  TViewRecipe across;
  across.Camera = {-300, -1200, 350};
  across.Target = {200, 1500, 100};
  across.Perspective = 1.7L;
  views.push_back({"across the hills", across, 1});
  TViewRecipe low;
  low.Camera = {100, 100, 150};  // among the nearest cells
  low.Target = {-1500, 400, 0};
  low.PanX = 0.2L;
  low.PanY = -0.1L;
  views.push_back({"low among the cells", low, 1.5L});
  TViewRecipe down;
  down.Camera = {20, -30, 3000};
  down.Target = {0, 0, 0};
  down.Magnification = 25;
  down.Perspective = 0.6L;
  views.push_back({"looking down", down, 0.5L});
  return views;
}

// Every cell projected on its own, as a picture would without the projector.
std::vector<std::vector<TPoint16>> CellByCell(TNet& net, const TViewTransform& view, double distance, long double zScale) {
  std::vector<std::vector<TPoint16>> all;
  for (std::int32_t i = 1; i <= net.CellCount(); ++i) all.push_back(CellPolygon(net, view, distance, zScale, i));
  return all;
}

// Every cell's polygon as a projector made for the occasion gives it.
std::vector<std::vector<TPoint16>> Projected(TNet& net, const TViewTransform& view, double distance, long double zScale,
                                             const TProjectionOptions& options = {}) {
  TProjector projector;
  EXPECT_TRUE(projector.Project(net, view, distance, zScale, options));
  return Polygons(projector.Polygons());
}

TEST(TProjector, PolygonsAreThoseOfProjectCellOnAnyNumberOfThreads) {
  auto net = HillNet(257, 257, 2000, 600);  // 65536 cells: room for 16 threads
  TProjector projector;
  std::size_t empty = 0, cut = 0;
  for (const TNamedView& v : Views()) {
    SCOPED_TRACE(v.Name);
    const TAppliedView applied = ApplyView(*net, v.View);
    const double distance = static_cast<double>(applied.Distance);
    const auto expected = CellByCell(*net, applied.View, distance, v.ZScale);
    for (const auto& p : expected) {
      empty += p.empty();
      cut += p.size() > 4;
    }
    for (int threads : {1, 3, 16}) {
      TProjectionOptions options;
      options.Threads = threads;
      ASSERT_TRUE(projector.Project(*net, applied.View, distance, v.ZScale, options));
      EXPECT_EQ(projector.FailedCells(), 0);
      EXPECT_TRUE(Polygons(projector.Polygons()) == expected) << threads << " threads";
    }
  }
  // The views do what they are here for: some cells vanish, some are cut.
  EXPECT_GT(empty, 1000u);
  EXPECT_GT(cut, 100u);
}

// A view drawn at random: any picture size, magnification, pan, Perspective and height factor, the
// camera inside or outside the grid, low among the hills or high above them, now and then
// straight above its target or below the terrain.
struct TRandomView {
  TViewRecipe View;
  long double ZScale = 1;
};

TRandomView RandomView(std::mt19937_64& random, int extent, int amplitude) {
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  TRandomView v;
  TViewRecipe& s = v.View;
  // Mostly ordinary sizes; a quarter of the pictures only a few pixels across, where nearly every
  // corner lands on a border of the clip rectangle.
  const bool tiny = chance(0.25);
  s.Width = static_cast<std::int16_t>(tiny ? whole(1, 6) : whole(1, 1200));
  s.Height = static_cast<std::int16_t>(tiny ? whole(1, 6) : whole(1, 900));
  s.Magnification = static_cast<std::int16_t>(whole(10, 50));
  if (chance(0.6)) {
    s.PanX = uniform(-0.6, 0.6);
    s.PanY = uniform(-0.6, 0.6);
  }
  s.Perspective = uniform(0.5, 5.0);
  s.ViewDistance = chance(0.8) ? 500 : 200;
  v.ZScale = std::array{0.5L, 1.0L, 1.0L, 1.7L, 3.0L}[static_cast<std::size_t>(whole(0, 4))];
  s.Target = {uniform(-extent, extent), uniform(-extent, extent), uniform(0, amplitude)};
  if (chance(0.5)) {
    s.Camera.X = uniform(-extent, extent);  // over the grid
    s.Camera.Y = uniform(-extent, extent);
  } else {
    const double angle = uniform(0, 6.283185307179586), distance = uniform(1.2, 8.0) * extent;
    s.Camera.X = distance * std::cos(angle);
    s.Camera.Y = distance * std::sin(angle);
  }
  s.Camera.Z = chance(0.5) ? uniform(2, 10) * extent : uniform(0.2, 1.5) * amplitude;  // high, or among the hills
  if (chance(0.05)) s.Camera.Z = -uniform(0, 2) * amplitude;                          // below the terrain
  if (chance(0.05)) {
    s.Camera.X = s.Target.X;  // straight above the target
    s.Camera.Y = s.Target.Y;
  }
  if (chance(0.2)) {
    // Looking steeply down into the grid from a small picture: the ground fills it, so small
    // cells lie in every corner of the clip rectangle.
    s.Target = {uniform(-extent / 2, extent / 2), uniform(-extent / 2, extent / 2), uniform(0, amplitude)};
    s.Camera = {s.Target.X + uniform(-200, 200), s.Target.Y + uniform(-200, 200), uniform(3, 8) * extent};
    s.Width = static_cast<std::int16_t>(whole(8, 60));
    s.Height = static_cast<std::int16_t>(whole(8, 60));
    s.PanX = s.PanY = 0;
  }
  return v;
}

TEST(StatesOfPoints, APointOnATieOfTheRealRoundingKeepsItsPixel) {
  // A view and a point found by search: the view-space x of the point is a sum whose double lies
  // exactly on a tie of the 40-bit rounding while the exact sum lies below it. Rounded away from
  // zero, as the four-at-a-time arithmetic rounds every tie, it would gain a unit of its last bit,
  // and the perspective is chosen so that this moves the point across a pixel's edge: the point
  // lands on column 769 (not 770), as the one-point path puts it.
  TNet net;
  TViewRecipe recipe;
  recipe.Camera = {747, 2630, 853};
  recipe.Target = {0, 0, 0};
  recipe.Perspective = 1.00899036228111071977764368057L;  // a Real48 value
  const TAppliedView applied = ApplyView(net, recipe);
  const TProjectionFrame frame(net, applied.View, static_cast<double>(applied.Distance), 1);
  ASSERT_TRUE(frame.Usable());
  const TGridPoint point{-1139, 922, 596};
  TViewTables::TRange x, y, z;
  x.Add(point.X);
  y.Add(point.Y);
  z.Add(point.Z);
  TViewTables tables;
  ASSERT_TRUE(tables.Prepare(frame, x, y, z));
  tables.Fill(0, tables.EntryCount());
  const TGridPoint four[4] = {point, point, point, point};  // one group of four
  TPoint16 pixels[4];
  std::uint8_t codes[4];
  StatesOfPoints(tables, frame, four, 4, {pixels, codes});
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(codes[i], 0);
    EXPECT_EQ(pixels[i], (TPoint16{769, 201}));
  }
  EXPECT_EQ(StateOfPoint(tables, frame, point).Pixel, (TPoint16{769, 201}));
}

TEST(StatesOfPoints, FourAtATimeAsOneAtATime) {
  // Every point of random views, in runs that start and end anywhere (the last points of a run
  // that are not a whole four go one at a time), against the one-point path.
  auto net = HillNet(37, 41, 2000, 600);
  std::mt19937_64 random(20261224);
  const std::int32_t count = net->PointCount();
  std::vector<TGridPoint> points(static_cast<std::size_t>(count));
  net->ReadPoints(0, points);
  std::size_t placed = 0, outside = 0;
  for (int view = 0; view < 60; ++view) {
    const TRandomView v = RandomView(random, 2000, 600);
    const TAppliedView applied = ApplyView(*net, v.View);
    if (applied.Distance == 0) continue;
    const TProjectionFrame frame(*net, applied.View, static_cast<double>(applied.Distance), v.ZScale);
    if (!frame.Usable()) continue;
    TViewTables::TRange x, y, z;
    for (std::int32_t i = 0; i < count; ++i) {
      x.Add(points[i].X);
      y.Add(points[i].Y);
      z.Add(points[i].Z);
    }
    TViewTables tables;
    ASSERT_TRUE(tables.Prepare(frame, x, y, z));
    tables.Fill(0, tables.EntryCount());
    std::vector<TPoint16> pixels(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(count));
    const TPointStates states{pixels.data(), codes.data()};
    for (std::int32_t from = 0; from < count;) {
      const std::int32_t to = std::min(count, from + std::uniform_int_distribution<std::int32_t>(0, 300)(random));
      StatesOfPoints(tables, frame, points.data() + from, to - from, states.From(from));
      from = to;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      const TPointState want = StateOfPoint(tables, frame, points[i]);
      const TPointState got = states[i];
      ASSERT_EQ(got.Code, want.Code) << "view " << view << ", point " << i;
      if (want.Placed()) {
        ASSERT_EQ(got.Pixel, want.Pixel) << "view " << view << ", point " << i;
      }
      placed += want.Placed();
      outside += want.OutCode() != 0;
    }
  }
  EXPECT_GT(placed, 10000u);
  EXPECT_GT(outside, 10000u);
}

TEST(TProjector, RandomViewsGiveThePolygonsOfProjectCellOnAnyNumberOfThreads) {
  // 182 x 182 cells: enough for 16 threads to take part.
  auto net = HillNet(183, 183, 2000, 600);
  TProjector projector;
  std::mt19937_64 random(20240614);
  std::size_t cut = 0, cornersOnBorders = 0;
  for (int view = 0; view < 200; ++view) {
    const TRandomView v = RandomView(random, 2000, 600);
    const TAppliedView applied = ApplyView(*net, v.View);
    if (applied.Distance == 0) continue;
    const double distance = static_cast<double>(applied.Distance);
    const auto expected = CellByCell(*net, applied.View, distance, v.ZScale);

    // What the views are drawn for: cells cut by the borders, and cells wholly inside the view
    // whose corners lie on two borders, so that they gain a corner of the clip rectangle.
    const TProjectionFrame frame(*net, applied.View, distance, v.ZScale);
    const TClipRect clip = applied.View.ClipRect;
    for (std::int32_t i = 1; i <= net->CellCount(); ++i) {
      const auto& polygon = expected[static_cast<std::size_t>(i - 1)];
      cut += polygon.size() > 4;
      bool inside = true;
      for (int k = 1; k <= 4; ++k)
        inside = inside && OutCode3D(frame.NormalisedFromMap(*net->GetPoint(TNet::CornerIndex(k, net->Header.GridCols,
                                                                                      net->FirstPointOf(i))))) == 0;
      for (const TPoint16& q : polygon) {
        const int x = q.X - frame.PanX(), y = q.Y - frame.PanY();
        cornersOnBorders += inside && (x == clip.Left || x == clip.Right) && (y == clip.Top || y == clip.Bottom);
      }
    }

    for (int threads : {1, 3, 16}) {
      TProjectionOptions options;
      options.Threads = threads;
      ASSERT_TRUE(projector.Project(*net, applied.View, distance, v.ZScale, options));
      const auto projected = Polygons(projector.Polygons());
      for (std::int32_t i = 1; i <= net->CellCount(); ++i)
        ASSERT_EQ(projected[static_cast<std::size_t>(i - 1)], expected[static_cast<std::size_t>(i - 1)])
            << "view " << view << ", cell " << i << ", " << threads << " threads";
    }
  }
  EXPECT_GT(cut, 1000u);
  EXPECT_GT(cornersOnBorders, 1000u);
}

TEST(TCellPolygons, ForCellsOfVisitsTheCellsOfAtLeastSoManyVertices) {
  // Random views give every kind of mark (no polygon, one to four corners, stored polygons cut by
  // the borders); runs of cells that start and end anywhere, also beyond the cells, against a loop
  // over CountOf.
  auto net = HillNet(183, 183, 2000, 600);
  TProjector projector;
  std::mt19937_64 random(20261225);
  const std::int64_t count = net->CellCount();
  for (int view = 0; view < 20; ++view) {
    const TRandomView v = RandomView(random, 2000, 600);
    const TAppliedView applied = ApplyView(*net, v.View);
    if (applied.Distance == 0) continue;
    ASSERT_TRUE(projector.Project(*net, applied.View, static_cast<double>(applied.Distance), v.ZScale));
    const TCellPolygons& polygons = projector.Polygons();
    for (int run = 0; run < 50; ++run) {
      const std::int64_t first = std::uniform_int_distribution<std::int64_t>(-3, count + 3)(random);
      const std::int64_t last = first + std::uniform_int_distribution<std::int64_t>(-1, 200)(random);
      for (int fewest = 1; fewest <= 6; ++fewest) {
        std::vector<std::int64_t> expected, seen;
        for (std::int64_t i = first; i <= last; ++i)
          if (polygons.CountOf(i) >= fewest) expected.push_back(i);
        polygons.ForCellsOf(first, last, fewest, [&](std::int64_t i) { seen.push_back(i); });
        ASSERT_EQ(seen, expected) << "view " << view << ", cells " << first << ".." << last << ", fewest " << fewest;
      }
    }
  }
}

TEST(TProjector, CellsNotBuiltRowByRow) {
  // The same grid with its cells made from the last row up: the first cells need the last points.
  auto reference = HillNet(40, 50, 1000, 300);
  TNet net;
  net.Header = reference->Header;
  for (std::int32_t i = 1; i <= reference->PointCount(); ++i) {
    const TGridPoint p = *reference->GetPoint(i);
    net.AddPoint(p.X, p.Y, p.Z);
  }
  for (std::int32_t i = reference->CellCount(); i >= 1; --i) net.AddCell(reference->FirstPointOf(i), *reference->GetCell(i));
  TViewRecipe view;
  view.Camera = {-1500, -1200, 900};
  const TAppliedView applied = ApplyView(net, view);
  const double distance = static_cast<double>(applied.Distance);
  const auto expected = CellByCell(net, applied.View, distance, 1);
  EXPECT_TRUE(Projected(net, applied.View, distance, 1) == expected);
  // Reports make stages of a few cells on one thread, each stage making ready the points its
  // cells need if built row by row: these cells need points of stages still to come.
  TProjectionOptions reporting;
  reporting.OnPercent = [](int) { return true; };
  EXPECT_TRUE(Projected(net, applied.View, distance, 1, reporting) == expected);
}

TEST(TProjector, ProgressMatchesAOneThreadLoopOverTheCells) {
  struct TCase {
    std::int16_t Rows, Cols;
    int Threads;
    std::vector<int> Expected;
  } cases[] = {
      {2, 4, 1, {33, 67, 100}},  // 3 cells
      {2, 2, 1, {}},             // 1 cell: 100 from the start, so never a change
      {2, 201, 1, {}},           // 200 cells: filled in below
      {101, 101, 1, {}},         // 10000 cells: every whole percentage once
      {257, 257, 8, {}},         // the same with stages of several percentages
  };
  for (auto& c : cases) {
    auto net = HillNet(c.Rows, c.Cols, 1000, 100);
    const std::int64_t n = net->CellCount();
    if (c.Expected.empty() && n > 1) {
      int last = 100;
      for (std::int64_t i = 1; i <= n; ++i) {
        const int p = ProjectionPercent(i, n);
        if (p != last) c.Expected.push_back(last = p);
      }
    }
    if (n == 10000) {
      ASSERT_EQ(c.Expected.size(), 101u);
    }
    const TAppliedView applied = ApplyView(*net, {});
    std::vector<int> seen;
    TProjectionOptions options;
    options.Threads = c.Threads;
    options.OnPercent = [&](int p) {
      seen.push_back(p);
      return true;
    };
    Projected(*net, applied.View, static_cast<double>(applied.Distance), 1, options);
    EXPECT_EQ(seen, c.Expected) << n << " cells";
  }
}

TEST(TProjector, StoppingLeavesNoPolygonFromAnEarlierPicture) {
  auto net = HillNet(257, 257, 1000, 200);
  TProjector projector;
  // What the picture gives when it runs to the end.
  TViewRecipe view;
  view.Camera = {-1500, -1500, 1000};
  const TAppliedView applied = ApplyView(*net, view);
  const double distance = static_cast<double>(applied.Distance);
  ASSERT_TRUE(projector.Project(*net, applied.View, distance, 1));
  const auto complete = Polygons(projector.Polygons());

  // Before each stopped picture an earlier one, from elsewhere, leaves its polygons in the cells.
  auto earlierPicture = [&] {
    TViewRecipe other;
    other.Camera = {1200, 900, 700};
    const TAppliedView applied = ApplyView(*net, other);
  const double d = static_cast<double>(applied.Distance);
    ASSERT_TRUE(projector.Project(*net, applied.View, d, 1));
    ApplyView(*net, view);
  };
  // Every cell has this picture's polygon or none, and some have one.
  auto onlyThisPicture = [&] {
    const auto now = Polygons(projector.Polygons());
    std::size_t projected = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i].empty()) continue;
      if (now[i] != complete[i]) return ::testing::AssertionFailure() << "cell " << i + 1 << " is from before";
      ++projected;
    }
    if (projected == 0) return ::testing::AssertionFailure() << "no cell projected";
    return ::testing::AssertionSuccess();
  };

  // One thread, stopped at 40 percent: the cells up to the one that reached it are projected,
  // all later ones are empty.
  earlierPicture();
  TProjectionOptions options;
  std::vector<int> seen;
  options.OnPercent = [&](int p) {
    seen.push_back(p);
    return p < 40;
  };
  EXPECT_FALSE(projector.Project(*net, applied.View, distance, 1, options));
  EXPECT_EQ(seen.back(), 40);
  std::int64_t reached = 1;
  while (ProjectionPercent(reached, net->CellCount()) < 40) ++reached;
  const auto partial = Polygons(projector.Polygons());
  for (std::int64_t i = 0; i < net->CellCount(); ++i) {
    if (i < reached) ASSERT_EQ(partial[i], complete[i]) << "cell " << i + 1;
    else ASSERT_TRUE(partial[i].empty()) << "cell " << i + 1;
  }

  // Four threads, stopped at 10 percent: every cell up to the one that reached it is projected,
  // the helpers stay within a quarter of the picture (and a chunk each) beyond the last report,
  // and what lies beyond that is empty.
  earlierPicture();
  seen.clear();
  options.Threads = 4;
  options.OnPercent = [&](int p) {
    seen.push_back(p);
    return p < 10;
  };
  EXPECT_FALSE(projector.Project(*net, applied.View, distance, 1, options));
  EXPECT_EQ(seen.back(), 10);
  EXPECT_TRUE(onlyThisPicture());
  reached = 1;
  while (ProjectionPercent(reached, net->CellCount()) < 10) ++reached;
  const auto stopped = Polygons(projector.Polygons());
  for (std::int64_t i = 0; i < reached; ++i) ASSERT_EQ(stopped[i], complete[i]) << "cell " << i + 1;
  for (std::int64_t i = net->CellCount() * 6 / 10; i < net->CellCount(); ++i)
    ASSERT_TRUE(stopped[i].empty()) << "cell " << i + 1;

  // A report that throws stops the projection the same way, and the exception reaches the caller.
  for (int threads : {1, 4}) {
    earlierPicture();
    options.Threads = threads;
    options.OnPercent = [](int p) -> bool {
      if (p == 10) throw std::runtime_error("gauge broken");
      return true;
    };
    EXPECT_THROW(projector.Project(*net, applied.View, distance, 1, options), std::runtime_error);
    EXPECT_TRUE(onlyThisPicture()) << threads << " threads";
  }
}

TEST(TProjector, PicturesReuseTheArena) {
  auto net = HillNet(129, 129, 1000, 200);
  TProjector projector;
  TViewRecipe view;
  view.Camera = {-1500, -1500, 1000};
  const TAppliedView applied = ApplyView(*net, view);
  const double distance = static_cast<double>(applied.Distance);
  TProjectionOptions options;
  options.Threads = 4;
  ASSERT_TRUE(projector.Project(*net, applied.View, distance, 1, options));
  const std::size_t workingBytes = projector.WorkingBytes();
  // The points' states and a mark per cell at least.
  EXPECT_GE(workingBytes, static_cast<std::size_t>(net->PointCount()) * kPointStateBytes +
                              static_cast<std::size_t>(net->CellCount()));
  // However the cells fall to the threads, each picture needs about the same storage: at most one
  // partly filled block of stored polygons more per thread.
  const std::size_t blockBytes = TVertexArena::kBlockVertices * sizeof(TPoint16);
  for (int picture = 0; picture < 5; ++picture) {
    ASSERT_TRUE(projector.Project(*net, applied.View, distance, 1, options));
    EXPECT_LE(projector.WorkingBytes(), workingBytes + options.Threads * blockBytes);
  }

  // A second view on the same projector gives what a fresh projector gives.
  view.Camera = {800, -200, 300};
  view.Target = {-500, 300, 50};
  const double other = static_cast<double>(ApplyView(*net, view).Distance);
  ASSERT_TRUE(projector.Project(*net, applied.View, other, 1.3L, options));
  const auto reused = Polygons(projector.Polygons());
  TProjector fresh;
  ASSERT_TRUE(fresh.Project(*net, applied.View, other, 1.3L));
  EXPECT_TRUE(Polygons(fresh.Polygons()) == reused);
}

TEST(TProjector, AnUnusableViewLeavesNoPolygonFromAnEarlierPicture) {
  auto net = HillNet(30, 30, 1000, 200);
  const TAppliedView applied = ApplyView(*net, {});
  const double distance = static_cast<double>(applied.Distance);
  TProjector projector;
  ASSERT_TRUE(projector.Project(*net, applied.View, distance, 1));
  ASSERT_FALSE(Polygons(projector.Polygons())[0].empty());
  net->Header.Perspective = Real48{};
  ASSERT_TRUE(projector.Project(*net, applied.View, distance, 1));
  for (const auto& p : Polygons(projector.Polygons())) ASSERT_TRUE(p.empty());
}

TEST(TProjectorDeathTest, DebugBuildsStopASecondProjectionAtOnce) {
#ifdef NDEBUG
  GTEST_SKIP() << "the projector's rules are checked in debug builds";
#else
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  auto net = HillNet(30, 30, 1000, 200);
  const TAppliedView applied = ApplyView(*net, {});
  const double distance = static_cast<double>(applied.Distance);
  TProjector projector, other;
  TProjectionOptions options;
  // A report that starts another projection on the same projector.
  options.OnPercent = [&](int) { return projector.Project(*net, applied.View, distance, 1); };
  EXPECT_DEATH(projector.Project(*net, applied.View, distance, 1, options), "one projection at a time");
  // One after the other is fine.
  EXPECT_TRUE(projector.Project(*net, applied.View, distance, 1));
  EXPECT_TRUE(other.Project(*net, applied.View, distance, 1));
#endif
}

}  // namespace
}  // namespace moravane
