#pragma once
// Arguments and settings as Python gives them, taken as the core takes them; a value of the wrong
// kind raises ValueError that names the argument ("light: expected 2 numbers, got (30,)").

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "model/height_grid.h"

namespace moravane::python {

std::string Repr(const pybind11::handle& value);
// A number (an int, a float, a numpy scalar; not a bool).
double Number(const pybind11::handle& value, const std::string& name);
// A sequence of exactly count numbers.
std::vector<double> Numbers(const pybind11::handle& value, std::size_t count, const std::string& name);
// An integer (an int, a numpy integer; not a bool).
long long WholeNumber(const pybind11::handle& value, const std::string& name);
// True or False (or 1 and 0).
bool Switch(const pybind11::handle& value, const std::string& name);
// "m" or "ft".
TVerticalUnit VerticalUnit(const std::string& zUnit);
// A sea level: a height, None for none, or "auto".
TSeaLevel SeaLevelOption(const pybind11::handle& value);

}  // namespace moravane::python
