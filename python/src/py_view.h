#pragma once
// moravane.View: a map's view settings as attributes named as the command line's options
// (scheme, background, grid, camera, target, light, scale, perspective, magnification, pan,
// clouds, snow, overlay_bitmap, overlays, text, area_sampling), checked on assignment with the
// command line's messages (ValueError).

#include <pybind11/pybind11.h>

#include <memory>

namespace moravane::python {

class TPyMap;

struct TPyView {
  explicit TPyView(std::shared_ptr<TPyMap> map) : Map(std::move(map)) {}
  std::shared_ptr<TPyMap> Map;
};

void BindView(pybind11::module_& module);

}  // namespace moravane::python
