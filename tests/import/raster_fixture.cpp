/*
 * Makes the rasters the import tests read, through GDAL's C interface, and turns single points
 * into longitude and latitude. A recipe that is not sparse is filled in a dataset in memory and
 * then copied to the path by the driver it names. A sparse one is created at the path itself, as a
 * GeoTIFF whatever its Driver says. The dataset is closed last, because closing is what flushes a
 * file to disk.
 */
#include "import/raster_fixture.h"

#include <gdal.h>
#include <cpl_string.h>
#include <ogr_srs_api.h>

#include <stdexcept>
#include <vector>

namespace moravane::testing {

std::string WriteRaster(const std::string& path, const TRasterRecipe& r) {
  GDALAllRegister();
  const GDALDataType type = GDALGetDataTypeByName(r.Type.c_str());
  // Write into memory first: the ASCII grid driver only copies a finished raster.
  GDALDriverH driver = GDALGetDriverByName(r.Sparse ? "GTiff" : "MEM");
  char** create = nullptr;
  // Without SPARSE_OK GDAL fills in unwritten blocks when it closes the file: 60000 x 60000 cells
  // of Int16 would take some 7.2 GB.
  if (r.Sparse) {
    create = CSLSetNameValue(create, "SPARSE_OK", "TRUE");
    create = CSLSetNameValue(create, "TILED", "YES");
  }
  GDALDatasetH ds = GDALCreate(driver, r.Sparse ? path.c_str() : "", r.Width, r.Height, r.Bands, type, create);
  CSLDestroy(create);
  if (ds == nullptr) throw std::runtime_error("GDAL cannot create " + path);
  if (r.WithGeoTransform) {
    double gt[6];
    for (int i = 0; i < 6; ++i) gt[i] = r.GeoTransform[i];
    GDALSetGeoTransform(ds, gt);
  }
  if (!r.Reference.empty()) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRSetFromUserInput(srs, r.Reference.c_str());
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
  }
  for (int b = 1; b <= r.Bands; ++b) {
    GDALRasterBandH band = GDALGetRasterBand(ds, b);
    if (r.NoData) GDALSetRasterNoDataValue(band, *r.NoData);
    if (r.Scale) GDALSetRasterScale(band, *r.Scale);
    if (r.Offset) GDALSetRasterOffset(band, *r.Offset);
    if (!r.Unit.empty()) GDALSetRasterUnitType(band, r.Unit.c_str());
    // With no Value no block is written, which is what keeps a sparse file small.
    if (!r.Value) continue;
    std::vector<double> row(static_cast<std::size_t>(r.Width));
    for (int y = 0; y < r.Height; ++y) {
      for (int x = 0; x < r.Width; ++x) row[static_cast<std::size_t>(x)] = r.Value(b, x, y);
      // The row holds doubles and GDAL converts them to the band's type, rounding and clamping:
      // 300 into a Byte band becomes 255.
      if (GDALRasterIO(band, GF_Write, 0, y, r.Width, 1, row.data(), r.Width, 1, GDT_Float64, 0, 0) != CE_None)
        throw std::runtime_error("GDAL cannot write " + path);
    }
  }
  if (!r.Sparse) {
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(r.Driver.c_str()), path.c_str(), ds, FALSE, nullptr,
                                      nullptr, nullptr);
    if (out == nullptr) throw std::runtime_error("GDAL cannot write " + path);
    GDALClose(out);
  }
  GDALClose(ds);
  return path;
}

std::pair<double, double> LonLatOfUtm33(double x, double y) {
  OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr), wgs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(utm, 32633);
  OSRImportFromEPSG(wgs, 4326);
  // EPSG defines 4326 with latitude first; this order puts longitude into x, so the pair comes
  // back as longitude, latitude.
  OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH t = OCTNewCoordinateTransformation(utm, wgs);
  OCTTransform(t, 1, &x, &y, nullptr);
  OCTDestroyCoordinateTransformation(t);
  OSRDestroySpatialReference(utm);
  OSRDestroySpatialReference(wgs);
  return {x, y};
}

}  // namespace moravane::testing
