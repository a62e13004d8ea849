// moravane._moravane: the native part of the moravane package (the package's __init__ re-exports
// it). Maps from files and arrays, their view settings, pictures as numpy arrays, flight paths and
// films, on the same core and by the same calls as moravane-cli.

#include <pybind11/pybind11.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

#include "model/grid_records.h"
#include "platform/picture_file.h"
#include "py_arrays.h"
#include "py_errors.h"
#include "py_film.h"
#include "py_interrupt.h"
#include "py_map.h"
#include "py_view.h"

namespace py = pybind11;
using namespace moravane;
using namespace moravane::python;

namespace {

void SavePicture(py::object picture, const std::filesystem::path& path, py::object palette) {
  if (py::isinstance<py::tuple>(picture) && py::len(picture) == 2 && palette.is_none()) {
    palette = picture[py::int_(1)];
    picture = picture[py::int_(0)];
  }
  const TBitmap bitmap = PictureOf(picture, palette);
  TInterruptGuard interrupt;
  TResult<void> saved;
  {
    py::gil_scoped_release release;
    const TStatusFactory statuses = interrupt.Statuses();
    std::unique_ptr<TStatus> status = MakeStatus(statuses);
    saved = WritePictureFile(bitmap, path.string(), {}, [&status](int, int) {
      status->ProcessMessages();
      return status->Continue();
    });
  }
  interrupt.Close();
  if (!saved) RaiseFileError(saved.Error());
}

}  // namespace

PYBIND11_MODULE(_moravane, m) {
  m.doc() = "Shaded perspective pictures and fly-through films of landscape maps.";
  m.attr("__version__") = MORAVANE_VERSION;
  m.attr("NO_HEIGHT") = kNoHeight;
  AddErrorTypes(m);
  BindView(m);
  BindMap(m);
  BindFilm(m);
  m.def("save_picture", &SavePicture, py::arg("picture"), py::arg("path"), py::kw_only(),
        py::arg("palette") = py::none(),
        R"(Writes a picture: PNG when the name ends in .png, a Windows bitmap otherwise.

picture: a height x width x 3 uint8 array of red, green and blue, or a height x width
    uint8 array of colour indexes with its palette (n x 3 uint8, n <= 256), or the
    (indexes, palette) pair that render(display="8bit") gives.
The file is written beside its target under a fresh name and put in place once
complete; a failure (OSError) or Ctrl+C leaves an existing file as it was.)");
}
