#pragma once
// Relief light: the cast shadows and the sky view of every grid point, from the heights, the
// light and the vertical scale the terrain is drawn at. Neither depends on the camera, so a net
// works them out once for every change of those and a film once for all its frames.
//
// Shadows. A point is in shadow when the terrain between it and the sun rises above the sun's ray.
// The sun stands where the shading's light comes from: the slopes that the cell shading makes
// brightest face the direction 270 - LightAzimuth degrees (counted from east toward north), and
// the sun stands that way at LightAltitude above the horizon. The ray from a point is followed
// across every grid line it crosses, one column (or row, whichever it crosses more of) at a
// time, the terrain there taken between the two grid points on either side of the crossing:
//
//        column  c   c+1   c+2   c+3          the ray from point P crosses column c+k at
//            ----+-----+-----+-----+---       row r + k a (|a| <= 1), where the terrain is
//            r   P                            interpolated between rows floor(r + k a) and
//            r+1      x                       floor(r + k a) + 1; P is in shadow when one of
//            r+2            x                 those heights stands above P's height by more
//            r+3                  x           than k times the ray's rise per column.
//
// The bulk routine gives exactly what following each ray crossing by crossing gives: a sweep from
// the sun bounds the terrain that each ray can meet and settles the points that stand above it;
// the rays of the others leave out only runs of crossings that a table of block maxima proves to
// lie below them.
//
// Sky view. The part of the sky a point sees, 1 - sum of w sin(horizon angle) over 16 directions
// of the grid ((1, 0), (2, 1), (1, 1), (1, 2) and their turns), each weighted by the share of the
// compass around it; the horizon of a direction is the steepest rise to any grid point along the
// grid line from the point that way (none below the horizontal). A flat plain sees the whole sky
// (255), the bottom of a cone-shaped pit with 45-degree walls 1 - sin 45 degrees of it (75). The
// horizons of a direction come from one sweep along each grid line of that direction with the
// upper hull of the points passed, so each direction costs one pass over the grid.
//
// Both run on the pool's threads, in chunks that fill one another's waits (ComputeReliefLayers
// works out both at once).

#include <cstdint>
#include <functional>
#include <vector>

#include "model/grid_records.h"
#include "model/map_header.h"
#include "model/worker_pool.h"
#include "render/sky_view_lines.h"

namespace moravane {

// The terrain as it is drawn and where the sun stands over it.
struct TReliefGeometry {
  int Cols = 0, Rows = 0;
  double StepX = 1, StepY = 1;  // map units from one column, and one row, to the next
  double ZScale = 1;            // map units per height step
  double SunAltitude = 45;      // degrees above the horizon, 0..90
  double SunToward = 0;         // the sun's direction in the map's plane, degrees from east toward north

  friend bool operator==(const TReliefGeometry&, const TReliefGeometry&) = default;
};

// The geometry of a net's header: its grid, its height factor (as the picture draws heights) and
// its light.
TReliefGeometry ReliefGeometryOf(const TMapHeader& header);

// The sun's ray across the grid, as the reference and the bulk routine both follow it.
struct TSunRay {
  bool AlongColumns = true;  // it crosses columns one at a time (else rows)
  int Step = 1;              // +1 or -1 columns (rows) per crossing
  double Drift = 0;          // rows (columns) per crossing, |Drift| <= 1
  double Rise = 0;           // height steps the ray climbs per crossing
  bool None = false;         // no shadows at all: the sun overhead, or terrain drawn flat
};
TSunRay SunRayOf(const TReliefGeometry& g);

// Goes on while true; asked between chunks of work on the calling thread.
using TReliefKeepGoing = std::function<bool()>;

// The shadow of every point (heights z, row by row from the first grid row): shadow[i] = 1 in
// shadow, 0 lit. False when keepGoing stopped it (shadow is then incomplete).
bool ComputeShadows(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* shadow, TWorkerPool& pool,
                    const TReliefKeepGoing& keepGoing = {});
// The sky view of every point, 0..255 (the visible part of the sky times 255, rounded); the code
// that sweeps is the fastest here unless asked for the portable one.
bool ComputeSkyView(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* sky, TWorkerPool& pool,
                    const TReliefKeepGoing& keepGoing = {}, TSkySweeps code = TSkySweeps::Fastest);

// The rules for one point, followed step by step without any shortcut (for tests).
bool ShadowAtReference(const std::int16_t* z, const TReliefGeometry& g, int column, int row);
std::uint8_t SkyViewAtReference(const std::int16_t* z, const TReliefGeometry& g, int column, int row);

// The relief light of one grid: what a net keeps between renders. What holds: each layer is empty
// or has one entry a point of the Geometry's grid, worked out for that geometry; once made the
// layers are shared read-only (the nets of a film hold one), and a change of heights, light or
// scale makes new ones rather than changing these.
struct TReliefLayers {
  TReliefGeometry Geometry;
  std::vector<std::uint8_t> Shadow;   // per point, 1 in shadow; empty when not asked for
  std::vector<std::uint8_t> SkyView;  // per point, 0..255; empty when not asked for

  // Whether these hold what is asked for, for this geometry.
  bool Serve(const TReliefGeometry& g, bool shadows, bool skyView) const {
    return Geometry == g && (!shadows || !Shadow.empty()) && (!skyView || !SkyView.empty());
  }
};

// The layers asked for of a grid of count point heights (Cols x Rows of the geometry, row by row; none of
// a grid of any other count), on the pool's threads. False when keepGoing stopped it.
bool ComputeReliefLayers(const std::int16_t* heights, std::size_t count, const TReliefGeometry& g, bool shadows,
                         bool skyView, TWorkerPool& pool, const TReliefKeepGoing& keepGoing, TReliefLayers& out);

}  // namespace moravane
