/*
 * Opens a vector dataset, lists its layers and streams one layer's features to a callback in grid
 * coordinates. ReadLayer first settles how the layer's coordinates reach the map's system, then
 * walks the features one at a time: attributes become a map with lower-case keys, TGeometryReader
 * sorts the geometry into point, line and area parts, and each kind that got parts is handed on as
 * a feature of its own. Coordinates pass through the optional GDAL transform and then through
 * toGrid. Handles the code owns sit in unique_ptr wrappers, while layers, definitions and
 * sub-geometries are borrowed.
 */
#include "import/gdal_vectors.h"

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <cpl_conv.h>
#include <cpl_string.h>

#include <cctype>
#include <cmath>
#include <utility>

#include "util/text.h"

namespace moravane {
namespace {

struct TSrsDeleter {
  void operator()(OGRSpatialReferenceH s) const { OSRDestroySpatialReference(s); }
};
struct TTransformDeleter {
  void operator()(OGRCoordinateTransformationH t) const { OCTDestroyCoordinateTransformation(t); }
};
struct TFeatureDeleter {
  void operator()(OGRFeatureH f) const { OGR_F_Destroy(f); }
};
struct TGeometryDeleter {
  void operator()(OGRGeometryH g) const { OGR_G_DestroyGeometry(g); }
};
using TSrs = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, TSrsDeleter>;
using TTransform = std::unique_ptr<std::remove_pointer_t<OGRCoordinateTransformationH>, TTransformDeleter>;
using TFeature = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, TFeatureDeleter>;
using TGeometry = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, TGeometryDeleter>;

// A name for a reference system in messages: its name, else "a reference system".
std::string NameOf(OGRSpatialReferenceH srs) {
  const char* name = OSRGetName(srs);
  return name != nullptr && *name != '\0' ? std::string(name) : std::string("a reference system");
}

// Reads one geometry's points into the feature: each ring, line or point list a part, through the
// transform (none: as they are); points the transform cannot place are left out and counted.
class TGeometryReader {
 public:
  TGeometryReader(OGRCoordinateTransformationH transform, const TToGrid& toGrid) : Transform_(transform), ToGrid_(toGrid) {}

  // Adds up over every geometry given to this reader. ReadLayer keeps one reader for the whole
  // layer, so its note reports the layer's sum.
  long long Unplaced = 0;

  // The points of a simple geometry (point, line string, linear ring).
  std::vector<TGridXY> Points(OGRGeometryH g) {
    const int n = OGR_G_GetPointCount(g);
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      x[static_cast<std::size_t>(i)] = OGR_G_GetX(g, i);
      y[static_cast<std::size_t>(i)] = OGR_G_GetY(g, i);
    }
    // All true at the start, so that without a transform each point counts as placed.
    // OCTTransformEx overwrites x and y and flags each point separately, so one point outside the
    // projection's range does not cost the rest of the line.
    std::vector<int> placed(static_cast<std::size_t>(n), TRUE);
    if (Transform_ != nullptr && n > 0) OCTTransformEx(Transform_, n, x.data(), y.data(), nullptr, placed.data());
    std::vector<TGridXY> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // The finite check also holds without a transform, so toGrid never gets an infinite or NaN
      // coordinate. Dropping a point does not split the part: a line of 10 points that loses its
      // fourth stays one part, of 9.
      if (!placed[k] || !std::isfinite(x[k]) || !std::isfinite(y[k])) {
        ++Unplaced;
        continue;
      }
      points.push_back(ToGrid_(x[k], y[k]));
    }
    return points;
  }

  // Adds the geometry's parts to the features of each kind.
  void Read(OGRGeometryH g, TVectorFeature& points, TVectorFeature& lines, TVectorFeature& areas) {
    if (g == nullptr) return;
    // wkbFlatten strips the Z and M flags, so a line with heights takes the same case as a flat
    // one.
    switch (wkbFlatten(OGR_G_GetGeometryType(g))) {
      case wkbPoint: points.Parts.push_back(Points(g)); return;
      case wkbLineString: lines.Parts.push_back(Points(g)); return;
      case wkbPolygon:
        // OGR gives the outer ring first and the holes after it. Nothing in Parts marks where the
        // next polygon begins: a multipolygon of two polygons with one hole each adds four parts
        // to the same area feature.
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) areas.Parts.push_back(Points(OGR_G_GetGeometryRef(g, i)));
        return;
      case wkbMultiPoint:
      case wkbMultiLineString:
      case wkbMultiPolygon:
      case wkbGeometryCollection:
        // The members go to the same three targets, so a collection of one point and two lines
        // gives a point feature of one part and a line feature of two.
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) Read(OGR_G_GetGeometryRef(g, i), points, lines, areas);
        return;
      default:
        // Curves and surfaces as lines and polygons of straight segments.
        if (OGR_G_HasCurveGeometry(g, TRUE)) {
          // The linear geometry is a new object, freed by the wrapper. It is read only if no curve
          // is left in it, because a geometry still curved would come back to this case and
          // recurse without end.
          TGeometry linear(OGR_G_GetLinearGeometry(g, 0, nullptr));
          if (linear && !OGR_G_HasCurveGeometry(linear.get(), TRUE)) Read(linear.get(), points, lines, areas);
        }
        return;
    }
  }

 private:
  // Neither the transform nor the function below is owned; both must outlive the reader.
  OGRCoordinateTransformationH Transform_;
  const TToGrid& ToGrid_;
};

}  // namespace

// The last colon splits, so "a:b.gpkg:roads" gives the file "a:b.gpkg" and the layer "roads",
// unless the whole name is a readable file. A name whose only colon comes first stays whole, since
// its file part would be empty; a trailing colon leaves the layer empty, as if none were named.
TVectorSource ParseVectorSource(const std::string& name) {
  const std::size_t colon = name.find_last_of(':');
  if (IsReadableFile(name) || colon == std::string::npos || colon == 0) return {name, {}};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

TResult<TGdalVectors> TGdalVectors::Open(const std::string& path) {
  auto opened = TGdalDataset::Open(path, TGdalDataset::TKind::Vectors);
  if (!opened) return opened.TakeError();
  if (GDALDatasetGetLayerCount(static_cast<GDALDatasetH>(opened.Value().Handle())) < 1)
    return TError::Failure("holds no vector layer", path);
  return TGdalVectors(std::move(opened.Value()));
}

std::vector<std::string> TGdalVectors::LayerNames() const {
  std::vector<std::string> names;
  GDALDatasetH dataset = static_cast<GDALDatasetH>(Dataset_.Handle());
  for (int i = 0; i < GDALDatasetGetLayerCount(dataset); ++i) names.emplace_back(OGR_L_GetName(GDALDatasetGetLayer(dataset, i)));
  return names;
}

std::vector<std::string> TGdalVectors::DefaultLayers() const {
  // The filter depends on the driver, not on the layer names alone: a GeoPackage layer called
  // track_points is kept.
  const bool gpx = LowerCase(GDALGetDriverShortName(GDALGetDatasetDriver(static_cast<GDALDatasetH>(Dataset_.Handle())))) == "gpx";
  std::vector<std::string> layers;
  for (const std::string& name : LayerNames())
    if (!gpx || (name != "route_points" && name != "track_points")) layers.push_back(name);
  return layers;
}

TResult<void> TGdalVectors::ReadLayer(const std::string& layerName, const std::string& targetWkt, const TToGrid& toGrid,
                                      const std::function<void(TVectorFeature)>& take, TReadProgress& progress,
                                      std::vector<std::string>& notes) const {
  TGdalErrorTrap trap;
  OGRLayerH layer = GDALDatasetGetLayerByName(static_cast<GDALDatasetH>(Dataset_.Handle()), layerName.c_str());
  const std::string shown = Dataset_.Path() + ":" + layerName;
  if (layer == nullptr) {
    std::string names;
    for (const std::string& n : LayerNames()) names += (names.empty() ? "" : ", ") + n;
    return TError::Failure("has no layer \"" + layerName + "\" (its layers: " + names + ")", Dataset_.Path());
  }

  // From the layer's reference system into the map's, in the order of x east and y north.
  TTransform transform;
  OGRSpatialReferenceH own = OGR_L_GetSpatialRef(layer);
  // The transform stays null when either side lacks a system, and also when both are the same;
  // Points then passes the coordinates on unchanged. If both sides lack one, there is nothing to
  // tell the user and no note is made.
  if (own == nullptr || targetWkt.empty()) {
    if (own == nullptr && !targetWkt.empty())
      notes.push_back(shown + " has no reference system; its coordinates are taken as the map's.");
    else if (own != nullptr)
      notes.push_back(shown + " is in " + NameOf(own) + " and the map in none; its coordinates are taken as the map's.");
  } else {
    // The layer owns its reference system, and setting the axis order below would alter it, so a
    // clone is used.
    TSrs source(OSRClone(own)), target(OSRNewSpatialReference(nullptr));
    // WKT only: the map's text is never taken as a file name or an address.
    std::string wkt = targetWkt;
    // OSRImportFromWkt moves the pointer it is given along the text, so it gets one of its own
    // into a writable copy.
    char* text = wkt.data();
    if (OSRImportFromWkt(target.get(), &text) != OGRERR_NONE)
      return TError::Failure("the map's reference system cannot be read" + trap.Detail());
    // GDAL would otherwise follow the authority's axis order, which for EPSG:4326 is latitude
    // first, and x and y would change places. Both systems are set before OSRIsSame, which
    // compares the axis mapping too.
    OSRSetAxisMappingStrategy(source.get(), OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(target.get(), OAMS_TRADITIONAL_GIS_ORDER);
    if (!OSRIsSame(source.get(), target.get())) {
      transform.reset(OCTNewCoordinateTransformation(source.get(), target.get()));
      if (!transform)
        return TError::Failure("layer " + layerName + " is in " + NameOf(own) +
                                   ", which cannot be reprojected into the map's reference system" + trap.Detail(),
                               Dataset_.Path());
      notes.push_back(shown + " is in " + NameOf(own) + ": reprojected into the map's " + NameOf(target.get()) + ".");
    }
  }

  // FALSE asks for the count only if it is cheap to get; a negative answer means unknown, and the
  // progress below then does without it.
  const GIntBig total = OGR_L_GetFeatureCount(layer, FALSE);
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  const int fieldCount = OGR_FD_GetFieldCount(definition);
  std::vector<std::string> fieldNames;
  // Fields whose names differ only in case share one key, and the last one with a value wins.
  for (int i = 0; i < fieldCount; ++i) fieldNames.push_back(LowerCase(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, i))));
  TGeometryReader reader(transform.get(), toGrid);
  // The read position belongs to the layer, so it is rewound for a layer that has been read
  // before.
  OGR_L_ResetReading(layer);
  long long read = 0;
  for (TFeature f(OGR_L_GetNextFeature(layer)); f; f.reset(OGR_L_GetNextFeature(layer))) {
    // Counted before the geometry check, because total includes features without a geometry.
    ++read;
    // Borrowed from the feature, so it is valid only until the loop moves to the next one.
    OGRGeometryH g = OGR_F_GetGeometryRef(f.get());
    if (g != nullptr) {
      TFeatureFields fields;
      for (int i = 0; i < fieldCount; ++i)
        if (OGR_F_IsFieldSetAndNotNull(f.get(), i)) fields[fieldNames[static_cast<std::size_t>(i)]] = OGR_F_GetFieldAsString(f.get(), i);
      AddOtherTags(fields);
      // One source feature can lead to three calls of take, for points, lines and areas in that
      // order, each with the same fields.
      TVectorFeature points{TVectorFeature::TKind::Point, {}, fields};
      TVectorFeature lines{TVectorFeature::TKind::Line, {}, fields};
      TVectorFeature areas{TVectorFeature::TKind::Area, {}, std::move(fields)};
      reader.Read(g, points, lines, areas);
      // The test is for parts, not points: a part whose points were all dropped is still handed
      // on, empty.
      for (TVectorFeature* part : {&points, &lines, &areas})
        if (!part->Parts.empty()) take(std::move(*part));
    }
    // With an unknown total the bar stays just short of full, such as 512 of 513, until the last
    // step after the loop. A cancel is noticed only at every 256th feature.
    if (read % 256 == 0 && !progress.Step(read, total > 0 ? total : read + 1))
      return TError::Cancel("the import was cancelled", Dataset_.Path());
  }
  if (reader.Unplaced > 0)
    notes.push_back(shown + ": " + std::to_string(reader.Unplaced) +
                    " points could not be reprojected into the map's reference system and were left out.");
  // The answer is ignored, since every feature has been handed over by now.
  progress.Step(1, 1);
  return {};
}

}  // namespace moravane
