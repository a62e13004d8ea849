#pragma once
// TProjector: projects every cell of a net for one picture. It gives each cell the polygon that
// ProjectCell would give it, faster, and keeps them (TCellPolygons) apart from the net:
// - each grid point is moved into view space and onto the screen once per picture, and the four
//   cells around it share the result (only the few cells that cross the edge of the view compute
//   their corners again to clip them, which gives the same values); a cell inside the view keeps
//   no vertices of its own, its polygon being made from its corners' states when it is drawn;
// - intermediate points live in fixed working storage that the projector keeps between pictures;
// - the cells can be shared out among several threads; the polygons do not depend on how many.
//   The threads are the net's own (TNet::PoolOf), which its loading and drawing use as well.
//
// Progress and cancel: the projection reports to its caller, on the caller's thread, at every
// whole percentage of the cells, in the same sequence as a one-thread loop over cells
// 1..CellCount that computes p = nearest(i / CellCount x 100) after cell i and reports p whenever
// it differs from the previous value (which starts at 100). The report may stop the projection.
// With one thread the reports come exactly after those cells, and after a stop every later cell
// is left without a polygon. With several threads every point is moved first, then the reports
// come as the count of cells done passes each percentage, and a stop leaves the cells not yet
// begun without one. The helper threads begin no cell more than a quarter of the cells beyond the
// last report (they wait for a caller that is slow to take its reports), so a stop at p percent
// leaves every cell beyond about p + 25 percent, and a chunk per thread, without a polygon.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/geometry.h"
#include "model/net.h"
#include "projection/cell_polygons.h"
#include "projection/point_batch.h"
#include "projection/scratch_array.h"
#include "projection/view_tables.h"
#include "projection/view_transform.h"

namespace moravane {

struct TProjectionOptions {
  // Threads to project with, the calling thread included; 0 takes every core it may run on.
  int Threads = 1;
  // Called on the calling thread with each new whole percentage; false stops the projection.
  // None: the projection runs to the end.
  std::function<bool(int percent)> OnPercent;
};

class TProjector {
 public:
  TProjector();
  ~TProjector();
  TProjector(const TProjector&) = delete;
  TProjector& operator=(const TProjector&) = delete;

  // Projects cells 1..CellCount of the net for a picture's view transform (SetupView), a camera at
  // distance from the target and the height factor zScale (see ProjectCell), into Polygons(). The
  // net's records are only read, and its threads (TNet::PoolOf) used: pictures made at the same
  // time are made of nets of their own that share one grid (T3DObject::ShareGrid). Returns false
  // when OnPercent stopped it; the cells not reached by then have no polygon, so that no cell keeps
  // one from an earlier picture. An exception thrown by OnPercent stops the projection the same way
  // and is then passed on; so does a lack of memory for the cells' polygons (std::bad_alloc). Must
  // not run twice at once on one projector; debug builds stop the program when it does (a report
  // that starts another projection, two threads on one projector).
  bool Project(TNet& net, const TViewTransform& view, double distance, long double zScale,
               const TProjectionOptions& options = {});
  // The polygons of the last projection.
  const TCellPolygons& Polygons() const { return Polygons_; }

  // Cells of the last projection left without a polygon because no memory was available.
  std::int64_t FailedCells() const { return FailedCells_; }
  // Gives back the working storage held between pictures, the polygons included (the next
  // projection takes it anew).
  void ReleaseWorkingStorage() { Polygons_.Release(); }
  // Bytes of working storage held between pictures, the polygons included.
  std::size_t WorkingBytes() const { return Polygons_.BytesReserved() + Tables_.BytesReserved(); }

 private:
  struct TRun;  // one call of Project

  TCellPolygons Polygons_;
  TViewTables Tables_;
  std::int64_t FailedCells_ = 0;
#ifndef NDEBUG
  std::atomic<bool> Busy_{false};  // a projection runs
#endif
};

// The percentage the projection reports after cell i of count: nearest(i / count x 100).
int ProjectionPercent(std::int64_t i, std::int64_t count);

}  // namespace moravane
