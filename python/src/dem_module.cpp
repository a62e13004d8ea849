// moravane._dem: the DEM import for moravane.import_dem, a module of its own so that GDAL and its
// libraries are loaded only when a user imports. It runs the import program's code: the map it
// makes is written as that program writes it, or handed back as the bytes of a map file.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

#include "import/dem_import.h"
#include "params/view_settings.h"
#include "platform/stream.h"
#include "py_errors.h"
#include "py_interrupt.h"
#include "py_values.h"

namespace py = pybind11;
namespace fs = std::filesystem;
using namespace moravane;
using namespace moravane::python;

namespace {

// Turns the Python arguments into import options while the GIL is held, runs the import and the
// writing without it, then raises or returns once it is back. The result is a tuple of the map's
// bytes (None when an output path was given), the notes and the companion's text.
py::tuple ImportDemFile(const fs::path& dem, const std::optional<fs::path>& output, int maxSize,
                        const std::optional<std::string>& zUnit, const py::object& seaLevel,
                        const std::optional<fs::path>& terrain, const std::optional<std::string>& terrainTable,
                        const std::optional<fs::path>& overlay) {
  TImportOptions options;
  options.Dem = dem.string();
  CheckSetting(CheckRange("max_size", maxSize, 2, 8192));
  options.MaxSize = maxSize;
  if (zUnit) options.VerticalUnit = VerticalUnit(*zUnit);
  options.SeaLevel = SeaLevelOption(seaLevel);
  // The two flags differ when just one of the pair is given; both or neither passes.
  if (terrain.has_value() != terrainTable.has_value())
    RaiseValueError("terrain: a land-cover raster and its terrain_table go together");
  if (terrain) {
    options.TerrainRaster = terrain->string();
    options.TerrainTable = *terrainTable;
  }
  if (overlay) {
    // The overlay's stored name is derived from the output path, so without one there is nothing
    // to derive it from.
    if (!output) RaiseValueError("overlay: the overlay bitmap is written beside the map: give output as well");
    options.OverlayImage = overlay->string();
    options.OverlayName = fs::path(OverlayPathFor(output->string())).filename().string();
  }

  TInterruptGuard interrupt;
  TResult<TImportResult> imported = TError{};
  TResult<void> written;
  TMemoryStream bytes;
  {
    // From here to the end of the block no Python object may be touched.
    py::gil_scoped_release release;
    TNet net;
    const TStatusFactory statuses = interrupt.Statuses();
    std::unique_ptr<TStatus> status = MakeStatus(statuses);
    imported = ImportDem(net, options, *status);
    // An interrupt after a finished import skips the writing and leaves written in its initial
    // state, which does not count as a failure. So written alone does not tell that a map was
    // made.
    if (imported && !interrupt.Interrupted())
      written = output ? WriteImportedMap(net, imported.Value(), output->string()) : WriteMap(net, bytes);
  }
  interrupt.Close();
  if (!imported) RaiseMapError(imported.Error());
  if (!written) RaiseMapError(written.Error());
  py::object data = py::none();
  if (!output) data = py::bytes(reinterpret_cast<const char*>(bytes.Bytes().data()), bytes.Bytes().size());
  return py::make_tuple(data, imported.Value().Notes, imported.Value().Companion.Text());
}

}  // namespace

PYBIND11_MODULE(_dem, m) {
  m.doc() = "The DEM import of moravane.import_dem.";
  // The error types must be in place before an import can fail: RaiseMapError uses a pointer that
  // is null until then. Taking them from the main module lets one except clause catch errors from
  // both.
  ShareErrorTypes(py::module_::import("moravane._moravane"));
  m.def("import_dem", &ImportDemFile, py::arg("dem"), py::arg("output"), py::arg("max_size"), py::arg("z_unit"),
        py::arg("sea_level"), py::arg("terrain"), py::arg("terrain_table"), py::arg("overlay"));
}
