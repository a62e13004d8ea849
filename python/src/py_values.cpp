/*
 * Checks the kind of a Python value before converting it, so that a refusal can name the argument
 * and show the value. Single numbers go through Number or WholeNumber, and the sequence, switch
 * and sea-level conversions build on these two. Functions that take a handle call into Python, so
 * their caller must hold the interpreter lock.
 */
#include "py_values.h"

#include "params/view_settings.h"
#include "py_errors.h"

namespace moravane::python {
namespace py = pybind11;
namespace {

// Python's bool is a subclass of int and has __index__, so it is ruled out first; a float has no
// __index__ and fails the second test.
bool IsInteger(const py::handle& value) {
  return !py::isinstance<py::bool_>(value) && py::hasattr(value, "__index__") &&
         !py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

}  // namespace

std::string Repr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

// A string has no __float__, so "3" is refused, not parsed; NaN and infinity pass, and ranges are
// left to the caller.
double Number(const py::handle& value, const std::string& name) {
  if (py::isinstance<py::bool_>(value) || !(py::isinstance<py::float_>(value) || py::hasattr(value, "__float__")))
    RaiseValueError(name + ": expected a number, got " + Repr(value));
  return py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
}

std::vector<double> Numbers(const py::handle& value, std::size_t count, const std::string& name) {
  // A str is a sequence too: without its own test "12" would pass as two items.
  if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) || py::len(value) != count)
    RaiseValueError(name + ": expected " + std::to_string(count) + " numbers, got " + Repr(value));
  std::vector<double> numbers;
  for (const py::object item : py::reinterpret_borrow<py::sequence>(value)) numbers.push_back(Number(item, name));
  return numbers;
}

long long WholeNumber(const py::handle& value, const std::string& name) {
  if (!IsInteger(value)) RaiseValueError(name + ": expected a whole number, got " + Repr(value));
  try {
    // An integer too big for long long, such as 2**70, passes the kind test and fails in this
    // cast.
    return py::reinterpret_borrow<py::object>(value).attr("__index__")().cast<long long>();
  } catch (const py::cast_error&) {
    RaiseValueError(name + ": " + Repr(value) + " is out of range");
  }
}

bool Switch(const py::handle& value, const std::string& name) {
  if (py::isinstance<py::bool_>(value) || py::isinstance(value, py::module_::import("numpy").attr("bool_")))
    return py::reinterpret_borrow<py::object>(value).cast<bool>();
  // 1 and 0 return here; 2 falls through to the refusal below.
  if (IsInteger(value))
    if (const long long n = WholeNumber(value, name); n == 0 || n == 1) return n == 1;
  RaiseValueError(name + ": expected True or False, got " + Repr(value));
}

TVerticalUnit VerticalUnit(const std::string& zUnit) {
  if (zUnit == "m") return TVerticalUnit::Metre;
  if (zUnit == "ft") return TVerticalUnit::Foot;
  RaiseValueError("z_unit: unknown value \"" + zUnit + "\"; use one of \"m\", \"ft\"");
}

TSeaLevel SeaLevelOption(const py::handle& value) {
  if (value.is_none()) return {TSeaLevel::TKind::Off, 0};
  if (py::isinstance<py::str>(value)) {
    if (value.cast<std::string>() == "auto") return {};
    RaiseValueError("sea_level: expected a height, None or \"auto\", got " + Repr(value));
  }
  const double height = Number(value, "sea_level");
  CheckSetting(CheckRange("sea_level", height, -32767, 32767));
  return {TSeaLevel::TKind::At, height};
}

}  // namespace moravane::python
