#include "animation/view_net_copy.h"

namespace moravane {

std::unique_ptr<TViewNet> CopyViewNet(const TViewNet& source) {
  auto copy = std::make_unique<TViewNet>(source.Display);

  // The map: points and cells in their order (cells without screen polygons, which every render
  // makes anew), overlay objects with their whole records, texts.
  copy->Header = source.Header;
  copy->Points.SetLimit(source.Points.Count());
  copy->Cells.SetLimit(source.Cells.Count());
  for (std::int32_t i = 0; i < source.Points.Count(); ++i) {
    const TGridPoint& p = *source.Points.RecordAtUnchecked(i);
    copy->AddPoint(p.X, p.Y, p.Z);
  }
  for (std::int32_t i = 0; i < source.Cells.Count(); ++i) copy->AddCell(*source.Cells.RecordAtUnchecked(i));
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

  // What a render reads besides the map.
  copy->SkySeed = source.SkySeed;
  copy->ProjectionThreads = source.ProjectionThreads;
  copy->MapDirectory = source.MapDirectory;
  copy->ControlSize = source.ControlSize;
  copy->OverlayImage = source.OverlayImage;
  copy->ReloadOverlay = source.ReloadOverlay;
  copy->Canvas.Restore(source.Canvas.Save());
  copy->SetPictureSize(source.Picture.Width(), source.Picture.Height());
  return copy;
}

}  // namespace moravane
