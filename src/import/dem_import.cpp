#include "import/dem_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "import/gdal_raster.h"
#include "import/gdal_vectors.h"
#include "import/overlay_image.h"
#include "import/terrain_table.h"
#include "model/codes.h"
#include "model/height_grid.h"
#include "params/import_view.h"
#include "platform/picture_file.h"
#include "util/text.h"

namespace moravane {
namespace {

// The vertical unit a raster's own unit name stands for, if it is one we know.
std::optional<TVerticalUnit> UnitNamed(const std::string& name) {
  for (const char* m : {"m", "metre", "metres", "meter", "meters"})
    if (SameIgnoringCase(name, m)) return TVerticalUnit::Metre;
  for (const char* f : {"ft", "foot", "feet", "us survey foot", "us-ft", "ftus", "international foot"})
    if (SameIgnoringCase(name, f)) return TVerticalUnit::Foot;
  return std::nullopt;
}

// The vertical unit: as asked, else as the raster names it (its band, then a compound reference
// system's vertical part), else metres.
TVerticalUnit ChooseUnit(const TImportOptions& options, const TGdalRaster& dem, std::vector<std::string>& notes) {
  const std::string named = dem.HeightUnitName();
  const std::optional<TVerticalUnit> own = UnitNamed(named);
  if (options.VerticalUnit) {
    if (own && *own != *options.VerticalUnit)
      notes.push_back("The raster gives its heights in " + named + "; they are taken as " +
                      UnitSymbol(*options.VerticalUnit) + " as asked.");
    return *options.VerticalUnit;
  }
  if (own) return *own;
  if (const double vertical = dem.VerticalSystemUnit(); vertical > 0) {
    if (std::fabs(vertical - 1.0) < 1e-6) return TVerticalUnit::Metre;
    if (std::fabs(vertical - kFootMetres) < 1e-4) return TVerticalUnit::Foot;
  }
  if (!named.empty())
    notes.push_back("The raster gives its heights in \"" + named + "\", neither metres nor feet; they are taken as metres.");
  return TVerticalUnit::Metre;
}

// The classes of a land-cover raster at the centres of the cells, as terrain codes; -1 where it
// has no class or the table none for it.
TResult<std::vector<int>> ReadClasses(const TImportOptions& options, const TGdalRaster& dem, int cols, int rows,
                                      TReadProgress& progress, std::vector<TFileIdentity>& inputs,
                                      std::vector<std::string>& notes) {
  auto table = LoadTerrainTable(options.TerrainTable);
  if (!table) {
    TError e = table.TakeError();
    if (e.File.empty()) e.Reason = "the terrain table: " + e.Reason;
    return e;
  }
  if (IsReadableFile(options.TerrainTable))
    if (auto id = IdentifyFile(options.TerrainTable)) inputs.push_back(id.Value());
  auto opened = TGdalRaster::Open(options.TerrainRaster);
  if (!opened) return opened.TakeError();
  const TGdalRaster& raster = opened.Value();
  const std::vector<TFileIdentity> files = raster.FileIdentities();
  inputs.insert(inputs.end(), files.begin(), files.end());
  // Cell (r, c) lies between points c and c + 1, whose centres are 0.5 and 1.5 of cols cells in.
  bool assumed = false;
  const TSourceWindow window = raster.MapWindow(dem, 0.5 / cols, 0.5 / rows, 1 - 0.5 / cols, 1 - 0.5 / rows, &assumed);
  if (assumed)
    notes.push_back(raster.Path() + " has no georeference in the heights' system; it is taken to cover the same area.");
  auto classes = raster.Read(1, window, cols - 1, rows - 1, TResampling::Mode, progress);
  if (!classes) return classes.TakeError();
  std::vector<int> codes(classes.Value().size(), -1);
  std::set<long long> unlisted;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const float v = classes.Value()[i];
    if (std::isnan(v)) continue;
    const long long cls = std::llround(v);
    if (auto it = table.Value().find(cls); it != table.Value().end()) codes[i] = it->second;
    else unlisted.insert(cls);
  }
  if (!unlisted.empty()) {
    std::string list;
    int shown = 0;
    for (long long c : unlisted) {
      if (shown++ == 8) {
        list += ", ...";
        break;
      }
      list += (list.empty() ? "" : ", ") + std::to_string(c);
    }
    notes.push_back("Classes not in the terrain table keep the base terrain: " + list + ".");
  }
  return codes;
}

// Where grid point (column, row) of a map read over the window onto cols x rows points lies in the
// raster's system: each point is the centre of its share of the window, through the raster's
// geotransform.
std::array<double, 6> PointTransform(const std::array<double, 6>& g, const TSourceWindow& w, int cols, int rows) {
  const double a = (w.X1 - w.X0) / cols, b = (w.Y1 - w.Y0) / rows;
  const double px = w.X0 + 0.5 * a, py = w.Y0 + 0.5 * b;
  return {g[0] + g[1] * px + g[2] * py, g[1] * a, g[2] * b, g[3] + g[4] * px + g[5] * py, g[4] * a, g[5] * b};
}

// The progress of one import, and the user's cancel between the stages that do not look at the
// status themselves.
struct TImportProgress {
  TStatus& Status;
  TGaugeTracker Gauge{Status};

  explicit TImportProgress(TStatus& status) : Status(status) {
    Status.Show();
    Status.SetCaption("Import Status");
    Status.SetLine1("Importing");
    Status.SetLine2("Reading heights");
    Status.SetGauge(0);
    Status.Refresh();
  }
  // The whole gauge for the next read, its line shown first when it names one.
  TReadProgress Stage(const char* line = nullptr) {
    if (line != nullptr) {
      Status.SetLine2(line);
      Status.Refresh();
    }
    return TReadProgress(Status, Gauge, 0, 100);
  }
  bool Stopped() {
    Status.ProcessMessages();
    return !Status.Continue();
  }
};

// The elevation model, its files among the import's inputs; a map needs 2 x 2 of its cells.
TResult<TGdalRaster> OpenDem(const std::string& path, TImportResult& result) {
  auto opened = TGdalRaster::Open(path);
  if (!opened) return opened.TakeError();
  const TGdalRaster& dem = opened.Value();
  result.Inputs = dem.FileIdentities();
  if (dem.Width() < 2 || dem.Height() < 2)
    return TError::Failure("has " + std::to_string(dem.Width()) + " x " + std::to_string(dem.Height()) +
                               " cells; a map needs at least 2 x 2",
                           dem.Path());
  return opened;
}

struct TImportGrid {
  TGridPlan Plan;
  TMapGeometry Geometry;
};

// The ground size of the model's cells in the vertical unit, and the grid that squares them
// within the size limit; the unit, the spacings and what the user should know of them go into the
// result.
TResult<TImportGrid> PlanImportGrid(const TGdalRaster& dem, const TImportOptions& options, TImportResult& result) {
  std::vector<std::string>& notes = result.Notes;
  auto reference = dem.Reference();
  if (!reference) return reference.TakeError();
  result.Unit = ChooseUnit(options, dem, notes);
  if (!dem.HasGeoTransform())
    notes.push_back("The raster has no georeference; its cells are taken as 1 m apart.");
  else if (reference.Value().Kind == TReferenceKind::None)
    notes.push_back("The raster has no reference system; its coordinates are taken as metres.");
  const TCellSize cell =
      GroundCellSize(dem.GeoTransform().data(), dem.Width(), dem.Height(), reference.Value(), UnitMetres(result.Unit));
  if (!(cell.X > 0) || !(cell.Y > 0) || !std::isfinite(cell.X) || !std::isfinite(cell.Y))
    return TError::Failure("has cells without a usable size on the ground", dem.Path());
  if (reference.Value().Kind == TReferenceKind::Geographic)
    notes.push_back("Geographic coordinates: cells measured at the map's centre, " + ShortNumber(cell.X) + " x " +
                    ShortNumber(cell.Y) + " " + UnitSymbol(result.Unit) + ".");
  const TGridPlan plan = PlanGrid(dem.Width(), dem.Height(), cell, options.MaxSize);
  auto geometry = MapGeometry(plan);
  if (!geometry) return geometry.TakeError().InFile(dem.Path());
  result.SpacingX = plan.SpacingX;
  result.SpacingY = plan.SpacingY;
  if (plan.Resampled)
    notes.push_back(ResampledNote(plan, dem.Width(), dem.Height(), cell, options.MaxSize, result.Unit));
  return TImportGrid{plan, geometry.Value()};
}

// The heights of the plan's points in whole steps of the unit, and where the points lie (the
// companion's georeference, when the model has one).
TResult<TRoundedHeights> ReadHeights(const TGdalRaster& dem, const TGridPlan& plan, TNet& net,
                                     TImportProgress& progress, TImportResult& result) {
  TReadProgress read = progress.Stage();
  const TSourceWindow window = dem.MapWindow(dem, 0, 0, 1, 1, nullptr);
  if (dem.HasGeoTransform())
    result.Companion.Georeference = TGeoreference{
        dem.Wkt(), PointTransform(dem.GeoTransform(), window, plan.Cols, plan.Rows), UnitSymbol(result.Unit), {}};
  auto values = dem.Read(1, window, plan.Cols, plan.Rows,
                         plan.Resampled ? TResampling::Average : TResampling::Nearest, read);
  if (!values) return values.TakeError();
  TWorkerPool& threads = net.Workers(static_cast<std::int64_t>(values.Value().size()));
  auto heights = RoundHeights(values.Value(), result.Unit, &threads);
  if (!heights) return heights.TakeError().InFile(dem.Path());
  NoteHeights(heights.Value(), result.Unit, result.Notes);
  return heights;
}

// The land cover's classes as a terrain code per cell (-1: none); none without a land-cover
// raster.
TResult<std::vector<int>> ReadLandCover(const TImportOptions& options, const TGdalRaster& dem, const TGridPlan& plan,
                                        TImportProgress& progress, TImportResult& result) {
  if (options.TerrainRaster.empty()) return std::vector<int>{};
  TReadProgress read = progress.Stage("Reading terrains");
  return ReadClasses(options, dem, plan.Cols, plan.Rows, read, result.Inputs, result.Notes);
}

// The vectors placed on the map: their areas' terrains laid over the codes, their labels into the
// companion; their lines and points are returned for the map to draw.
TResult<std::vector<std::unique_ptr<TGraphObject>>> ReadVectors(const TImportOptions& options, const TGdalRaster& dem,
                                                                const TGridPlan& plan, const TNet& net,
                                                                TImportProgress& progress, TImportResult& result,
                                                                std::vector<int>& codes) {
  if (!result.Companion.Georeference)
    return TError::Failure("has no georeference, so the vectors cannot be placed on it", dem.Path());
  TReadProgress read = progress.Stage("Reading vectors");
  auto vectors = ImportVectors(options.Vectors, *result.Companion.Georeference, plan.Cols, plan.Rows,
                               static_cast<std::int32_t>(net.Overlays.size()), read, result.Inputs, result.Notes);
  if (!vectors) return vectors.TakeError();
  const std::vector<int>& terrains = vectors.Value().Terrains;
  if (codes.empty()) codes.assign(terrains.size(), -1);
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (terrains[i] >= 0) codes[i] = terrains[i];
  result.Companion.Labels = std::move(vectors.Value().Labels);
  return std::move(vectors.Value().Overlays);
}

// The aerial image over the map's area as its overlay bitmap, which the map names.
TResult<void> ReadOverlay(TNet& net, const TImportOptions& options, const TGdalRaster& dem, const TGridPlan& plan,
                          TImportProgress& progress, TImportResult& result) {
  if (options.OverlayName.size() > 80)
    return TError::Failure("the overlay bitmap's name is longer than the 80 characters a map holds",
                           options.OverlayName);
  progress.Status.SetLine2("Reading the overlay image");
  progress.Status.Refresh();
  auto image = TGdalRaster::Open(options.OverlayImage);
  if (!image) return image.TakeError();
  const std::vector<TFileIdentity> files = image.Value().FileIdentities();
  result.Inputs.insert(result.Inputs.end(), files.begin(), files.end());
  TReadProgress read = progress.Stage();
  bool assumed = false;
  auto bitmap = ReadOverlayImage(image.Value(), dem, plan.Cols, plan.Rows, read, &assumed);
  if (!bitmap) return bitmap.TakeError();
  if (assumed)
    result.Notes.push_back(options.OverlayImage +
                           " has no georeference in the heights' system; it is taken to cover the same area.");
  result.Overlay = std::move(bitmap.Value());
  net.Header.OverlayBitmap.Set(options.OverlayName);
  return {};
}

TError ImportCancelled() { return TError::Cancel("the import was cancelled"); }

}  // namespace

TResult<TImportResult> ImportDem(TNet& net, const TImportOptions& options, TStatus& status) {
  TImportProgress progress(status);
  TImportResult result;
  auto dem = OpenDem(options.Dem, result);
  if (!dem) return dem.TakeError();
  auto grid = PlanImportGrid(dem.Value(), options, result);
  if (!grid) return grid.TakeError();
  const TGridPlan& plan = grid.Value().Plan;
  auto heights = ReadHeights(dem.Value(), plan, net, progress, result);
  if (!heights) return heights.TakeError();
  if (progress.Stopped()) return ImportCancelled();
  if (TResult<void> built = BuildHeightNet(net, plan, grid.Value().Geometry, result.Unit, heights.Value(), &status);
      !built)
    return built.TakeError();

  // Terrain codes: a gap or the sea is water; a code given for a cell holds over the sea level.
  auto codes = ReadLandCover(options, dem.Value(), plan, progress, result);
  if (!codes) return codes.TakeError();
  std::vector<std::unique_ptr<TGraphObject>> overlays;
  if (!options.Vectors.Sources.empty()) {
    auto vectors = ReadVectors(options, dem.Value(), plan, net, progress, result, codes.Value());
    if (!vectors) return vectors.TakeError();
    overlays = std::move(vectors.Value());
  }
  const std::optional<double> sea = SeaLevelOf(options.SeaLevel, heights.Value());
  result.WaterCells = CodeTerrains(net, sea, codes.Value());
  NoteSeaLevel(sea, result.Unit, result.Notes);
  if (progress.Stopped()) return ImportCancelled();

  const bool overlay = !options.OverlayImage.empty();
  if (overlay)
    if (TResult<void> read = ReadOverlay(net, options, dem.Value(), plan, progress, result); !read)
      return read.TakeError();
  SetImportView(net, overlay);
  if (!overlays.empty()) {
    for (auto& o : overlays) net.Overlays.push_back(std::move(o));
    net.Header.DrawOverlays = 1;
  }
  const bool hasSea = sea && result.WaterCells > 0;
  // Land cover from a land-cover raster or vector areas (forest, towns, rock) keeps its colours.
  const bool landCover = HoldsLandCover(codes.Value());
  result.Companion.Relief = ImportRelief(overlay, landCover, hasSea ? sea : std::nullopt);
  if (landCover && !overlay)
    result.Notes.push_back("The cells have the land cover's terrains: no colour ramp, which would colour them by "
                           "height alone (--colour-ramp land draws one all the same).");
  return result;
}

std::string OverlayPathFor(const std::string& mapPath) {
  std::filesystem::path p(mapPath);
  if (p.extension() == ".bmp" || p.extension() == ".BMP") return mapPath + ".bmp";
  return p.replace_extension(".bmp").string();
}

std::vector<std::string> ImportOutputPaths(const std::string& mapPath, bool withOverlay) {
  if (TakesNoFilesBeside(mapPath)) return {mapPath};
  std::vector<std::string> paths{mapPath, CompanionPathFor(mapPath)};
  if (withOverlay) paths.push_back(OverlayPathFor(mapPath));
  return paths;
}

TResult<void> CheckImportOutputs(const TImportOptions& options, const std::string& mapPath) {
  TOutputOptions outputs;
  std::vector<std::string> inputs{options.Dem, options.TerrainRaster, options.TerrainTable, options.OverlayImage,
                                  options.Vectors.Style};
  for (const std::string& source : options.Vectors.Sources) inputs.push_back(ParseVectorSource(source).File);
  outputs.Inputs = IdentifyInputs(inputs);
  if (!options.OverlayImage.empty() && TakesNoFilesBeside(mapPath))
    return TError::Failure("is a device, a FIFO or a descriptor's name, and the overlay bitmap of a map with an "
                           "overlay image is written beside the map: name a map file",
                           mapPath);
  return CheckOutputFiles(ImportOutputPaths(mapPath, !options.OverlayImage.empty()), outputs);
}

TResult<void> WriteImportedMap(TNet& net, const TImportResult& result, const std::string& mapPath, TStatus* status) {
  TOutputOptions options;
  options.Inputs = result.Inputs;
  options.Status = status;
  const std::vector<std::string> paths = ImportOutputPaths(mapPath, !result.Overlay.IsEmpty());
  std::vector<TOutputMember> outputs{{paths[0], MapFileWriter(net, paths[0], status)}};
  if (paths.size() > 1) outputs.push_back({paths[1], CompanionWriter(result.Companion)});
  if (paths.size() > 2) {
    const TRowProgress rows = [status](int, int) {
      if (status == nullptr) return true;
      status->ProcessMessages();
      return status->Continue();
    };
    outputs.push_back({paths[2], PictureWriter(result.Overlay, paths[2], rows)});
  }
  return WriteOutputFiles(outputs, options);
}

}  // namespace moravane
