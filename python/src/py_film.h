#pragma once
// moravane.make_path and moravane.film: flight paths over a map, and the pictures of a flight,
// yielded as arrays or written into a folder as moravane-cli run-script writes them.

#include <pybind11/pybind11.h>

namespace moravane::python {

void BindFilm(pybind11::module_& module);

}  // namespace moravane::python
