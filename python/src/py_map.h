#pragma once
// moravane.Map: one landscape map as Python holds it, the view net that draws it, and what a
// render of it gives back.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "render/view_net.h"

namespace moravane::python {

// The map's own net draws true-colour pictures; a copy of it for a 256-colour display is made
// when a picture of that display is first asked for. A render releases the GIL and holds the
// map's lock, so that another Python thread changing the map waits until it is done.
class TPyMap {
 public:
  explicit TPyMap(std::unique_ptr<TViewNet> net, std::vector<std::string> notes = {});

  TViewNet& Net() { return *Net_; }
  const TViewNet& Net() const { return *Net_; }
  // Taken, with the GIL released, by whatever reads or changes the nets.
  std::mutex& Lock() { return Lock_; }
  // The net that draws for the display: the map's own, or the 256-colour copy brought up to date
  // with the map's view settings and terrain codes. Under the lock.
  TViewNet& NetFor(bool indexed);
  // What making the map did that its user should know (resampling, points without a height).
  const std::vector<std::string>& Notes() const { return Notes_; }
  void SetNotes(std::vector<std::string> notes) { Notes_ = std::move(notes); }
  // The overlay bitmap is read again at the next render of either net. Under the lock.
  void ReloadOverlay();

 private:
  std::unique_ptr<TViewNet> Net_;
  std::unique_ptr<TViewNet> Indexed_;
  std::mutex Lock_;
  std::vector<std::string> Notes_;
};

struct TRenderOptions {
  int Width = 800, Height = 600;
  int Threads = 0;
  std::optional<std::uint32_t> Seed;
  bool Indexed = false;
};

// Checks the options as render() takes them: size (width, height), threads, display.
TRenderOptions RenderOptions(const pybind11::object& size, int threads, std::optional<std::uint32_t> seed,
                             const std::string& display);

// Draws the map as `moravane-cli render` draws it with the same settings, with the GIL released,
// then calls use with the net that drew it (its picture, its threads), still under the map's lock
// and without the GIL. Ctrl+C stops
// the drawing (KeyboardInterrupt); a view with nothing to draw raises MapError; what the render
// went without is issued as RenderWarning. The map's view settings are as they were afterwards.
void RenderMap(TPyMap& map, const TRenderOptions& options, const std::function<void(TViewNet&)>& use);

void BindMap(pybind11::module_& module);

}  // namespace moravane::python
