/*
 * Opens a raster through GDAL, keeps its size and pixel-to-ground transform, and answers questions
 * about its reference system, units and colours from the open dataset. Reading a band takes two
 * steps: MapWindow turns fractions of the map into a window in this raster's pixels, possibly
 * running backwards, and Read resamples that window onto an output grid. Read goes strip by strip
 * through ReadRect, and after each strip TReadProgress moves the gauge and reports a cancel. Cells
 * without a value stay NaN.
 */
#include "import/gdal_raster.h"

#include <gdal.h>
#include <ogr_srs_api.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "import/gdal_access.h"

namespace moravane {
namespace {

// Source pixels read per call, so that a read reports progress and sees a cancel often.
constexpr double kStripSourcePixels = 1 << 20;

GDALRIOResampleAlg Algorithm(TResampling r) {
  switch (r) {
    case TResampling::Average: return GRIORA_Average;
    case TResampling::Mode: return GRIORA_Mode;
    case TResampling::Nearest: break;
  }
  return GRIORA_NearestNeighbour;
}

// Reads the source rectangle [x0, x1) x [y0, y1) (inside the raster, x0 < x1, y0 < y1) onto a
// buffer of cols x rows samples of the given type.
bool ReadRect(GDALRasterBandH band, double x0, double y0, double x1, double y1, int cols, int rows, GDALDataType type,
              void* buffer, TResampling resampling) {
  // GDAL wants a whole-pixel window as well as the exact one, so the edges are widened outwards: x
  // from 2.4 to 5.2 gives pixels 2 up to 6, a width of 4. The clamps keep at least one pixel and
  // stay within the band.
  const int width = GDALGetRasterBandXSize(band), height = GDALGetRasterBandYSize(band);
  const int ix0 = std::clamp(static_cast<int>(std::floor(x0)), 0, width - 1);
  const int iy0 = std::clamp(static_cast<int>(std::floor(y0)), 0, height - 1);
  const int ix1 = std::clamp(static_cast<int>(std::ceil(x1)), ix0 + 1, width);
  const int iy1 = std::clamp(static_cast<int>(std::ceil(y1)), iy0 + 1, height);
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = Algorithm(resampling);
  // Without this flag GDAL ignores the fractional window below and resamples the widened one,
  // which would shift and stretch the samples.
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = x0;
  extra.dfYOff = y0;
  extra.dfXSize = x1 - x0;
  extra.dfYSize = y1 - y0;
  // Pixel and line spacing of 0 mean tightly packed samples, which Read relies on when it indexes
  // by i * cols + j.
  return GDALRasterIOEx(band, GF_Read, ix0, iy0, ix1 - ix0, iy1 - iy0, buffer, cols, rows, type, 0, 0, &extra) ==
         CE_None;
}

}  // namespace

bool TReadProgress::Step(long long done, long long total) {
  const long long span = To_ - From_;
  // From 20 to 60 with 1 of 4 parts done, the gauge shows 20 + 40 * 1 / 4 = 30. With a total of 0
  // it goes straight to the end of the share.
  Gauge_.Step(From_ + (total > 0 ? span * done / total : span), 100);
  // Pending messages are handled before the status is asked, so that a cancel the user has just
  // made is seen in this step.
  Status_.ProcessMessages();
  return Status_.Continue();
}

TResult<TGdalRaster> TGdalRaster::Open(const std::string& path) {
  auto opened = TGdalDataset::Open(path, TGdalDataset::TKind::Raster);
  if (!opened) return opened.TakeError();
  TGdalRaster raster(std::move(opened.Value()));
  GDALDatasetH dataset = static_cast<GDALDatasetH>(raster.Dataset_.Handle());
  raster.Width_ = GDALGetRasterXSize(dataset);
  raster.Height_ = GDALGetRasterYSize(dataset);
  raster.BandCount_ = GDALGetRasterCount(dataset);
  if (raster.BandCount_ < 1) return TError::Failure("holds no raster band", path);
  double gt[6];
  // A transform that cannot be inverted is ignored as if there were none. For an unrotated raster
  // this also guarantees that elements 1 and 5 are not 0, and MapWindow divides by both.
  if (GDALGetGeoTransform(dataset, gt) == CE_None && gt[1] * gt[5] - gt[2] * gt[4] != 0) {
    raster.HasGeoTransform_ = true;
    std::copy(gt, gt + 6, raster.GeoTransform_.begin());
  }
  return raster;
}

TResult<TRasterReference> TGdalRaster::Reference() const {
  TRasterReference r;
  // The reference is borrowed from the dataset and must not be released here.
  OGRSpatialReferenceH srs = GDALGetSpatialRef(static_cast<GDALDatasetH>(Dataset_.Handle()));
  // Missing georeference is no error: the caller gets a default TRasterReference.
  if (srs == nullptr || !HasGeoTransform_) return r;
  if (OSRIsGeocentric(srs))
    return TError::Failure("is in a geocentric reference system, not a map's", Dataset_.Path());
  if (OSRIsGeographic(srs)) {
    r.Kind = TReferenceKind::Geographic;
    r.AngularUnit = OSRGetAngularUnits(srs, nullptr);
    OGRErr err = OGRERR_NONE;
    r.SemiMajor = OSRGetSemiMajor(srs, &err);
    // Asked only if the semi-major axis was found, since this call writes err anew and would hide
    // the first failure.
    if (err == OGRERR_NONE) r.InverseFlattening = OSRGetInvFlattening(srs, &err);
    if (err != OGRERR_NONE || !(r.SemiMajor > 0) || !(r.AngularUnit > 0))
      return TError::Failure("has a geographic reference system without a usable ellipsoid", Dataset_.Path());
    return r;
  }
  // Whatever is neither geocentric nor geographic is treated as projected and needs only a length
  // unit.
  r.Kind = TReferenceKind::Projected;
  r.LinearUnit = OSRGetLinearUnits(srs, nullptr);
  if (!(r.LinearUnit > 0)) return TError::Failure("has a reference system without a usable length unit", Dataset_.Path());
  return r;
}

std::string TGdalRaster::Wkt() const {
  const char* wkt = GDALGetProjectionRef(static_cast<GDALDatasetH>(Dataset_.Handle()));
  return wkt == nullptr ? std::string() : std::string(wkt);
}

bool TGdalRaster::SameReference(const TGdalRaster& other) const {
  OGRSpatialReferenceH a = GDALGetSpatialRef(static_cast<GDALDatasetH>(Dataset_.Handle()));
  OGRSpatialReferenceH b = GDALGetSpatialRef(static_cast<GDALDatasetH>(other.Dataset_.Handle()));
  return a != nullptr && b != nullptr && HasGeoTransform_ && other.HasGeoTransform_ && OSRIsSame(a, b);
}

std::string TGdalRaster::HeightUnitName() const {
  const char* unit = GDALGetRasterUnitType(GDALGetRasterBand(static_cast<GDALDatasetH>(Dataset_.Handle()), 1));
  return unit != nullptr ? unit : "";
}

double TGdalRaster::VerticalSystemUnit() const {
  OGRSpatialReferenceH srs = GDALGetSpatialRef(static_cast<GDALDatasetH>(Dataset_.Handle()));
  if (srs == nullptr || !OSRIsCompound(srs)) return 0;
  // Names the vertical part, because the unit wanted is that of the heights, not of the horizontal
  // coordinates.
  return OSRGetTargetLinearUnits(srs, "VERT_CS", nullptr);
}

bool TGdalRaster::IsByteBand(int band) const {
  return GDALGetRasterDataType(GDALGetRasterBand(static_cast<GDALDatasetH>(Dataset_.Handle()), band)) == GDT_Byte;
}

std::vector<std::uint32_t> TGdalRaster::ColourTable(int band) const {
  std::vector<std::uint32_t> colours;
  GDALColorTableH table = GDALGetRasterColorTable(GDALGetRasterBand(static_cast<GDALDatasetH>(Dataset_.Handle()), band));
  if (table == nullptr) return colours;
  const int count = GDALGetColorEntryCount(table);
  for (int i = 0; i < count; ++i) {
    GDALColorEntry e;
    GDALGetColorEntryAsRGB(table, i, &e);
    // Red goes into the lowest byte: (255, 128, 0) becomes 0x000080FF. Alpha is dropped, and the
    // position in the result stays the sample value.
    colours.push_back(static_cast<std::uint32_t>(e.c1 & 0xFF) | static_cast<std::uint32_t>(e.c2 & 0xFF) << 8 |
                      static_cast<std::uint32_t>(e.c3 & 0xFF) << 16);
  }
  return colours;
}

TSourceWindow TGdalRaster::MapWindow(const TGdalRaster& dem, double u0, double v0, double u1, double v1,
                                     bool* assumed) const {
  // The map's own orientation in a raster: north up, west left, read mirrored where the raster
  // runs the other way.
  auto own = [](const TGdalRaster& r) {
    TSourceWindow w{0, 0, static_cast<double>(r.Width_), static_cast<double>(r.Height_)};
    if (r.HasGeoTransform_ && !r.Rotated()) {
      // For a raster 100 pixels wide whose columns run westwards, the window becomes 100 to 0, so
      // its west edge still comes first.
      if (r.GeoTransform_[1] < 0) std::swap(w.X0, w.X1);
      if (r.GeoTransform_[5] > 0) std::swap(w.Y0, w.Y1);
    }
    return w;
  };
  // Works on backward windows too: fractions 0.25 to 0.5 of 100 to 0 give 75 to 50, still
  // backwards.
  auto part = [&](const TSourceWindow& w) {
    return TSourceWindow{w.X0 + u0 * (w.X1 - w.X0), w.Y0 + v0 * (w.Y1 - w.Y0), w.X0 + u1 * (w.X1 - w.X0),
                         w.Y0 + v1 * (w.Y1 - w.Y0)};
  };
  // The dem asked about itself takes the direct path and is not reported as assumed.
  const bool georeferenced = &dem != this && SameReference(dem) && !Rotated() && !dem.Rotated();
  if (assumed != nullptr) *assumed = &dem != this && !georeferenced;
  if (!georeferenced) return part(own(*this));
  // Map fraction -> the dem's pixels -> ground -> this raster's pixels.
  const TSourceWindow inDem = part(own(dem));
  const std::array<double, 6>& g = dem.GeoTransform_;
  const std::array<double, 6>& s = GeoTransform_;
  // The cross terms can be left out because rotated rasters never get here. With a dem origin of
  // 500000 and 10 m pixels, px 5 lies at 500050; in a raster starting at 499900 with 2 m pixels
  // that is x = 75. The result may lie outside this raster, where Read leaves NaN.
  auto toThis = [&](double px, double py, double& x, double& y) {
    const double gx = g[0] + px * g[1], gy = g[3] + py * g[5];
    x = (gx - s[0]) / s[1];
    y = (gy - s[3]) / s[5];
  };
  TSourceWindow w;
  toThis(inDem.X0, inDem.Y0, w.X0, w.Y0);
  toThis(inDem.X1, inDem.Y1, w.X1, w.Y1);
  return w;
}

TResult<std::vector<float>> TGdalRaster::Read(int bandIndex, const TSourceWindow& window, int outWidth, int outHeight,
                                              TResampling resampling, TReadProgress& progress) const {
  const float none = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> out(static_cast<std::size_t>(outWidth) * outHeight, none);
  // Set before the first GDAL call, and alive through all reads, so that Detail can give the
  // reason for a failed one.
  TGdalErrorTrap trap;
  GDALRasterBandH band = GDALGetRasterBand(static_cast<GDALDatasetH>(Dataset_.Handle()), bandIndex);
  if (band == nullptr) return TError::Failure("has no band " + std::to_string(bandIndex), Dataset_.Path());

  // Read the window the right way round and mirror the result where it runs backwards.
  const bool mirrorX = window.X0 > window.X1, mirrorY = window.Y0 > window.Y1;
  const double wx0 = std::min(window.X0, window.X1), wy0 = std::min(window.Y0, window.Y1);
  const double stepX = std::fabs(window.X1 - window.X0) / outWidth, stepY = std::fabs(window.Y1 - window.Y0) / outHeight;
  // The output cells that lie wholly inside the raster; the others stay without a value.
  constexpr double eps = 1e-9;
  // With a window starting at -5 and a step of 2, the first whole cell is ceil(2.5) = 3. The eps
  // keeps rounding errors from dropping a cell that starts exactly on the raster's edge.
  auto first = [&](double w0, double step, int n) {
    return std::clamp(static_cast<int>(std::ceil((0 - w0) / step - eps)), 0, n);
  };
  // The end is exclusive: with the same window and 100 pixels, floor(52.5) = 52, as cell 52 would
  // cover 99 to 101.
  auto last = [&](double w0, double step, int size, int n) {
    return std::clamp(static_cast<int>(std::floor((size - w0) / step + eps)), 0, n);
  };
  const int c0 = first(wx0, stepX, outWidth), c1 = last(wx0, stepX, Width_, outWidth);
  const int r0 = first(wy0, stepY, outHeight), r1 = last(wy0, stepY, Height_, outHeight);
  if (c0 >= c1 || r0 >= r1 || !(stepX > 0) || !(stepY > 0)) return out;
  const int cols = c1 - c0;
  // Cuts off the sliver that eps may have let past the edge, since ReadRect needs a rectangle
  // inside the raster.
  const double x0 = std::max(0.0, wx0 + c0 * stepX), x1 = std::min<double>(Width_, wx0 + c1 * stepX);

  GDALRasterBandH mask = (GDALGetMaskFlags(band) & GMF_ALL_VALID) != 0 ? nullptr : GDALGetMaskBand(band);
  // Nodata values come through the mask band; the scale and offset are 1 and 0 when not set.
  const double scale = GDALGetRasterScale(band, nullptr), offset = GDALGetRasterOffset(band, nullptr);

  // Each output row costs its source width times stepY pixels: 4096 pixels at a step of 2 give
  // 8192, so a strip has 128 rows. At least one row is read, however costly.
  const int stripRows = std::max(1, static_cast<int>(kStripSourcePixels / std::max(1.0, (x1 - x0) * stepY)));
  std::vector<float> values(static_cast<std::size_t>(cols) * stripRows);
  std::vector<std::uint8_t> valid(mask != nullptr ? values.size() : 0);
  for (int r = r0; r < r1; r += stripRows) {
    const int rows = std::min(stripRows, r1 - r);
    const double y0 = std::max(0.0, wy0 + r * stepY), y1 = std::min<double>(Height_, wy0 + (r + rows) * stepY);
    // The mask is read over the same rectangle with the same resampling, so that valid[k] belongs
    // to values[k].
    if (!ReadRect(band, x0, y0, x1, y1, cols, rows, GDT_Float32, values.data(), resampling) ||
        (mask != nullptr && !ReadRect(mask, x0, y0, x1, y1, cols, rows, GDT_Byte, valid.data(), resampling)))
      return TError::Failure("cannot be read" + trap.Detail(), Dataset_.Path());
    for (int i = 0; i < rows; ++i) {
      // Mirroring counts from the full output height, not the clipped range, so blank cells move
      // to the opposite end too: row 3 of 10 lands in row 6.
      const int row = mirrorY ? outHeight - 1 - (r + i) : r + i;
      for (int j = 0; j < cols; ++j) {
        const std::size_t k = static_cast<std::size_t>(i) * cols + j;
        // A skipped cell keeps the NaN that out was filled with.
        if ((mask != nullptr && valid[k] == 0) || std::isnan(values[k])) continue;
        const int col = mirrorX ? outWidth - 1 - (c0 + j) : c0 + j;
        out[static_cast<std::size_t>(row) * outWidth + col] = static_cast<float>(values[k] * scale + offset);
      }
    }
    // The last strip reports done equal to total, which brings the gauge to the end of its share.
    // On a cancel the rows already read are discarded.
    if (!progress.Step(r + rows - r0, r1 - r0)) return TError::Cancel("the import was cancelled", Dataset_.Path());
  }
  return out;
}

}  // namespace moravane
