#pragma once
// TGdalRaster: a raster file read through GDAL (GeoTIFF, SRTM .hgt, ESRI ASCII grid, ...: the
// formats of gdal_access.h, which also says what else GDAL may read), with what the import needs
// of it: its size, georeference and units, and its bands resampled over a window onto a grid of
// our choosing, with progress and cancel. GDAL's headers stay inside the .cpp file.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "import/gdal_access.h"
#include "model/raster_geometry.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "platform/status.h"
#include "util/result.h"

namespace moravane {

// A rectangle of a raster in its pixel coordinates (x right, y down, pixel (i, j) covers
// [i, i + 1) x [j, j + 1)). X0 > X1 or Y0 > Y1 reads the raster mirrored in that direction.
struct TSourceWindow {
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

enum class TResampling {
  Nearest,  // the raster's own samples (same grid), or the nearest for each new point
  Average,  // the mean of the valid samples under each new cell, weighted by area
  Mode,     // the most frequent valid value under each new cell (classes)
};

// Moves the gauge over a share of 0..100 while a read goes on, and passes the user's cancel on.
class TReadProgress {
 public:
  TReadProgress(TStatus& status, TGaugeTracker& gauge, int fromPercent, int toPercent)
      : Status_(status), Gauge_(gauge), From_(fromPercent), To_(toPercent) {}
  // done of total parts are read; false when the user cancelled.
  bool Step(long long done, long long total);
  // The k-th (from 0) of n equal shares of this progress.
  TReadProgress Share(int k, int n) const {
    return TReadProgress(Status_, Gauge_, From_ + (To_ - From_) * k / n, From_ + (To_ - From_) * (k + 1) / n);
  }

 private:
  TStatus& Status_;
  TGaugeTracker& Gauge_;
  int From_, To_;
};

class TGdalRaster {
 public:
  // Opens a raster file, which must be a regular file (checked before GDAL sees the name) in one
  // of the import's formats, made of nothing but itself and its side files.
  static TResult<TGdalRaster> Open(const std::string& path);

  const std::string& Path() const { return Dataset_.Path(); }
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  int BandCount() const { return BandCount_; }

  // The affine transform from pixel to raster coordinates; without one (0, 1, 0, 0, 0, 1).
  bool HasGeoTransform() const { return HasGeoTransform_; }
  const std::array<double, 6>& GeoTransform() const { return GeoTransform_; }
  // Whether the transform turns the rows (its cross terms are not 0).
  bool Rotated() const { return GeoTransform_[2] != 0 || GeoTransform_[4] != 0; }
  // How its coordinates relate to the ground; fails for systems that are not maps (geocentric).
  TResult<TRasterReference> Reference() const;
  // The reference system as WKT (GDAL's WKT 1, which world files' .prj readers also take); empty
  // when the raster has none.
  std::string Wkt() const;
  // Whether the other raster has a georeference in the same system as this one.
  bool SameReference(const TGdalRaster& other) const;

  // Band 1's unit of heights as the file names it ("m", "metre", "ft", "US survey foot"), and the
  // size in metres of the vertical unit of a compound reference system (0 when it has none).
  std::string HeightUnitName() const;
  double VerticalSystemUnit() const;

  // The identities of the files GDAL says the raster consists of, the file's own with them.
  std::vector<TFileIdentity> FileIdentities() const { return Dataset_.FileIdentities(); }

  // Whether a band holds 8-bit samples, and its colour table as 0x00BBGGRR colours (none empty).
  bool IsByteBand(int band) const;
  std::vector<std::uint32_t> ColourTable(int band) const;

  // The window of this raster that covers the map's fractions [u0, u1] x [v0, v1] (u from west
  // to east, v from north to south) of the map made from dem. Both rasters georeferenced in the
  // same system, neither rotated: through their georeferences. Otherwise this raster is taken to
  // cover the map's area exactly, its first row in the north (*assumed is then true).
  TSourceWindow MapWindow(const TGdalRaster& dem, double u0, double v0, double u1, double v1, bool* assumed) const;

  // Band `band` (1-based) over the window resampled onto outWidth x outHeight cells, row by row
  // from the top, with scale and offset applied; NaN where it holds no value (nodata, masked, NaN
  // in the file, or outside the raster). Fails with a Cancelled error when progress says so.
  TResult<std::vector<float>> Read(int band, const TSourceWindow& window, int outWidth, int outHeight,
                                   TResampling resampling, TReadProgress& progress) const;

 private:
  explicit TGdalRaster(TGdalDataset dataset) : Dataset_(std::move(dataset)) {}

  TGdalDataset Dataset_;
  int Width_ = 0, Height_ = 0, BandCount_ = 0;
  bool HasGeoTransform_ = false;
  std::array<double, 6> GeoTransform_{0, 1, 0, 0, 0, 1};
};

}  // namespace moravane
