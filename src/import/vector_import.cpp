/*
 * Runs every vector source of an import through a single placement and returns the overlays,
 * terrains and labels it holds. The style comes first because the placement is set up with it;
 * then each source is opened, its layers are read with ReadLayer, and the features go to
 * placement.Add. The results are taken after the last file, so they cover all sources, and an
 * error on the way returns no result.
 */
#include "import/vector_import.h"

#include "import/gdal_vectors.h"
#include "import/vector_style.h"
#include "util/text.h"

namespace moravane {

TResult<TVectorImport> ImportVectors(const TVectorImportOptions& options, const TGeoreference& georeference,
                                     std::int32_t cols, std::int32_t rows, std::int32_t overlaysBefore,
                                     TReadProgress& progress, std::vector<TFileIdentity>& inputs,
                                     std::vector<std::string>& notes) {
  std::optional<TVectorStyle> style;
  if (!options.Style.empty()) {
    auto loaded = LoadVectorStyle(options.Style);
    if (!loaded) {
      TError e = loaded.TakeError();
      // Without a file name the message would not show which input it is about.
      if (e.File.empty()) e.Reason = "the vector style table: " + e.Reason;
      return e;
    }
    style = std::move(loaded.Value());
    // The style may be a table given in place of a file, which has no identity to record. A file
    // that cannot be identified is left out without an error.
    if (IsReadableFile(options.Style))
      if (auto id = IdentifyFile(options.Style)) inputs.push_back(id.Value());
  }
  TVectorOptions placing;
  // Points into the local style, which must stay unchanged while the placement uses it.
  placing.Style = style ? &*style : nullptr;
  placing.LabelField = LowerCase(options.LabelField);
  placing.Outlines = options.Outlines;
  placing.OverlaysBefore = overlaysBefore;
  TVectorPlacement placement(cols, rows, placing);
  const TToGrid toGrid = [&](double x, double y) { return GridOfPoint(georeference, x, y); };

  const int files = static_cast<int>(options.Sources.size());
  for (int i = 0; i < files; ++i) {
    const TVectorSource source = ParseVectorSource(options.Sources[static_cast<std::size_t>(i)]);
    auto opened = TGdalVectors::Open(source.File);
    if (!opened) return opened.TakeError();
    const TGdalVectors& file = opened.Value();
    const std::vector<TFileIdentity> ids = file.FileIdentities();
    // Recorded before the layers are read, so the caller has this file in inputs even if a layer
    // then fails.
    inputs.insert(inputs.end(), ids.begin(), ids.end());
    const std::vector<std::string> layers = source.Layer.empty() ? file.DefaultLayers() : std::vector{source.Layer};
    TReadProgress share = progress.Share(i, files);
    for (std::size_t k = 0; k < layers.size(); ++k) {
      TReadProgress part = share.Share(static_cast<int>(k), static_cast<int>(layers.size()));
      TResult<void> read = file.ReadLayer(
          layers[k], georeference.Wkt, toGrid,
          [&](TVectorFeature feature) { placement.Add(layers[k], std::move(feature)); }, part, notes);
      if (!read) return read.TakeError();
    }
  }
  TVectorImport result;
  result.Overlays = placement.Overlays();
  result.Terrains = placement.Terrains();
  result.Labels = placement.Labels();
  const std::vector<std::string> said = placement.Notes();
  notes.insert(notes.end(), said.begin(), said.end());
  return result;
}

}  // namespace moravane
