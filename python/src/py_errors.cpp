/*
 * Turns the core's error values into Python exceptions and warnings. One of the two set-up
 * functions must run before a map error or a render warning is raised, as both use exception types
 * kept here for the whole module. The raising functions need the GIL, and callers therefore carry
 * results out of their unlocked blocks first.
 */
#include "py_errors.h"

namespace moravane::python {
namespace py = pybind11;
namespace {

// Null until set up. Each then holds a reference that is not given back, so the types outlive the
// calls that use them.
PyObject* gMapError = nullptr;
PyObject* gRenderWarning = nullptr;

[[noreturn]] void RaiseInterrupt() {
  PyErr_SetNone(PyExc_KeyboardInterrupt);
  throw py::error_already_set();
}

}  // namespace

void AddErrorTypes(py::module_& module) {
  gMapError = PyErr_NewExceptionWithDoc(
      "moravane.MapError",
      "A map could not be read, written, imported or drawn. reason says why, path names the file (None when\n"
      "there is none) and offset the byte of it where the problem lies (None when it is not about a byte).",
      PyExc_Exception, nullptr);
  gRenderWarning = PyErr_NewExceptionWithDoc(
      "moravane.RenderWarning",
      "Something a render could not do as asked and went on without: an overlay bitmap that could not be\n"
      "read, a font drawn in another face.",
      PyExc_UserWarning, nullptr);
  if (gMapError == nullptr || gRenderWarning == nullptr) throw py::error_already_set();
  module.add_object("MapError", py::handle(gMapError));
  module.add_object("RenderWarning", py::handle(gRenderWarning));
}

void ShareErrorTypes(const py::module_& maker) {
  // release() hands over the reference without dropping it, so the pointer stays valid after the
  // temporary object is gone.
  gMapError = py::object(maker.attr("MapError")).release().ptr();
  gRenderWarning = py::object(maker.attr("RenderWarning")).release().ptr();
}

void RaiseMapError(const TError& error) {
  // A cancel is tested first, so that Ctrl+C does not surface as a map error.
  if (error.IsCancelled()) RaiseInterrupt();
  py::object e = py::reinterpret_steal<py::object>(PyObject_CallFunction(gMapError, "s", error.Message().c_str()));
  if (!e) throw py::error_already_set();
  e.attr("reason") = error.Reason;
  e.attr("path") = error.File.empty() ? py::none() : py::object(py::str(error.File));
  // Offset 0 is a real position, the first byte; a negative one means none.
  e.attr("offset") = error.Offset < 0 ? py::none() : py::object(py::int_(error.Offset));
  PyErr_SetObject(gMapError, e.ptr());
  throw py::error_already_set();
}

void RaiseFileError(const TError& error) {
  if (error.IsCancelled()) RaiseInterrupt();
  PyErr_SetString(PyExc_OSError, error.Message().c_str());
  throw py::error_already_set();
}

void RaiseValueError(const std::string& message) { throw py::value_error(message); }

void CheckSetting(const TResult<void>& stored) {
  if (!stored) RaiseValueError(stored.Error().Reason);
}

void Warn(const std::string& message) {
  // A negative result means the user's warning filter turned the warning into an exception, which
  // is then already set and has to be passed on.
  if (PyErr_WarnEx(gRenderWarning, message.c_str(), 1) < 0) throw py::error_already_set();
}

}  // namespace moravane::python
