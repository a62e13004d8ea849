#pragma once
// Internal to the font files: the FreeType and fontconfig state that an engine and all the fonts
// it made share. One mutex guards every FreeType and fontconfig call and the glyph caches, since
// neither library may be used by two threads at once. Not for use outside src/gfx.

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include "gfx/font.h"
#include "gfx/font_engine.h"

namespace moravane {

// The face fontconfig picked for a family, a weight and a slant.
struct TFaceMatch {
  std::string File;
  int Index = 0;
  std::string Family;
  int Weight = FC_WEIGHT_REGULAR;
  int Slant = FC_SLANT_ROMAN;
  // The face is the family asked for, or one that fontconfig holds to be metric-compatible with it
  // (Liberation Sans for Arial): texts keep the widths they were laid out with.
  bool AsAsked = false;
};

struct TFontEngine::TShared {
  TShared() = default;
  ~TShared() {
    if (Config != nullptr) FcConfigDestroy(Config);
    if (Library != nullptr) FT_Done_FreeType(Library);
  }
  TShared(const TShared&) = delete;
  TShared& operator=(const TShared&) = delete;

  std::recursive_mutex Mutex;  // recursive: a font freed under the lock (cache eviction) locks it again
  FT_Library Library = nullptr;
  FcConfig* Config = nullptr;
  bool Initialised = false;
  std::string InitError;
  std::map<std::string, std::shared_ptr<const TFont>> Fonts;  // by the 50 record bytes
  std::map<std::string, std::optional<TFaceMatch>> Matches;   // by family, weight and slant; none: no face
};

struct TFont::TImpl {
  ~TImpl() {
    if (Face != nullptr) {
      std::lock_guard<std::recursive_mutex> lock(Shared->Mutex);
      FT_Done_Face(Face);
    }
  }

  std::shared_ptr<TFontEngine::TShared> Shared;
  FT_Face Face = nullptr;
  bool Embolden = false;  // the face is lighter than asked for
  bool Slant = false;     // the face is upright but italic was asked for
  FT_Matrix Transform{};  // rotation by the escapement, after the slant
  bool Transformed = false;
  std::array<int, 256> Advances{};  // -1 until measured
  std::array<std::unique_ptr<TGlyphImage>, 512> Glyphs;  // anti-aliased 0..255, monochrome 256..511
};

}  // namespace moravane
