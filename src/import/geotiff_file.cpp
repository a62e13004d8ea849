/*
 * Encodes a bitmap as a GeoTIFF in GDAL's memory file system and copies the finished bytes to a
 * stream. WriteGeoTiff creates the dataset, stores the georeference before any pixels, writes the
 * rows one row of tiles at a time, closes the dataset and only then fetches the bytes, since
 * closing completes the file. Local guards release GDAL's objects on every early return. The
 * memory file is declared before the dataset, so that it is removed after the dataset has closed.
 */
#include "import/geotiff_file.h"

#include <gdal.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <ogr_srs_api.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "import/gdal_access.h"

namespace moravane {
namespace {

// Tiles of this many pixels each way; the rows are handed to GDAL a row of tiles at a time.
constexpr int kTile = 256;

// A file in GDAL's memory file system, removed when this goes.
class TMemoryFile {
 public:
  TMemoryFile() {
    // The counter is shared by all instances and atomic, so encodings running at once on several
    // threads get different names.
    static std::atomic<unsigned> next{0};
    Name_ = "/vsimem/moravane-relief-" + std::to_string(::getpid()) + "-" + std::to_string(next++) + ".tif";
  }
  ~TMemoryFile() { VSIUnlink(Name_.c_str()); }
  // A copy would unlink the same name twice, the first time perhaps while the other object still
  // used it.
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;
  const char* Name() const { return Name_.c_str(); }

 private:
  std::string Name_;
};

struct TCloseDataset {
  void operator()(void* dataset) const { GDALClose(static_cast<GDALDatasetH>(dataset)); }
};
struct TDestroyList {
  void operator()(char** list) const { CSLDestroy(list); }
};
struct TDestroyReference {
  void operator()(void* srs) const { OSRDestroySpatialReference(static_cast<OGRSpatialReferenceH>(srs)); }
};

// Rows y0.. of the layer, count of them, as GDAL takes them: pixel by pixel, bands interleaved.
void PackRows(const TBitmap& layer, int y0, int count, std::vector<std::uint8_t>& buffer) {
  const int width = layer.Width();
  // The buffer must already hold count * width bytes for an indexed layer and three times that for
  // a colour one; its size is not checked here. A short last row of tiles fills only the front of
  // it.
  std::uint8_t* to = buffer.data();
  for (int y = y0; y < y0 + count; ++y) {
    if (layer.IsIndexed()) {
      to = std::copy_n(layer.Row8(y), width, to);
      continue;
    }
    const std::uint32_t* row = layer.Row32(y);
    for (int x = 0; x < width; ++x) {
      const TColour c = ColourOfBgrx(row[x]);
      *to++ = RedOf(c);
      *to++ = GreenOf(c);
      *to++ = BlueOf(c);
    }
  }
}

}  // namespace

// The centre of pixel (0, 0) lies half a column and half a row from its corner, so the origin
// moves back by both halves while the steps stay. For {100, 10, 0, 200, 0, -10} the new origin is
// (95, 205), and half a step from there leads back to (100, 200).
std::array<double, 6> PixelCornerTransform(const std::array<double, 6>& t) {
  return {t[0] - 0.5 * (t[1] + t[2]), t[1], t[2], t[3] - 0.5 * (t[4] + t[5]), t[4], t[5]};
}

TResult<void> WriteGeoTiff(const TBitmap& layer, const TGeoreference* georeference, TStream& out, int threads,
                           const TRowProgress& progress) {
  if (layer.IsEmpty()) return TError::Failure("an empty raster cannot be written as a GeoTIFF");
  const TGdalConfinement confined;
  // Kept until the return, because errors raised while GDAL flushes or closes are looked for in
  // trap.Detail() and not in a return value.
  const TGdalErrorTrap trap;
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  if (driver == nullptr) return TError::Failure("GDAL has no GeoTIFF driver");
  const int width = layer.Width(), height = layer.Height(), bands = layer.IsIndexed() ? 1 : 3;

  // Predictor 2 stores the differences between neighbouring pixels, which deflate packs better
  // where shading is smooth. A thread count below 1 is raised to 1.
  char** list = nullptr;
  for (const auto& [key, value] :
       {std::pair<const char*, std::string>{"TILED", "YES"},
        {"BLOCKXSIZE", std::to_string(kTile)},
        {"BLOCKYSIZE", std::to_string(kTile)},
        {"COMPRESS", "DEFLATE"},
        {"PREDICTOR", "2"},
        {"PHOTOMETRIC", bands == 3 ? "RGB" : "MINISBLACK"},
        {"NUM_THREADS", std::to_string(std::max(threads, 1))}})
    list = CSLSetNameValue(list, key, value.c_str());
  // CSLSetNameValue may move the list, so each call's result replaces the pointer, and ownership
  // is taken only after the last one.
  const std::unique_ptr<char*, TDestroyList> options(list);

  const TMemoryFile file;
  std::unique_ptr<void, TCloseDataset> dataset(
      GDALCreate(driver, file.Name(), width, height, bands, GDT_Byte, options.get()));
  if (!dataset) return TError::Failure("GDAL cannot make a GeoTIFF" + trap.Detail());
  GDALDatasetH ds = dataset.get();
  if (georeference != nullptr) {
    std::array<double, 6> corner = PixelCornerTransform(georeference->Transform);
    if (GDALSetGeoTransform(ds, corner.data()) != CE_None)
      return TError::Failure("GDAL cannot store the georeference" + trap.Detail());
    if (!georeference->Wkt.empty()) {
      // WKT only: GDAL's other ways of naming a system could read a file or ask a server.
      const std::unique_ptr<void, TDestroyReference> srs(OSRNewSpatialReference(nullptr));
      std::string wkt = georeference->Wkt;
      char* text = wkt.data();
      if (OSRImportFromWkt(static_cast<OGRSpatialReferenceH>(srs.get()), &text) != OGRERR_NONE)
        return TError::Failure("the georeference's reference system is not WKT that GDAL reads" + trap.Detail());
      // The transform gives east first, so the system must be read in that order too, even where
      // its authority puts latitude first.
      OSRSetAxisMappingStrategy(static_cast<OGRSpatialReferenceH>(srs.get()), OAMS_TRADITIONAL_GIS_ORDER);
      if (GDALSetSpatialRef(ds, static_cast<OGRSpatialReferenceH>(srs.get())) != CE_None)
        return TError::Failure("GDAL cannot store the reference system" + trap.Detail());
    }
  }

  // Room for one full row of tiles, or for the whole raster if it is lower: 1000 x 600 pixels in
  // three bands need 1000 * 256 * 3 = 768000 bytes. The first factor is a size_t, so the product
  // is not computed in int.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * std::min(height, kTile) * bands);
  for (int y0 = 0; y0 < height; y0 += kTile) {
    // A height of 600 is written as 256, 256 and 88 rows.
    const int count = std::min(kTile, height - y0);
    PackRows(layer, y0, count, buffer);
    // The spacings describe what PackRows wrote: bands bytes from pixel to pixel, bands * width
    // from row to row, and 1 from band to band.
    if (GDALDatasetRasterIO(ds, GF_Write, 0, y0, width, count, buffer.data(), width, count, GDT_Byte, bands, nullptr,
                            bands, static_cast<GSpacing>(bands) * width, 1) != CE_None)
      return TError::Failure("GDAL cannot write the GeoTIFF" + trap.Detail());
    // The finished row of tiles is compressed now, so that the progress and a stop follow it.
    GDALFlushCache(ds);
    if (!trap.Detail().empty()) return TError::Failure("GDAL cannot write the GeoTIFF" + trap.Detail());
    if (progress && !progress(y0 + count, height)) return TError::Cancel("writing the GeoTIFF was cancelled");
  }
  dataset.reset();
  if (!trap.Detail().empty()) return TError::Failure("GDAL cannot finish the GeoTIFF" + trap.Detail());

  vsi_l_offset length = 0;
  // FALSE leaves the buffer with the memory file, so the bytes are valid only while file exists
  // and must be written out before the return.
  const GByte* bytes = VSIGetMemFileBuffer(file.Name(), &length, FALSE);
  if (bytes == nullptr) return TError::Failure("GDAL made no GeoTIFF" + trap.Detail());
  if (!out.Write(bytes, static_cast<std::size_t>(length))) return TError::Failure("could not be written");
  return {};
}

}  // namespace moravane
