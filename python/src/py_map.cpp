/*
 * Makes Python map objects from files, imports and arrays, then saves, renders and exposes them as
 * numpy views. Open, FromImport and FromArray each fill a TViewNet, let StartRelief apply what its
 * companion asks for, and hand the net to a TPyMap. Long work runs with the GIL released and
 * leaves its failures in TResult values, which become Python exceptions only when the GIL is held
 * again. Save and RenderMap also hold the map's lock, and where an interrupt guard is used it
 * outlives the released section, because Close raises.
 */
#include "py_map.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <span>
#include <utility>

#include "animation/view_net_copy.h"
#include "gfx/png_file.h"
#include "model/height_grid.h"
#include "model/companion.h"
#include "params/import_view.h"
#include "params/propose_heights.h"
#include "params/relief_view.h"
#include "params/view_settings.h"
#include "platform/file_output.h"
#include "py_arrays.h"
#include "py_errors.h"
#include "py_interrupt.h"
#include "py_values.h"
#include "py_view.h"
#include "util/usable_cores.h"

namespace moravane::python {
namespace py = pybind11;
namespace fs = std::filesystem;
namespace {

// The highest thread count RenderOptions accepts; its lowest, 0, asks for every core.
constexpr int kMaxThreads = 256;

// Keeps a net's view settings and drawing state over a render, which proposes heights for a
// camera or target without one.
class TKeptSettings {
 public:
  // Copies the whole header before the render changes it. The net is held by reference, so it must
  // outlive this object.
  explicit TKeptSettings(TViewNet& net) : Net_(net), Header_(net.Header) {}
  ~TKeptSettings() {
    // Runs when the render or its callback throws too. The status factory is emptied rather than
    // put back; Threads, ProjectionThreads and SkySeed are left, as RenderMap sets them anew each
    // time.
    Net_.Header = Header_;
    Net_.StatusFactory = {};
  }
  TKeptSettings(const TKeptSettings&) = delete;
  TKeptSettings& operator=(const TKeptSettings&) = delete;

 private:
  TViewNet& Net_;
  const TMapHeader Header_;
};

// The overlay bitmap a map drapes, which nothing written may replace.
std::vector<TFileIdentity> OverlayInputs(const TViewNet& net) {
  // The name is identified both as it stands and under the map's directory: "a.bmp" with "/maps"
  // gives "a.bmp" in the working directory and "/maps/a.bmp". An absolute name gives the same path
  // twice, since joining it drops the directory.
  const std::string overlay = net.Header.OverlayBitmap.Str();
  if (overlay.empty()) return {};
  return IdentifyInputs({overlay, (fs::path(net.MapDirectory) / overlay).string()});
}

// Puts the relief and the place labels the map's companion asks for on the net, as the command
// line draws them, and says what could not be: a damaged companion is left out, and so is a
// colour ramp that cannot be read.
std::vector<std::string> StartRelief(TViewNet& net) {
  if (net.Companion.IsDamaged()) return {net.Companion.Damage.Message() + "; the map is used without it"};
  net.Labels = net.Companion.Content.Labels;
  TReliefSettings relief = ReliefSettingsOf(net.Companion.Content);
  // Tried with the colour ramp first. On failure the same settings are applied again with the
  // ramp's name cleared, so one unreadable ramp does not cost the map the rest of its relief.
  if (TResult<void> set = net.SetRelief(relief); !set) {
    relief.ColourRamp.clear();
    net.SetRelief(relief, nullptr);
    return {set.Error().Message() + "; the map is drawn without its colour ramp"};
  }
  return {};
}

std::shared_ptr<TPyMap> Open(const fs::path& path) {
  auto net = std::make_unique<TViewNet>();
  TInterruptGuard interrupt;
  TResult<void> loaded;
  {
    py::gil_scoped_release release;
    net->StatusFactory = interrupt.Statuses();
    loaded = LoadMapFile(*net, path.string());
    // The interrupt flag stays set after a Ctrl+C until a later outermost guard clears it, so a
    // factory left on the net could cancel work that has nothing to do with this load.
    net->StatusFactory = {};
  }
  // Comes before the load result is looked at: a cancelled load can also report an error, and the
  // user should then see KeyboardInterrupt rather than MapError.
  interrupt.Close();
  if (!loaded) RaiseMapError(loaded.Error());
  // "/maps/a.lem" gives "/maps" and a bare "a.lem" gives an empty directory. OverlayInputs joins
  // the bitmap's name to it when the map is saved.
  net->MapDirectory = path.parent_path().string();
  for (const std::string& warning : StartRelief(*net)) Warn(warning);
  return std::make_shared<TPyMap>(std::move(net));
}

// The map an import made: the bytes of its file and the text of its companion, or the file it wrote.
std::shared_ptr<TPyMap> FromImport(const py::object& source, std::vector<std::string> notes,
                                   const std::string& companion) {
  // Whatever is not bytes is taken as a path, and the cast throws when it cannot be one. The
  // companion text is not used on this branch: Open works from the companion that loading the file
  // leaves on the net.
  if (!py::isinstance<py::bytes>(source)) {
    std::shared_ptr<TPyMap> map = Open(source.cast<fs::path>());
    map->SetNotes(std::move(notes));
    return map;
  }
  // Copied out of the Python object while the GIL is held, so that the loader below touches no
  // Python memory.
  const std::string data = source.cast<std::string>();
  auto net = std::make_unique<TViewNet>();
  TResult<void> loaded;
  {
    py::gil_scoped_release release;
    TMemoryStream stream(data.data(), data.size());
    loaded = net->LoadFromStream(stream);
  }
  if (!loaded) RaiseMapError(loaded.Error());
  // Must be in place before StartRelief, which takes the labels and the relief from the companion.
  // Empty text leaves the net's companion as it is.
  if (!companion.empty()) {
    TResult<TCompanion> parsed = TCompanion::Parse(companion);
    if (!parsed) RaiseMapError(parsed.Error());
    net->Companion.Content = std::move(parsed.Value());
  }
  for (const std::string& warning : StartRelief(*net)) Warn(warning);
  return std::make_shared<TPyMap>(std::move(net), std::move(notes));
}

// Puts the map file and, when one is called for, its companion into a single list for one
// WriteOutputFiles call. All decisions about the target are made under the map's lock, so the
// settings and terrain codes cannot change under a thread that respects it.
void Save(TPyMap& map, const fs::path& path) {
  TInterruptGuard interrupt;
  TResult<void> saved;
  {
    py::gil_scoped_release release;
    std::lock_guard lock(map.Lock());
    TViewNet& net = map.Net();
    const std::string companionPath = CompanionPathFor(path.string());
    // A copy, into which the relief now on the net is stored. The net's own companion is replaced
    // further down, and only after the files have been written, so a failed save leaves it
    // unchanged.
    TCompanion companion = net.Companion.Content;
    StoreRelief(net.Relief(), companion);
    TOutputOptions options;
    options.Inputs = OverlayInputs(net);
    // The map writer gets this as a raw pointer, so it has to live until WriteOutputFiles has
    // returned.
    std::unique_ptr<TStatus> status = MakeStatus(interrupt.Statuses());
    std::vector<TOutputMember> outputs{{path.string(), MapFileWriter(net, path.string(), status.get())}};
    // The companion goes with the map when it says anything, or when one of another map's is there.
    const bool withCompanion = !companion.Empty() || fs::exists(fs::symlink_status(companionPath));
    // The existence test uses symlink_status, which does not follow links, so a link that points
    // nowhere also counts as a companion that is there.
    if (withCompanion) outputs.push_back({companionPath, CompanionWriter(companion)});
    // Over the map it came from, its companion is written back only as it was found (never one
    // that was damaged, nor one that someone changed since).
    const TResult<TFileIdentity> target = IdentifyFile(path.string());
    // Compares file identities rather than path text, so another spelling of the source's path is
    // still recognised. When the target cannot be identified, for instance because it does not
    // exist yet, the save counts as one to a different file.
    const bool overSource = !net.Source.Path.empty() && target && target.Value() == net.Source.Identity;
    if (overSource) saved = CheckCompanionWritable(net.Companion, path.string());
    if (saved) saved = WriteOutputFiles(outputs, options);
    // Brings the net's record of its companion in line with what was just written, so that the
    // next save over the source starts from this text and not from the one first read.
    if (saved && overSource && withCompanion) {
      net.Companion.State = TCompanionFile::TState::Read;
      net.Companion.Content = companion;
      net.Companion.TextAsRead = companion.Text();
    }
  }
  interrupt.Close();
  if (!saved) RaiseMapError(saved.Error());
}

std::shared_ptr<TPyMap> FromArray(const py::object& heights, const py::object& spacing, const py::object& terrain,
                                  std::optional<double> nodata, const std::string& zUnit, const py::object& seaLevel,
                                  int maxSize) {
  const TVerticalUnit unit = VerticalUnit(zUnit);
  // A Python str is itself a sequence, so it is excluded here and goes to Number as one value. A
  // single 30 becomes 30 for both x and y, while (30, 20) is 30 in x and 20 in y.
  const std::vector<double> steps =
      py::isinstance<py::sequence>(spacing) && !py::isinstance<py::str>(spacing)
          ? Numbers(spacing, 2, "spacing")
          : std::vector<double>(2, Number(spacing, "spacing"));
  // Written as !(step > 0) so that NaN, which fails every comparison, is refused along with zero
  // and negatives. The second test refuses infinity.
  for (double step : steps)
    if (!(step > 0) || !std::isfinite(step))
      RaiseValueError("spacing: the distance between points must be a positive number of metres, got " +
                      py::repr(spacing).cast<std::string>());
  CheckSetting(CheckRange("max_size", maxSize, 2, 8192));
  const TSeaLevel sea = SeaLevelOption(seaLevel);

  auto net = std::make_unique<TViewNet>();
  TNet& grid = *net;  // its threads read the samples
  // Python objects are read here, before the GIL is released. The pool is asked for with a nominal
  // 16,777,216 items, because the number of samples is known only once the array has been read.
  THeightSamples samples = HeightSamples(heights, nodata, grid.Workers(std::int64_t{1} << 24), "heights");
  TGrid<int> codes;
  // Cells lie between points, so 3 x 4 heights take 2 x 3 codes.
  if (!terrain.is_none()) codes = TerrainCodes(terrain, samples.Height - 1, samples.Width - 1, "terrain");

  // The import's geometry for a raster of these cells in metres, without a reference system.
  std::vector<std::string> notes, relief;
  // These two start as errors so that a step which was skipped looks failed to the tests after it,
  // while built starts as a success and turns false only when building fails.
  TResult<TRoundedHeights> rounded = TError{};
  TResult<TMapGeometry> geometry = TError{};
  TResult<void> built;
  {
    py::gil_scoped_release release;
    // An affine transform: x is the column times the first step, y is minus the row times the
    // second, since rows run from north to south. With steps (30, 20), the point in column 2 and
    // row 3 lies at x = 60, y = -60.
    const double geoTransform[6] = {0, steps[0], 0, 0, 0, -steps[1]};
    const TCellSize cell = GroundCellSize(geoTransform, samples.Width, samples.Height, {}, UnitMetres(unit));
    const TGridPlan plan = PlanGrid(samples.Width, samples.Height, cell, maxSize);
    geometry = MapGeometry(plan);
    if (geometry) {
      if (plan.Resampled) {
        notes.push_back(ResampledNote(plan, samples.Width, samples.Height, cell, maxSize, unit));
        // The averaged result is complete before Copy is assigned, so Values may refer to Copy
        // while it is being read. Afterwards Values has to be pointed at the new samples, whose
        // size is the plan's.
        samples.Copy = AverageOnto(samples.Values, samples.Width, samples.Height, plan.Cols, plan.Rows);
        samples.Values = samples.Copy;
        // Codes stand for kinds, so they take the nearest value: averaging 2 and 4 would give 3, a
        // different kind. A plan of 101 x 51 points needs 100 x 50 codes.
        if (!codes.Values.empty())
          codes.Values = NearestOnto(codes.Values, codes.Width, codes.Height, plan.Cols - 1, plan.Rows - 1);
      }
      // Sized by the samples left after resampling, which can be far fewer than the caller's array
      // held.
      TWorkerPool& threads = grid.Workers(static_cast<std::int64_t>(samples.Values.size()));
      rounded = RoundHeights(samples.Values, unit, &threads);
    }
    if (rounded) {
      samples.Values = {};
      samples.Copy = {};
      NoteHeights(rounded.Value(), unit, notes);
      built = BuildHeightNet(*net, plan, geometry.Value(), unit, rounded.Value());
    }
    if (rounded && built) {
      // From here this name hides the Python argument: it is the level worked out from the option
      // and the rounded heights, or empty when there is none.
      const std::optional<double> seaLevel = SeaLevelOf(sea, rounded.Value());
      // Without a sea level there is no sea, whatever count CodeTerrains returns. The optional is
      // tested for holding a value and not for its number, so a level of 0 still counts.
      const bool hasSea = CodeTerrains(*net, seaLevel, codes.Values) > 0 && seaLevel;
      NoteSeaLevel(seaLevel, unit, notes);
      SetImportView(*net, false);
      const bool landCover = HoldsLandCover(codes.Values);
      // Stored in the companion first because StartRelief reads it from there; a later save then
      // finds the same relief. The sea level is passed on only when the map has sea.
      net->Companion.Content.Relief = ImportRelief(false, landCover, hasSea ? seaLevel : std::nullopt);
      if (landCover)
        notes.push_back("The cells have the terrain codes given: no colour ramp, which would colour them by height "
                        "alone (view.colour_ramp = \"land\" draws one all the same).");
      // Only gathers the warnings. They are issued below, since raising a Python warning needs the
      // GIL.
      relief = StartRelief(*net);
    }
  }
  // Tested in the order of the steps. A failed geometry leaves rounded as the empty error it
  // started with, so testing rounded first would raise a message without a reason.
  if (!geometry) RaiseValueError("heights: " + geometry.Error().Reason);
  if (!rounded) RaiseValueError("heights: " + rounded.Error().Reason);
  if (!built) {
    // The checks above blame the caller's heights with ValueError; a net that could not be built
    // is reported as a lack of memory instead.
    PyErr_SetString(PyExc_MemoryError, built.Error().Reason.c_str());
    throw py::error_already_set();
  }
  for (const std::string& warning : relief) Warn(warning);
  return std::make_shared<TPyMap>(std::move(net), std::move(notes));
}

// A view of one int16 field of a grid's records (the record itself for std::identity; read-only
// for const records) that keeps the map alive.
template <typename Record, typename Field>
py::array FieldView(const py::object& self, std::span<Record> records, Field field, int rows, int cols) {
  // Guards the address taken below, which needs at least one record, and the reach of the view: 3
  // rows of 4 need 12 records. A grid one point wide has no cells, so its terrain is refused here.
  // The factors are widened before multiplying so that a large grid does not overflow int.
  if (rows < 1 || cols < 1 || records.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
    RaiseMapError(TError::Failure("the map holds " + std::to_string(records.size()) + " records of its grid of " +
                                  std::to_string(rows) + " x " + std::to_string(cols)));
  // Strides are in bytes and step over whole records: with 8-byte records and 100 columns, the
  // next column is 8 bytes on and the next row 800. Passing self as the base makes numpy refer to
  // the map's memory and hold a reference to the map, instead of copying.
  py::array view(py::dtype::of<std::int16_t>(), {rows, cols},
                 {static_cast<py::ssize_t>(cols * sizeof(Record)), static_cast<py::ssize_t>(sizeof(Record))},
                 &std::invoke(field, *records.data()), self);
  // An array over foreign memory starts out writeable, so constness of the records has to be
  // carried over by hand.
  if (std::is_const_v<Record>) view.attr("flags").attr("writeable") = false;
  return view;
}

// Columns come before rows here, as in "801 x 601 points", while the shape property gives rows
// first. A map that was not read from a file leaves out the "from" part.
std::string Describe(const TPyMap& map) {
  const TMapHeader& h = map.Net().Header;
  std::string where = map.Net().Source.Path.empty() ? "" : " from " + map.Net().Source.Path;
  return "<moravane.Map of " + std::to_string(h.GridCols) + " x " + std::to_string(h.GridRows) + " points" + where +
         ", heights " + std::to_string(h.MinTerrainHeight) + " .. " + std::to_string(h.MaxTerrainHeight) + ">";
}

}  // namespace

TPyMap::TPyMap(std::unique_ptr<TViewNet> net, std::vector<std::string> notes)
    : Net_(std::move(net)), Notes_(std::move(notes)) {}

// The 256-colour copy is made on the first request and kept. Later calls carry over what can have
// changed on the map's own net since then; heights are not among it, as Python gets them
// read-only.
TViewNet& TPyMap::NetFor(bool indexed) {
  if (!indexed) return *Net_;
  if (!Indexed_) return *(Indexed_ = CopyViewNet(*Net_, TDisplay::Palette256()));
  Indexed_->Header = Net_->Header;
  // Kept in step because a relative overlay name depends on it.
  Indexed_->MapDirectory = Net_->MapDirectory;
  if (Indexed_->Relief() != Net_->Relief() || Indexed_->ReliefRamp() != Net_->ReliefRamp())
    Indexed_->SetRelief(Net_->Relief(), Net_->ReliefRamp());
  // The codes may have been changed through Map.terrain.
  const std::span<const TGridCell> from = std::as_const(*Net_).CellRecords();
  const std::span<TGridCell> to = Indexed_->CellRecords();
  // Bounded by the shorter of the two spans. Only the code is copied, so the other fields of the
  // copy's cells stay as they are.
  for (std::size_t i = 0; i < std::min(from.size(), to.size()); ++i) to[i].Terrain = from[i].Terrain;
  return *Indexed_;
}

// NetFor does not carry this flag across, so a copy that already exists has to be told separately.
void TPyMap::ReloadOverlay() {
  Net_->ReloadOverlay = true;
  if (Indexed_) Indexed_->ReloadOverlay = true;
}

TRenderOptions RenderOptions(const py::object& size, int threads, std::optional<std::uint32_t> seed,
                             const std::string& display) {
  TRenderOptions o;
  const std::vector<double> sides = Numbers(size, 2, "size");
  // The sides arrive as doubles. NaN fails the range test and 800.5 the comparison with its floor,
  // so the casts to int below lose nothing.
  for (double side : sides)
    if (!(side >= 1 && side <= kMaxPictureSide) || side != std::floor(side))
      RaiseValueError("size: expected (width, height) with sides 1.." + std::to_string(kMaxPictureSide) + ", got " +
                      py::repr(size).cast<std::string>());
  o.Width = static_cast<int>(sides[0]);
  o.Height = static_cast<int>(sides[1]);
  CheckSetting(CheckRange("threads", threads, 0, kMaxThreads));
  o.Threads = threads;
  o.Seed = seed;
  if (display != "true-colour" && display != "8bit")
    RaiseValueError("display: unknown value \"" + display + "\"; use one of \"true-colour\", \"8bit\"");
  o.Indexed = display == "8bit";
  return o;
}

// Checks nothing about the options itself beyond what the net refuses, so they should come from
// RenderOptions or be the defaults. The callback runs only after a complete render, and without
// the GIL, so it must not create or release Python objects.
void RenderMap(TPyMap& map, const TRenderOptions& o, const std::function<void(TViewNet&)>& use) {
  TInterruptGuard interrupt;
  TResult<void> rendered;
  std::vector<std::string> warnings;
  bool sized = false;
  {
    py::gil_scoped_release release;
    // Taken after the GIL is let go. Waiting here with the GIL held would deadlock with a lock
    // holder that needs the GIL to go on.
    std::lock_guard lock(map.Lock());
    TViewNet& net = map.NetFor(o.Indexed);
    // Declared after the lock and so destroyed before it: the settings are back before another
    // thread can take the map.
    TKeptSettings kept(net);
    // As `moravane-cli render` draws a map it has just loaded.
    net.StatusFactory = interrupt.Statuses();
    net.Threads = o.Threads;
    net.ProjectionThreads = o.Threads;
    net.SkySeed = o.Seed;
    // Starts from a fresh canvas state, so that nothing an earlier picture left there shows in
    // this one.
    net.Canvas.Restore(TCanvasState{});
    // Changes the header, but for this render only, as the kept copy is put back at the end of the
    // block.
    ProposeHeights(net.Header);
    sized = net.SetPictureSize(o.Width, o.Height);
    if (sized) {
      rendered = net.Render();
      // Copied while the lock is held, since the next render may replace them, and issued once the
      // GIL is back.
      warnings = net.Warnings();
      // A Ctrl+C can arrive too late to stop the render. Close will raise all the same, so filling
      // the result would be wasted work.
      if (rendered && !interrupt.Interrupted()) use(net);
    }
  }
  // Raises ahead of the other outcomes, so a cancelled render is not reported as a failed one.
  interrupt.Close();
  if (!sized)
    RaiseValueError("size: a picture of " + std::to_string(o.Width) + " x " + std::to_string(o.Height) +
                    " pixels is too large");
  for (const std::string& warning : warnings) Warn(warning);
  if (!rendered) RaiseMapError(rendered.Error());
}

void BindMap(py::module_& m) {
  py::class_<TPyMap, std::shared_ptr<TPyMap>> map(m, "Map", R"(A landscape map: a grid of heights with a terrain code for every cell, overlay objects and
place names, and the view settings that a picture of it is drawn with.

Make one with Map.open (a map file), Map.from_array (a numpy array of heights) or
moravane.import_dem (an elevation model file). A notebook shows a map as its picture.)");
  map.def_static("open", &Open, py::arg("path"), R"(Reads a map file (*.lem).

Raises MapError for a file that cannot be read or is damaged (its reason, path and the
byte offset of the damage), and KeyboardInterrupt when Ctrl+C stops the reading.)");
  map.def_static("_from_import", &FromImport, py::arg("source"), py::arg("notes"), py::arg("companion") = "");
  map.def("save", &Save, py::arg("path"), R"(Writes the map file: heights, terrain codes, overlay objects, texts and view
settings. The file is written beside its target under a fresh name and put in place
once complete, so a failure or Ctrl+C leaves an existing file as it was; the overlay
bitmap the map drapes is never written over. Raises MapError when it cannot be written.)");
  map.def_static("from_array", &FromArray, py::arg("heights"), py::arg("spacing"), py::kw_only(),
                 py::arg("terrain") = py::none(), py::arg("nodata") = py::none(), py::arg("z_unit") = "m",
                 py::arg("sea_level") = "auto", py::arg("max_size") = 8192,
                 R"(A map from a 2-D array of heights, top row to the north, as the DEM import makes one.

heights: integers or floats of any dtype and strides; NaN, and values equal to nodata,
    have no height. Heights are rounded to whole metres (or feet, z_unit="ft").
spacing: the distance between neighbouring points on the ground in metres, one number
    or (x, y).
terrain: an optional array of terrain codes 0..23, one per cell (a row and a column
    fewer than heights); -1 leaves a cell to the sea level.
sea_level: cells whose corners are all at or below it are water: a height, None for
    none, or "auto" (0 when some heights are below 0). Cells beside a point without a
    height are water too.
max_size: points on the longer side at most (2..8192).

The grid keeps true proportions at vertical scale 1: cells that are not square, finer
than one height step or more than max_size a side are averaged onto square ones over
the same extent (Map.notes says so). The view looks at the centre from the south-east,
far enough to see the whole map, lit from the north-west, "Summer" on white, with the
relief of a real terrain: shadows, sky view 0.6 and the "land" ramp ("land-sea" with sea;
none when terrain gives a cell a code other than water's, whose colours a ramp would hide).)");
  map.def_property_readonly(
      "heights",
      [](const py::object& self) {
        TPyMap& mp = self.cast<TPyMap&>();
        // The const reference yields const records, from which FieldView makes a read-only array.
        const TViewNet& net = mp.Net();
        return FieldView(self, net.Heights(), std::identity{}, net.Header.GridRows, net.Header.GridCols);
      },
      R"(The point heights as a read-only rows x cols view of int16 height steps (whole metres or
feet), -1 where a point has no height. A view rather than a copy, since a grid may hold
67 million points; read-only, since a height changed alone would leave the slopes and
shading of the cells around it as they were (make a new map with Map.from_array).)");
  map.def_property_readonly(
      "terrain",
      [](const py::object& self) {
        TPyMap& mp = self.cast<TPyMap&>();
        // Deliberately not const, which leaves the view writable. Writes go straight into the
        // map's own net with no call that could note them, which is why NetFor copies the codes
        // each time.
        TViewNet& net = mp.Net();
        return FieldView(self, net.CellRecords(), &TGridCell::Terrain, net.Header.GridRows - 1,
                         net.Header.GridCols - 1);
      },
      R"(The cells' terrain codes as a writable (rows - 1) x (cols - 1) view of int16: writing to
it changes the map (m.terrain[m.heights[1:, 1:] > 2000] = 7 makes snow). Codes 0..23
index the map's terrain colours; others are drawn as the base terrain, and a negative
code leaves the cell out.)");
  map.def_property_readonly(
      "shape",
      [](const TPyMap& mp) { return py::make_tuple(int(mp.Net().Header.GridRows), int(mp.Net().Header.GridCols)); },
      "Grid points (rows, cols).");
  map.def_property_readonly(
      "path",
      [](const TPyMap& mp) -> py::object {
        if (mp.Net().Source.Path.empty()) return py::none();
        return py::str(mp.Net().Source.Path);
      },
      "The file the map was read from, or None.");
  map.def_property_readonly("notes", &TPyMap::Notes,
                            "What making the map did that its user should know (resampling, points without a height).");
  map.def_property_readonly(
      "view", [](const std::shared_ptr<TPyMap>& self) { return TPyView(self); },
      "The view settings, by the command line's names (see View).");
  map.def(
      "render",
      [](TPyMap& mp, const py::object& size, int threads, std::optional<std::uint32_t> seed,
         const std::string& display) -> py::object {
        const TRenderOptions o = RenderOptions(size, threads, seed, display);
        if (o.Indexed) {
          // Allocated while the GIL is held; the callback then only fills their memory. Arrays put
          // rows first, so a size of (800, 600) gives 600 x 800 indexes.
          py::array_t<std::uint8_t> indexes({o.Height, o.Width}), palette({256, 3});
          RenderMap(mp, o, [&](TViewNet& net) { FillIndexed(net.Picture, indexes, palette); });
          return py::make_tuple(indexes, palette);
        }
        py::array_t<std::uint8_t> rgb = RgbArray(o.Width, o.Height);
        // Borrows the pool of the net that drew the picture, which is still under the map's lock
        // here. ThreadsOrCores settles the 0 that stands for every core.
        RenderMap(mp, o, [&](TViewNet& net) { FillRgb(net.Picture, rgb, &net.PoolOf(ThreadsOrCores(o.Threads))); });
        return rgb;
      },
      py::arg("size") = py::make_tuple(800, 600), py::kw_only(), py::arg("threads") = 0,
      py::arg("seed") = py::none(), py::arg("display") = "true-colour",
      R"(A picture of the map with its view settings, the same pixels as `moravane-cli render`.

size: (width, height) in pixels, each 1..16384.
threads: threads to draw on, 0 for every core (the picture does not depend on it).
seed: fixes the clouds of the fractal sky; None takes them from the time of day.
display: "true-colour" gives a height x width x 3 uint8 array of red, green and blue;
    "8bit" draws for a 256-colour display and gives (indexes, palette): a height x width
    uint8 array of colour indexes and their 256 x 3 uint8 colours.

The GIL is released while it draws; Ctrl+C stops it (KeyboardInterrupt). Raises MapError
when there is nothing to see (a camera on its target, or too far for the view), and
issues a RenderWarning for what it went without (an overlay bitmap it cannot read).)");
  map.def(
      "_repr_png_",
      [](TPyMap& mp) {
        std::vector<std::uint8_t> png;
        TResult<std::vector<std::uint8_t>> encoded = TError{};
        // Encodes inside the callback because the picture belongs to the net and another render
        // could replace it once the lock is gone. If the drawing fails, RenderMap raises before
        // the result is tested, so its initial error is not what gets reported.
        RenderMap(mp, TRenderOptions{}, [&](TViewNet& net) { encoded = EncodePng(net.Picture); });
        if (!encoded) RaiseMapError(encoded.Error());
        // Python bytes hold their own copy, so the encoded buffer may go when this returns.
        return py::bytes(reinterpret_cast<const char*>(encoded.Value().data()), encoded.Value().size());
      },
      "The map's picture at 800 x 600 as PNG bytes, which a notebook shows.");
  map.def("__repr__", &Describe);
}

}  // namespace moravane::python
