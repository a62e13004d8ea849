/*
 * Collects the lines of a vector file into one track in grid coordinates. ReadTrack goes through
 * the layers in order with TGdalVectors::ReadLayer, whose callback appends the points of line
 * features to a single vector, and stops at the first layer that gives any.
 */
#include "import/track_import.h"

#include "import/gdal_vectors.h"

namespace moravane {

TResult<std::vector<TGridXY>> ReadTrack(const std::string& source, const TGeoreference& georeference,
                                        std::vector<std::string>& notes, TStatus& status) {
  const TVectorSource named = ParseVectorSource(source);
  auto opened = TGdalVectors::Open(named.File);
  if (!opened) return opened.TakeError();
  const TGdalVectors& file = opened.Value();
  const std::vector<std::string> layers = named.Layer.empty() ? file.DefaultLayers() : std::vector{named.Layer};
  TGaugeTracker gauge(status);
  std::vector<TGridXY> track;
  const TToGrid toGrid = [&](double x, double y) { return GridOfPoint(georeference, x, y); };
  for (std::size_t i = 0; i < layers.size() && track.empty(); ++i) {
    TReadProgress progress = TReadProgress(status, gauge, 0, 100).Share(static_cast<int>(i), static_cast<int>(layers.size()));
    // Notes wait here until the layer has given points, so a layer passed over leaves none with
    // the caller.
    std::vector<std::string> said;
    TResult<void> read = file.ReadLayer(
        layers[i], georeference.Wkt, toGrid,
        [&](TVectorFeature feature) {
          if (feature.Kind != TVectorFeature::TKind::Line) return;
          // Parts are joined with no mark between them: lines of 5 and 3 points make one track of
          // 8.
          for (const auto& line : feature.Parts) track.insert(track.end(), line.begin(), line.end());
        },
        progress, said);
    if (!read) return read.TakeError();
    if (!track.empty()) notes.insert(notes.end(), said.begin(), said.end());
  }
  if (track.empty())
    return TError::Failure(named.Layer.empty() ? "has no layer with lines to fly along"
                                               : "layer " + named.Layer + " has no lines to fly along",
                           named.File);
  return track;
}

}  // namespace moravane
