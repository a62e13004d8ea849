#pragma once
// TGdalVectors: a vector file read through GDAL's OGR (GeoPackage, Shapefile, GeoJSON, GPX, KML,
// ...: the formats of gdal_access.h, which also says what else GDAL may read), its features given
// in another reference system. GDAL's headers stay inside the .cpp file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/gdal_access.h"
#include "import/gdal_raster.h"
#include "import/vector_placement.h"
#include "platform/file_input.h"
#include "util/result.h"

namespace moravane {

// A vector file and the layer of it a user named: "roads.gpkg:motorways", or a file alone (every
// layer). The file is the whole name when a file of that name exists, else the name up to its
// last colon.
struct TVectorSource {
  std::string File;
  std::string Layer;  // empty: every layer
};
TVectorSource ParseVectorSource(const std::string& name);

// Turns a point of the target reference system into grid coordinates.
using TToGrid = std::function<TGridXY(double x, double y)>;

class TGdalVectors {
 public:
  // Opens a vector file, which must be a regular file (checked before GDAL sees the name) in one of
  // the import's vector formats, made of nothing but itself and its side files (a shapefile's
  // .shx, .dbf, .prj, .cpg).
  static TResult<TGdalVectors> Open(const std::string& path);

  const std::string& Path() const { return Dataset_.Path(); }
  // The layers' names, in the file's order.
  std::vector<std::string> LayerNames() const;
  // The layers read when none is named: all but a GPX file's route_points and track_points, which
  // repeat its routes and tracks point by point.
  std::vector<std::string> DefaultLayers() const;
  std::vector<TFileIdentity> FileIdentities() const { return Dataset_.FileIdentities(); }

  // Reads every feature of the layer with a geometry, reprojected from the layer's reference
  // system into the one targetWkt describes (empty, or a layer without one: the coordinates as
  // they are) and then into grid coordinates, and hands each to take. Curves are read as lines;
  // multi-part geometries and collections give their parts. What the user should know (a layer
  // without a reference system, points that could not be reprojected) goes into notes. A cancel
  // from progress stops it with a Cancelled error.
  TResult<void> ReadLayer(const std::string& layer, const std::string& targetWkt, const TToGrid& toGrid,
                          const std::function<void(TVectorFeature)>& take, TReadProgress& progress,
                          std::vector<std::string>& notes) const;

 private:
  explicit TGdalVectors(TGdalDataset dataset) : Dataset_(std::move(dataset)) {}

  TGdalDataset Dataset_;
};

}  // namespace moravane
