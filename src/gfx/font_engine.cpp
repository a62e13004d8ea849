#include "gfx/font_engine.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

#include "gfx/code_page.h"
#include "gfx/font_library.h"

#include FT_TRUETYPE_TABLES_H

namespace moravane {
namespace {

// Fontconfig does not survive running out of memory: it reads on with half its configuration and
// crashes in a later call. It is started, and asked for a face, only while this much address space
// is free (ulimit -v and the data limit count it), a hundred times what it takes.
constexpr std::size_t kFontHeadroom = std::size_t{32} << 20;
const char* const kNoMemory = "not enough memory to start the font library";

bool HasFontHeadroom() {
  void* block = ::mmap(nullptr, kFontHeadroom, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return false;
  ::munmap(block, kFontHeadroom);
  return true;
}

constexpr int kDefaultCellHeight = 16;
constexpr std::size_t kMaxCachedFonts = 256;
constexpr double kPi = 3.14159265358979323846;

// Whether fontconfig bound family strongly to the pattern: the family asked for itself, or an
// alias that stands in for it (the metric-compatible faces), as opposed to the weak defaults it
// falls back on for any name.
bool StronglyBound(const FcPattern* pattern, const FcChar8* family) {
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (binding == FcValueBindingWeak) continue;
    if (value.type == FcTypeString && FcStrCmpIgnoreCase(value.u.s, family) == 0) return true;
  }
  return false;
}

// The face fontconfig picks for a family, weight (100..900) and slant; false when none.
bool MatchFace(FcConfig* config, const std::string& family, int weight, bool italic, TFaceMatch& out) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match == nullptr) {
    FcPatternDestroy(pattern);
    return false;
  }
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (ok) {
    out.File = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out.Index) != FcResultMatch) out.Index = 0;
    out.AsAsked = false;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
      out.Family = reinterpret_cast<const char*>(name);
      out.AsAsked = StronglyBound(pattern, name);
    }
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &out.Weight) != FcResultMatch) out.Weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &out.Slant) != FcResultMatch) out.Slant = FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return ok;
}

// MatchFace once for each family, weight and slant: a font of another size, or the same font made
// again after the cache was emptied, asks fontconfig nothing (nor does a later frame of a film,
// whose jobs may be short of memory, once the first picture's fonts are made).
bool CachedMatch(TFontEngine::TShared& shared, const std::string& family, int weight, bool italic, TFaceMatch& out) {
  const std::string key = family + '\0' + std::to_string(weight) + (italic ? "i" : "");
  auto it = shared.Matches.find(key);
  if (it == shared.Matches.end()) {
    TFaceMatch match;
    const bool found = MatchFace(shared.Config, family, weight, italic, match);
    it = shared.Matches.emplace(key, found ? std::optional<TFaceMatch>(match) : std::nullopt).first;
  }
  if (it->second) out = *it->second;
  return it->second.has_value();
}

FT_Fixed Fixed(double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); }

}  // namespace

TFontEngine::TFontEngine() : Shared_(std::make_shared<TShared>()) {}

TFontEngine::~TFontEngine() {
  // The cached fonts point back at the shared state; dropping them here breaks that cycle, and
  // fonts still held elsewhere keep the libraries alive until they go.
  std::lock_guard<std::recursive_mutex> lock(Shared_->Mutex);
  Shared_->Fonts.clear();
}

void TFontEngine::StartLocked() const {
  if (Shared_->Initialised) return;
  if (!HasFontHeadroom()) {
    Shared_->InitError = kNoMemory;  // tried again at the next font asked for
    return;
  }
  Shared_->Initialised = true;
  Shared_->InitError.clear();
  if (FT_Init_FreeType(&Shared_->Library) != 0) {
    Shared_->Library = nullptr;
    Shared_->InitError = "FreeType could not be started";
  } else if ((Shared_->Config = FcInitLoadConfigAndFonts()) == nullptr) {
    Shared_->InitError = "fontconfig could not load its configuration";
  }
}

void TFontEngine::Start() const {
  std::lock_guard<std::recursive_mutex> lock(Shared_->Mutex);
  StartLocked();
}

bool TFontEngine::Started() const {
  std::lock_guard<std::recursive_mutex> lock(Shared_->Mutex);
  return Shared_->Initialised;
}

bool TFontEngine::MayWorkBesideOthers() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return false;
  }
  return true;
}

TResult<std::shared_ptr<const TFont>> TFontEngine::Create(const TLogFont& logFont) const {
  using TFontResult = TResult<std::shared_ptr<const TFont>>;
  std::unique_lock<std::recursive_mutex> lock(Shared_->Mutex);
  StartLocked();
  if (!Shared_->InitError.empty()) return TFontResult::Fail(Shared_->InitError);

  const std::string key(reinterpret_cast<const char*>(&logFont), sizeof logFont);
  if (auto it = Shared_->Fonts.find(key); it != Shared_->Fonts.end()) return it->second;
  if (!HasFontHeadroom()) return TFontResult::Fail("not enough memory to make the font");

  const int height = logFont.Height == 0 ? kDefaultCellHeight : logFont.Height;
  if (std::abs(height) > kMaxPixelHeight || std::abs(int{logFont.Width}) > 4 * kMaxPixelHeight) {
    return TFontResult::Fail("font size " + std::to_string(logFont.Height) + " x " + std::to_string(logFont.Width) +
                             " is beyond " + std::to_string(kMaxPixelHeight) + " pixels");
  }
  const int weight = logFont.Weight <= 0 ? 400 : (logFont.Weight > 1000 ? 1000 : logFont.Weight);
  const bool italic = logFont.Italic != 0;

  // The asked face, then the common sans faces; the first that FreeType can open and scale wins.
  std::vector<std::string> families;
  std::string asked = Cp1252ToUtf8(logFont.Face());
  families.push_back(asked.empty() ? std::string("sans-serif") : asked);
  families.emplace_back("DejaVu Sans");
  families.emplace_back("Liberation Sans");
  TFaceMatch match;
  FT_Face face = nullptr;
  bool asAsked = false;
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (!CachedMatch(*Shared_, families[i], weight, italic, match)) continue;
    if (FT_New_Face(Shared_->Library, match.File.c_str(), match.Index, &face) != 0) {
      face = nullptr;
      continue;
    }
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
      asAsked = i == 0 && (asked.empty() || match.AsAsked);
      break;
    }
    FT_Done_Face(face);
    face = nullptr;
  }
  if (face == nullptr) return TFontResult::Fail("no scalable face found for \"" + asked + "\"");

  // The font owns the face from here on, and frees it when it goes.
  std::shared_ptr<TFont> font(new TFont());
  TFont::TImpl& impl = *font->Impl_;
  impl.Shared = Shared_;
  impl.Face = face;

  // Scale from the Windows metrics, which bound every glyph of the face.
  const double upem = face->units_per_EM;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double winAscent = face->ascender, winDescent = -face->descender;
  if (os2 != nullptr && os2->version != 0xFFFFu && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  if (winAscent + winDescent <= 0) {
    winAscent = upem * 0.9;
    winDescent = upem * 0.2;
  }
  double em;
  if (height > 0) {
    em = height * upem / (winAscent + winDescent);
    font->Ascent_ = static_cast<int>(std::lround(winAscent * height / (winAscent + winDescent)));
    font->Descent_ = height - font->Ascent_;
  } else {
    em = -height;
    font->Ascent_ = static_cast<int>(std::lround(winAscent * em / upem));
    font->Descent_ = static_cast<int>(std::lround(winDescent * em / upem));
  }
  double xEm = em;
  if (logFont.Width != 0) {
    double average = os2 != nullptr && os2->version != 0xFFFFu && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    xEm = std::abs(int{logFont.Width}) * upem / average;
  }
  if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(xEm * 64)), static_cast<FT_F26Dot6>(std::lround(em * 64)), 72,
                       72) != 0) {
    return TFontResult::Fail("the face \"" + match.Family + "\" cannot be scaled to " + std::to_string(height) + " pixels");
  }

  const double scale = em / upem;
  const double thickness = face->underline_thickness > 0 ? face->underline_thickness * scale : em / 14;
  font->BarThickness_ = std::max(1, static_cast<int>(std::lround(thickness)));
  double underline = face->underline_position != 0 ? -face->underline_position * scale : em / 10;
  font->UnderlineOffset_ = static_cast<int>(std::lround(underline - font->BarThickness_ / 2.0));
  double strike = os2 != nullptr && os2->version != 0xFFFFu && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition * scale
                                                                                           : em * 0.3;
  font->StrikeOutOffset_ = -static_cast<int>(std::lround(strike));

  impl.Embolden = weight >= 600 && match.Weight < FC_WEIGHT_DEMIBOLD;
  impl.Slant = italic && match.Slant == FC_SLANT_ROMAN;
  font->Escapement_ = logFont.Escapement / 10.0 * kPi / 180.0;
  if (impl.Slant || logFont.Escapement % 3600 != 0) {
    // Glyph space has y up: the slant shears x by 0.2 y, the rotation turns counter-clockwise.
    const double c = std::cos(font->Escapement_), s = std::sin(font->Escapement_), k = impl.Slant ? 0.2 : 0.0;
    impl.Transform.xx = Fixed(c);
    impl.Transform.xy = Fixed(c * k - s);
    impl.Transform.yx = Fixed(s);
    impl.Transform.yy = Fixed(s * k + c);
    impl.Transformed = true;
  }
  if (logFont.Escapement % 3600 == 0) font->Escapement_ = 0;

  font->LogFont_ = logFont;
  font->Family_ = match.Family;
  font->File_ = match.File;
  if (!asAsked) font->Fallback_ = "the font \"" + asked + "\" is not installed: its texts are drawn in \"" + match.Family + "\"";

  if (Shared_->Fonts.size() >= kMaxCachedFonts) Shared_->Fonts.clear();
  std::shared_ptr<const TFont> made = std::move(font);
  Shared_->Fonts.emplace(key, made);
  return made;
}

}  // namespace moravane
