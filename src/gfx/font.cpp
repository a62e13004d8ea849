/*
 * Measures and renders single characters through FreeType and keeps the results in the font's
 * TImpl. Both public methods hold the shared mutex while they use the face, because every load
 * overwrites its one glyph slot. Extents and glyph images read the same advance cache.
 */
#include "gfx/font.h"

#include <cstring>

#include <freetype/ftsynth.h>

#include "gfx/code_page.h"
#include "gfx/font_library.h"

namespace moravane {
namespace {

// Loads the character's glyph into the face's slot; false when FreeType refuses.
bool LoadGlyph(TFont::TImpl& impl, std::uint8_t ch, FT_Int32 flags) {
  // A character the face lacks gets index 0, which loads the face's missing-glyph shape.
  FT_UInt index = FT_Get_Char_Index(impl.Face, UnicodeOfCp1252(ch));
  if (FT_Load_Glyph(impl.Face, index, flags | FT_LOAD_NO_BITMAP) != 0) return false;
  if (impl.Embolden) FT_GlyphSlot_Embolden(impl.Face->glyph);
  return true;
}

// The whole-pixel advance of a character, unrotated; the caller holds the mutex.
int AdvanceLocked(TFont::TImpl& impl, std::uint8_t ch) {
  int& a = impl.Advances[ch];
  if (a >= 0) return a;
  // A transform would rotate the advance as well, so it is cleared before measuring.
  FT_Set_Transform(impl.Face, nullptr, nullptr);
  // Advances are in 1/64 pixel and adding 32 rounds them: 480 (7.5 pixels) gives 8, 479 gives 7. A
  // failed load is stored as 0 and not tried again.
  a = LoadGlyph(impl, ch, FT_LOAD_TARGET_NORMAL) ? static_cast<int>((impl.Face->glyph->advance.x + 32) >> 6) : 0;
  if (a < 0) a = 0;
  return a;
}

}  // namespace

TFont::TFont() : Impl_(std::make_unique<TImpl>()) { Impl_->Advances.fill(-1); }

TFont::~TFont() = default;

TSize TFont::TextExtent(std::string_view text) const {
  std::lock_guard<std::recursive_mutex> lock(Impl_->Shared->Mutex);
  long long width = 0;
  for (char ch : text) width += AdvanceLocked(*Impl_, static_cast<std::uint8_t>(ch));
  return {static_cast<int>(width > 1 << 30 ? 1 << 30 : width), Height()};
}

const TGlyphImage& TFont::Glyph(std::uint8_t ch, bool monochrome) const {
  TImpl& impl = *Impl_;
  std::lock_guard<std::recursive_mutex> lock(impl.Shared->Mutex);
  // 'A' (65) uses entry 65 anti-aliased and 321 monochrome.
  std::unique_ptr<TGlyphImage>& slot = impl.Glyphs[ch + (monochrome ? 256 : 0)];
  if (slot) return *slot;
  slot = std::make_unique<TGlyphImage>();
  TGlyphImage& g = *slot;
  // Measured first, since measuring clears the transform and replaces the loaded glyph.
  g.Advance = AdvanceLocked(impl, ch);

  FT_Set_Transform(impl.Face, impl.Transformed ? &impl.Transform : nullptr, nullptr);
  FT_Int32 flags = monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
  if (impl.Transformed) flags |= FT_LOAD_NO_HINTING;  // hints are for upright glyphs
  bool ok = LoadGlyph(impl, ch, flags) &&
            FT_Render_Glyph(impl.Face->glyph, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
  FT_Set_Transform(impl.Face, nullptr, nullptr);
  // The entry is already stored, so a character that fails stays an empty image with just its
  // advance.
  if (!ok) return g;

  const FT_GlyphSlot glyph = impl.Face->glyph;
  const FT_Bitmap& bm = glyph->bitmap;
  g.Left = glyph->bitmap_left;
  g.Top = glyph->bitmap_top;
  g.Width = static_cast<int>(bm.width);
  g.Height = static_cast<int>(bm.rows);
  g.Coverage.assign(static_cast<std::size_t>(g.Width) * g.Height, 0);
  for (int y = 0; y < g.Height; ++y) {
    // A negative pitch means the rows are stored bottom-up.
    const unsigned char* row = bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch
                                             : bm.buffer + static_cast<std::ptrdiff_t>(g.Height - 1 - y) * -bm.pitch;
    std::uint8_t* out = g.Coverage.data() + static_cast<std::size_t>(y) * g.Width;
    for (int x = 0; x < g.Width; ++x) {
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels to a byte, leftmost in the high bit: x = 10 tests 0x20 of byte 1.
        out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Fewer grey levels are stretched to 0..255: with 17 levels, 8 becomes 127.
        out[x] = bm.num_grays == 256 || bm.num_grays < 2 ? row[x] : static_cast<std::uint8_t>(row[x] * 255 / (bm.num_grays - 1));
      }
    }
  }
  return g;
}

}  // namespace moravane
