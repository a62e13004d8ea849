#include "animation/view_net_copy.h"

#include <algorithm>
#include <new>

namespace moravane {

std::unique_ptr<TViewNet> CopyViewNet(const TViewNet& source) { return CopyViewNet(source, source.Display); }

std::unique_ptr<TViewNet> CopyViewNet(const TViewNet& source, const TDisplay& display) {
  auto copy = std::make_unique<TViewNet>(display);

  // The map: points and cells in their order (cells without screen polygons, which every render
  // makes anew), overlay objects with their whole records, texts.
  copy->Header = source.Header;
  const std::int32_t points = source.Points.Count(), cells = source.Cells.Count();
  TGridPoint* p = copy->Points.Grow(points);
  TGridCell* c = copy->Cells.Grow(cells);
  if ((points > 0 && !p) || (cells > 0 && !c)) throw std::bad_alloc();
  std::copy_n(source.Points.Data(), points, p);
  std::copy_n(source.Cells.Data(), cells, c);
  for (std::int32_t i = 0; i < cells; ++i) c[i].VertexCount = 0, c[i].Vertices = nullptr;  // the source's polygons
  copy->PointCount = source.PointCount;
  copy->CellCount = source.CellCount;
  for (const auto& object : source.Overlays) {
    std::unique_ptr<TGraphObject> o = MakeGraphObject(object->Record);
    o->Points = object->Points;
    copy->Overlays.push_back(std::move(o));
  }
  for (const auto& text : source.Texts) copy->Texts.push_back(std::make_unique<TEnhString>(*text));
  copy->Source = source.Source;
  copy->MaxGridPoints = source.MaxGridPoints;
  copy->Threads = source.Threads;

  // What a render reads besides the map.
  copy->SkySeed = source.SkySeed;
  copy->ProjectionThreads = source.ProjectionThreads;
  copy->MapDirectory = source.MapDirectory;
  copy->ControlSize = source.ControlSize;
  copy->OverlayImage = source.OverlayImage;
  copy->ReloadOverlay = source.ReloadOverlay;
  copy->SetRelief(source.Relief(), source.ReliefRamp());
  copy->Canvas.Restore(source.Canvas.Save());
  copy->SetPictureSize(source.Picture.Width(), source.Picture.Height());
  return copy;
}

}  // namespace moravane
