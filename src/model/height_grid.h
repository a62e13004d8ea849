#pragma once
// A landscape map from a grid of height samples on the ground, as the DEM import makes one from a
// raster and the Python module from an array: the samples rounded to whole steps of the vertical
// unit, the grid laid out in map units as raster_geometry.h plans it, and the cells' terrain codes
// from the gaps, a sea level or codes given per cell. Where the samples come from, and how they
// were resampled onto the plan's grid, is the caller's business.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/net.h"
#include "model/raster_geometry.h"
#include "model/worker_pool.h"
#include "util/result.h"

namespace moravane {

enum class TVerticalUnit { Metre, Foot };
inline constexpr double kFootMetres = 0.3048;

// "m" or "ft".
const char* UnitSymbol(TVerticalUnit unit);
// The size of the unit in metres.
inline double UnitMetres(TVerticalUnit unit) { return unit == TVerticalUnit::Foot ? kFootMetres : 1.0; }

struct TSeaLevel {
  enum class TKind {
    Auto,  // 0 when the model has heights below 0, none otherwise
    Off,
    At,
  };
  TKind Kind = TKind::Auto;
  double Height = 0;  // for At, in the map's vertical unit
};

// The point heights as whole steps of the vertical unit, -1 where none is known.
struct TRoundedHeights {
  std::vector<std::int16_t> Z;
  long long Known = 0;   // points with a height
  long long Nudged = 0;  // heights of -1 stored as -2
  std::int16_t Min = 0, Max = 0;
};

// The samples (NaN: no height) rounded to the nearest whole step. Fails for a height beyond the
// 16-bit heights of a map, and when no sample has a height. A real -1 becomes -2, since -1 means
// "no height". The reasons name no file; the caller adds it. The pool's threads share the samples
// out (none: one after the other), with the same result.
TResult<TRoundedHeights> RoundHeights(std::span<const float> samples, TVerticalUnit unit,
                                      TWorkerPool* pool = nullptr);

// What the user should know of a plan that resamples (its reasons) and of the heights (points
// without one, heights moved off -1), in the words the import prints.
std::string ResampledNote(const TGridPlan& plan, int width, int height, TCellSize cell, int maxSize,
                          TVerticalUnit unit);
void NoteHeights(const TRoundedHeights& heights, TVerticalUnit unit, std::vector<std::string>& notes);

// Fills an empty net: the header (version, valid view mark, the plan's geometry, everything else
// zero), the grid laid out from -ExtentX / 2 to ExtentX / 2, the heights, the cells' values and
// the height range a load computes. Fails when the grid does not fit in memory, and with a status
// when it is cancelled (polled every few thousand points and cells).
TResult<void> BuildHeightNet(TNet& net, const TGridPlan& plan, const TMapGeometry& geometry, TVerticalUnit unit,
                             const TRoundedHeights& heights, TStatus* status = nullptr);

// The sea level the option gives for these heights, if any.
std::optional<double> SeaLevelOf(const TSeaLevel& option, const TRoundedHeights& heights);

// "Sea level 0 m." when there is one.
void NoteSeaLevel(std::optional<double> seaLevel, TVerticalUnit unit, std::vector<std::string>& notes);

// Sets every cell's terrain code: water for a cell with a gap; else codes[i] for cell i + 1 when
// codes holds one (0..23; -1 or no codes at all: none given); else water when its highest corner
// is at or below the sea level; else the base terrain. Returns the number of water cells.
long long CodeTerrains(TNet& net, std::optional<double> seaLevel, const std::vector<int>& codes = {});

// The samples of a width x height grid averaged onto cols x rows points over the same extent:
// each point is the mean of the samples under its cell, weighted by the part of each sample's
// cell that it covers, samples without a height (NaN) left out; NaN where none has one.
std::vector<float> AverageOnto(std::span<const float> samples, int width, int height, int cols, int rows);
// The value of the sample under the centre of each of cols x rows cells over the same extent.
std::vector<int> NearestOnto(const std::vector<int>& samples, int width, int height, int cols, int rows);

}  // namespace moravane
