#include "animation/view_net_copy.h"

#include <algorithm>
#include <new>

namespace moravane {
namespace {

// All of the source but its points and cells.
void CopyAllButTheGrid(const TViewNet& source, TViewNet& copy) {
  // The map: overlay objects with their whole records, texts.
  copy.Header = source.Header;
  for (const auto& object : source.Overlays) {
    std::unique_ptr<TGraphObject> o = MakeGraphObject(object->Record);
    o->Points = object->Points;
    copy.Overlays.push_back(std::move(o));
  }
  for (const auto& text : source.Texts) copy.Texts.push_back(std::make_unique<TEnhString>(*text));
  copy.Source = source.Source;
  copy.MaxGridPoints = source.MaxGridPoints;
  copy.Threads = source.Threads;

  // What a render reads besides the map.
  copy.SkySeed = source.SkySeed;
  copy.ProjectionThreads = source.ProjectionThreads;
  copy.MapDirectory = source.MapDirectory;
  copy.ControlSize = source.ControlSize;
  copy.Labels = source.Labels;
  copy.OverlayImage = source.OverlayImage;
  copy.ReloadOverlay = source.ReloadOverlay;
  copy.SetRelief(source.Relief(), source.ReliefRamp());
  copy.Canvas.Restore(source.Canvas.Save());
  copy.SetPictureSize(source.Picture.Width(), source.Picture.Height());
}

}  // namespace

std::unique_ptr<TViewNet> CopyViewNet(const TViewNet& source) { return CopyViewNet(source, source.Display); }

std::unique_ptr<TViewNet> CopyViewNet(const TViewNet& source, const TDisplay& display,
                                      const std::function<bool()>& keepGoing) {
  auto copy = std::make_unique<TViewNet>(display);
  // Points and cells in their order.
  if (!copy->CopyGrid(source, keepGoing)) {
    if (keepGoing && !keepGoing()) return nullptr;  // stopped, not short of memory
    throw std::bad_alloc();
  }
  CopyAllButTheGrid(source, *copy);
  copy->AdoptReliefLayers(source.ReliefLayers());
  return copy;
}

std::unique_ptr<TViewNet> ShareViewNet(const TViewNet& source, const TDisplay& display) {
  auto copy = std::make_unique<TViewNet>(display);
  copy->ShareGrid(source);
  CopyAllButTheGrid(source, *copy);
  copy->AdoptReliefLayers(source.ReliefLayers());
  return copy;
}

}  // namespace moravane
