#pragma once
// TFontEngine: makes fonts from logical font records. The face name is matched by fontconfig
// (which maps "Arial" to a metric-compatible face such as Liberation Sans and an unknown name to
// its default sans face); when that fails, DejaVu Sans and then Liberation Sans are tried. Glyphs
// are drawn with FreeType.
//
// Sizes: Height > 0 asks for that cell height (ascent + descent, from the face's Windows metrics),
// Height < 0 for that em height, 0 for a 16-pixel cell. Width 0 keeps the face's proportions,
// otherwise the glyphs are scaled so that the average character width is |Width|. Weight 600 and
// more asks for a bold face, Italic for an italic one; a face that has no such style is
// emboldened or slanted. Escapement turns the baseline counter-clockwise in tenths of a degree.
//
// The engine works without a display. Fontconfig is loaded at the first Create. When memory is
// short (under `ulimit -v`) the libraries are not used at all: Create fails with "not enough
// memory ..." and the caller draws without the font. Made fonts are
// cached by their whole record, so asking again for the same font costs a lookup. Safe to use
// from several threads; fonts made by an engine stay usable after it is gone.

#include <memory>

#include "gfx/font.h"
#include "gfx/log_font.h"
#include "util/result.h"

namespace moravane {

class TFontEngine {
 public:
  // Cell heights (or em heights) above this many pixels are refused.
  static constexpr int kMaxPixelHeight = 1024;

  TFontEngine();
  ~TFontEngine();
  TFontEngine(const TFontEngine&) = delete;
  TFontEngine& operator=(const TFontEngine&) = delete;

  // The font for the record, or why none could be made (no usable face, a size out of range).
  // Const: the engine only fills its guarded cache.
  TResult<std::shared_ptr<const TFont>> Create(const TLogFont& logFont) const;
  // Starts FreeType and fontconfig (which reads its configuration and its cache of faces) ahead
  // of the first Create, which would otherwise do it.
  void Start() const;
  // Whether the libraries have been started (by Start or a Create), well or not.
  bool Started() const;

  // Whether fonts may be made (and the libraries started) while other threads take memory: not
  // under a limit on address space or data (ulimit -v, ulimit -d). There the headroom looked at
  // before fontconfig is called can be taken by the others meanwhile, and fontconfig does not
  // survive an allocation that fails; fonts are then made while nothing else runs.
  static bool MayWorkBesideOthers();

  struct TShared;

 private:
  // Starts the libraries once; the caller holds the mutex.
  void StartLocked() const;

  std::shared_ptr<TShared> Shared_;
};

}  // namespace moravane
