#pragma once
// Rasters written by GDAL for the import tests: small GeoTIFFs and ESRI ASCII grids with the
// heights, georeference and nodata a test asks for.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace moravane::testing {

struct TRasterRecipe {
  int Width = 4, Height = 3;
  int Bands = 1;
  std::string Driver = "GTiff";   // or "AAIGrid"
  std::string Type = "Float32";   // a GDAL data type name: Byte, Int16, Float32, ...
  std::array<double, 6> GeoTransform{500000, 30, 0, 6000000, 0, -30};
  bool WithGeoTransform = true;
  std::string Reference = "EPSG:32633";  // any definition GDAL accepts; empty for none
  std::optional<double> NoData;
  // Every band's scale and offset: a stored value v means v x Scale + Offset.
  std::optional<double> Scale, Offset;
  std::string Unit;  // the first band's unit name; empty for none
  bool Sparse = false;  // a tiled GeoTIFF whose blocks are never written (huge and tiny on disk)
  // Value of band b (1-based) at column x, row y (both 0-based, row 0 on top).
  std::function<double(int band, int x, int y)> Value;
};

// Writes the raster at path (replacing what is there) and returns path.
std::string WriteRaster(const std::string& path, const TRasterRecipe& recipe);

// A point (x, y) of UTM zone 33N (EPSG:32633) as longitude and latitude (WGS 84).
std::pair<double, double> LonLatOfUtm33(double x, double y);

}  // namespace moravane::testing
