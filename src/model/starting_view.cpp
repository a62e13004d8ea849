/*
 * Fills a map header's view fields from the maker's choices and fixed values; SetImportView calls
 * it before it fits the camera, since that reads the scale and perspective set here.
 */
#include "model/starting_view.h"

namespace moravane {

void SetStartingView(TMapHeader& h, const TStartingView& view) {
  for (int k = 0; k < kTerrainCount; ++k) {
    h.TerrainColours[k] = view.TerrainColours[k];
    h.TerrainNames[k].Set(TerrainName(k));
  }
  // From throws std::overflow_error for too large a scale, with the terrain colours and names
  // already replaced.
  h.VerticalScale = Real48::From(view.VerticalScale);
  h.ColourScheme = view.ColourScheme;
  h.LightAltitude = 45;
  h.LightAzimuth = view.LightAzimuth;
  h.Magnification = 50;
  h.Perspective = Real48::From(1.0L);
  h.GridColour = kGridNone;
  h.Background = view.Background;
  h.DrawOverlays = view.DrawOverlays;
  h.SnowCover = 0;
  h.OverlaySampleStep = 3;
  h.PanX = Real48{};
  h.PanY = Real48{};
  h.CloudDensity = view.CloudDensity;
  h.AreaSampling = view.AreaSampling;
  h.DrawMapText = 1;
}

}  // namespace moravane
