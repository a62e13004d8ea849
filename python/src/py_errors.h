#pragma once
// How the module's failures reach Python: an outside-world failure of a map (a missing or damaged
// file, a view with nothing to see) as moravane.MapError with its reason, file and byte offset; a
// failure of a picture or script file as OSError; a Ctrl+C as KeyboardInterrupt; a refused setting
// as ValueError with the message the command line gives.

#include <pybind11/pybind11.h>

#include <string>

#include "util/result.h"

namespace moravane::python {

// Makes moravane.MapError and moravane.RenderWarning in the module.
void AddErrorTypes(pybind11::module_& module);
// Raises those of the module that made them (another native module of the package).
void ShareErrorTypes(const pybind11::module_& maker);

// Raises the error as MapError (KeyboardInterrupt when it is a cancel).
[[noreturn]] void RaiseMapError(const TError& error);
// Raises the error as OSError (KeyboardInterrupt when it is a cancel).
[[noreturn]] void RaiseFileError(const TError& error);
// Raises ValueError with the message.
[[noreturn]] void RaiseValueError(const std::string& message);
// Raises ValueError with a setter's reason when it refused the value.
void CheckSetting(const TResult<void>& stored);

// Issues a RenderWarning.
void Warn(const std::string& message);

}  // namespace moravane::python
