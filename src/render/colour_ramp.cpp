// Colour ramps: reading palette tables and colour-relief files, the bundled ramps, and stretching
// a ramp over a map's heights.
#include "render/colour_ramp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/file_input.h"
#include "render/colour_names.h"
#include "util/text.h"

namespace moravane {
namespace {

constexpr std::int64_t kMaxRampFileSize = 4 << 20;

// The fields of a line, split at any of the separators.
std::vector<std::string_view> Fields(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && separators.find(line[i]) != std::string_view::npos) ++i;
    const std::size_t start = i;
    while (i < line.size() && separators.find(line[i]) == std::string_view::npos) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A whole field as a finite number.
std::optional<double> Number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Red, green and blue in 0..255 from hue (degrees, any turn), saturation and value in 0..1.
void RgbFromHsv(const double hsv[3], double rgb[3]) {
  const double s = std::clamp(hsv[1], 0.0, 1.0), v = std::clamp(hsv[2], 0.0, 1.0) * 255.0;
  if (s == 0) {
    rgb[0] = rgb[1] = rgb[2] = v;
    return;
  }
  double h = std::fmod(hsv[0], 360.0);
  if (h < 0) h += 360.0;
  h /= 60.0;
  const int sector = std::min(static_cast<int>(h), 5);
  const double f = h - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int k = 0; k < 3; ++k) rgb[k] = table[sector][k];
}

void HsvFromRgb(const double rgb[3], double hsv[3]) {
  const double mx = std::max({rgb[0], rgb[1], rgb[2]}), mn = std::min({rgb[0], rgb[1], rgb[2]});
  const double d = mx - mn;
  hsv[2] = mx / 255.0;
  hsv[1] = mx > 0 ? d / mx : 0.0;
  hsv[0] = 0;
  if (d == 0) return;
  double h = mx == rgb[0] ? (rgb[1] - rgb[2]) / d : mx == rgb[1] ? 2 + (rgb[2] - rgb[0]) / d : 4 + (rgb[0] - rgb[1]) / d;
  h *= 60.0;
  if (h < 0) h += 360.0;
  hsv[0] = h;
}

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

TRgb RgbOf(const double rgb[3]) { return {Byte(rgb[0]), Byte(rgb[1]), Byte(rgb[2])}; }

}  // namespace

// Reads the lines of one file into a ramp; the first fault ends the reading with its line.
class TRampReader {
 public:
  TRampReader(TColourRamp& ramp, const std::string& file) : Ramp_(ramp), File_(file) {}

  TResult<void> Read(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
      ++Line_;
      std::string_view line = Trimmed(NextLine(text, pos));
      if (TResult<void> read = Ramp_.Format_ == TColourRamp::TFormat::Gmt ? GmtLine(line) : GdalLine(line); !read)
        return read;
    }
    return Finish();
  }

 private:
  TError Fault(const std::string& what) const {
    TError e = TError::Failure(what, File_);
    e.Line = Line_;
    return e;
  }

  // --- GMT palette tables ------------------------------------------------------------------------
  TResult<void> GmtLine(std::string_view line) {
    if (line.empty()) return {};
    if (line.front() == '#') return GmtComment(Trimmed(line.substr(1)));
    if (const std::size_t label = line.find(';'); label != std::string_view::npos) line = Trimmed(line.substr(0, label));
    std::vector<std::string_view> f = Fields(line, " \t");
    if (f.empty()) return {};
    // A last field L, U or B says which ends of the slice a colour bar annotates.
    if (f.size() == 5 || f.size() == 9)
      if (f.back() == "L" || f.back() == "U" || f.back() == "B") f.pop_back();
    if (f[0] == "B" || f[0] == "F" || f[0] == "N") {
      if (f.size() != 2 && f.size() != 4) return Fault("a " + std::string(f[0]) + " line needs one colour");
      double c[3];
      if (TResult<void> read = GmtColour({f.begin() + 1, f.end()}, c); !read) return read;
      double rgb[3];
      ToRgb(c, rgb);
      (f[0] == "B" ? Ramp_.Below_ : f[0] == "F" ? Ramp_.Above_ : Ramp_.NoData_) = RgbOf(rgb);
      return {};
    }
    TColourRamp::TSlice slice;
    std::optional<double> z0 = Number(f[0]);
    if (!z0) return Fault("\"" + std::string(f[0]) + "\" is not a height");
    slice.Low.Z = *z0;
    if (f.size() == 2) {
      // A category: one key and its colour.
      if (TResult<void> read = GmtColour({f.begin() + 1, f.end()}, slice.Low.C); !read) return read;
      slice.High = slice.Low;
      ++Categories_;
    } else if (f.size() == 4 || f.size() == 8) {
      const std::size_t half = f.size() / 2;
      std::optional<double> z1 = Number(f[half]);
      if (!z1) return Fault("\"" + std::string(f[half]) + "\" is not a height");
      if (TResult<void> read = GmtColour({f.begin() + 1, f.begin() + static_cast<long>(half)}, slice.Low.C); !read)
        return read;
      if (TResult<void> read = GmtColour({f.begin() + static_cast<long>(half) + 1, f.end()}, slice.High.C); !read)
        return read;
      slice.High.Z = *z1;
      if (slice.High.Z < slice.Low.Z) return Fault("the slice's upper height is below its lower height");
      ++Ranges_;
    } else {
      return Fault("expected \"z0 colour z1 colour\", found " + std::to_string(f.size()) + " fields");
    }
    if (!Ramp_.Slices_.empty() && slice.Low.Z < Ramp_.Slices_.back().High.Z)
      return Fault("the heights do not rise from one slice to the next");
    if (Categories_ > 0 && Ranges_ > 0) return Fault("categories and slices are mixed");
    Ramp_.Slices_.push_back(slice);
    return {};
  }

  TResult<void> GmtComment(std::string_view comment) {
    // "# COLOR_MODEL = HSV", "# HARD_HINGE", "# SOFT_HINGE", "# CYCLIC", "# RANGE = a/b".
    const std::vector<std::string_view> words = Fields(comment, " \t=");
    if (words.empty()) return {};
    const std::string key = LowerCase(words[0]);
    if (key == "color_model" && words.size() >= 2) {
      std::string model = LowerCase(words[1]);
      if (!model.empty() && model.front() == '+') model.erase(0, 1);
      if (model == "hsv") Ramp_.Hsv_ = true;
      else if (model == "rgb" || model == "cmyk") Ramp_.Hsv_ = false;
      else return Fault("unknown colour model \"" + std::string(words[1]) + "\"");
    } else if (key == "hard_hinge" && words.size() == 1) {
      Ramp_.HardHinge_ = true;
    } else if (key == "cyclic" && words.size() == 1) {
      Ramp_.Cyclic_ = true;
    }
    // A soft hinge is only used where a user asks for one, and the range a table suggests is only
    // the default of the toolkit's own tools: a map stretches the table over its own heights.
    return {};
  }

  // One colour from one field, or from three numbers in the table's model.
  TResult<void> GmtColour(std::vector<std::string_view> f, double c[3]) {
    if (f.size() == 3) {
      double v[3];
      for (int k = 0; k < 3; ++k) {
        std::optional<double> n = Number(f[static_cast<std::size_t>(k)]);
        if (!n) return Fault("\"" + std::string(f[static_cast<std::size_t>(k)]) + "\" is not a colour component");
        v[k] = *n;
      }
      return Ramp_.Hsv_ ? SetHsv(v, c) : SetRgb(v, c);
    }
    if (f.size() != 1) return Fault("a colour is one field or three numbers");
    std::string_view s = f[0];
    if (const std::size_t at = s.find('@'); at != std::string_view::npos) s = s.substr(0, at);  // transparency
    const std::string named(s);
    if (s.empty() || s == "-") return Fault("a slice has no colour");
    if ((s[0] == 'p' || s[0] == 'P') && s.size() > 1 && std::isdigit(static_cast<unsigned char>(s[1])))
      return Fault("fill patterns are not colours a ramp can use");
    if (s[0] == '#') return Hex(s, c);
    if (s.find('/') != std::string_view::npos) {
      const std::vector<std::string_view> p = Fields(s, "/");
      double v[4];
      if (p.size() != 3 && p.size() != 4) return Fault("\"" + named + "\" is neither r/g/b nor c/m/y/k");
      for (std::size_t k = 0; k < p.size(); ++k) {
        std::optional<double> n = Number(p[k]);
        if (!n) return Fault("\"" + named + "\" is neither r/g/b nor c/m/y/k");
        v[k] = *n;
      }
      if (p.size() == 3) return SetRgb(v, c);
      for (double x : v)
        if (x < 0 || x > 100) return Fault("\"" + named + "\": c/m/y/k components lie in 0..100");
      double rgb[3];
      for (int k = 0; k < 3; ++k) rgb[k] = std::max(0.0, 255.0 * (1.0 - v[k] / 100.0 - v[3] / 100.0));
      return SetRgb(rgb, c);
    }
    if (s.find('-', 1) != std::string_view::npos && s[0] != '-') {
      const std::vector<std::string_view> p = Fields(s, "-");
      double v[3];
      if (p.size() != 3) return Fault("\"" + named + "\" is not h-s-v");
      for (int k = 0; k < 3; ++k) {
        std::optional<double> n = Number(p[static_cast<std::size_t>(k)]);
        if (!n) return Fault("\"" + named + "\" is not h-s-v");
        v[k] = *n;
      }
      return SetHsv(v, c);
    }
    if (std::optional<double> grey = Number(s)) {
      const double v[3] = {*grey, *grey, *grey};
      return SetRgb(v, c);
    }
    return Named(s, c);
  }

  // --- GDAL colour-relief files --------------------------------------------------------------------
  TResult<void> GdalLine(std::string_view line) {
    if (line.empty() || line.front() == '#') return {};
    const std::vector<std::string_view> f = Fields(line, " \t,:;");
    if (f.empty()) return {};
    if (f.size() != 2 && f.size() != 4 && f.size() != 5)
      return Fault("expected \"height red green blue [alpha]\" or \"height name\", found " + std::to_string(f.size()) +
                   " fields");
    double c[3];
    if (f.size() == 2) {
      if (TResult<void> named = Named(f[1], c); !named) return named;
    } else {
      double v[4];
      for (std::size_t k = 1; k < f.size(); ++k) {
        std::optional<double> n = Number(f[k]);
        if (!n || *n < 0 || *n > 255) return Fault("\"" + std::string(f[k]) + "\" is not a colour component 0..255");
        v[k - 1] = *n;
      }
      if (TResult<void> set = SetRgb(v, c); !set) return set;
    }
    const std::string key = LowerCase(f[0]);
    if (key == "nv") {
      Ramp_.NoData_ = RgbOf(c);
      return {};
    }
    TColourRamp::TStop stop;
    std::string_view z = f[0];
    if (z.back() == '%') {
      stop.Percent = true;
      z.remove_suffix(1);
    }
    std::optional<double> height = Number(z);
    if (!height) return Fault("\"" + std::string(f[0]) + "\" is neither a height, a percentage nor \"nv\"");
    stop.Z = *height;
    std::copy_n(c, 3, stop.C);
    Ramp_.Slices_.push_back({stop, stop});
    return {};
  }

  // --- Colours in both formats ----------------------------------------------------------------------
  TResult<void> SetRgb(const double v[3], double c[3]) {
    for (int k = 0; k < 3; ++k)
      if (v[k] < 0 || v[k] > 255) return Fault("colour components lie in 0..255");
    if (Ramp_.Hsv_) HsvFromRgb(v, c);
    else std::copy_n(v, 3, c);
    return {};
  }
  TResult<void> SetHsv(const double v[3], double c[3]) {
    if (v[0] < 0 || v[0] > 360 || v[1] < 0 || v[1] > 1 || v[2] < 0 || v[2] > 1)
      return Fault("hue lies in 0..360, saturation and value in 0..1");
    if (Ramp_.Hsv_) std::copy_n(v, 3, c);
    else RgbFromHsv(v, c);
    return {};
  }
  TResult<void> Hex(std::string_view s, double c[3]) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16);
    if (s.size() != 7 || ec != std::errc{} || end != s.data() + s.size())
      return Fault("\"" + std::string(s) + "\" is not #rrggbb");
    const double v[3] = {static_cast<double>(value >> 16), static_cast<double>((value >> 8) & 255),
                         static_cast<double>(value & 255)};
    return SetRgb(v, c);
  }
  TResult<void> Named(std::string_view s, double c[3]) {
    std::optional<TRgb> named = ColourByName(s);
    if (!named) return Fault("unknown colour \"" + std::string(s) + "\"");
    const double v[3] = {static_cast<double>(named->R), static_cast<double>(named->G), static_cast<double>(named->B)};
    return SetRgb(v, c);
  }

  void ToRgb(const double c[3], double rgb[3]) const {
    if (Ramp_.Hsv_) RgbFromHsv(c, rgb);
    else std::copy_n(c, 3, rgb);
  }

  TResult<void> Finish() {
    std::vector<TColourRamp::TSlice>& s = Ramp_.Slices_;
    if (s.empty()) return TError::Failure("holds no colours", File_);
    if (Categories_ > 0) {
      // Each key's colour holds up to the next key; the last one as far again as the step before it.
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double next = i + 1 < s.size() ? s[i + 1].Low.Z : s[i].Low.Z + (i > 0 ? s[i].Low.Z - s[i - 1].Low.Z : 1.0);
        s[i].High.Z = next;
      }
    }
    return {};
  }

  TColourRamp& Ramp_;
  const std::string& File_;
  std::int64_t Line_ = 0;
  int Categories_ = 0, Ranges_ = 0;
};

TResult<TColourRamp> TColourRamp::Parse(std::string_view text, TFormat format, const std::string& file) {
  TColourRamp ramp;
  ramp.Name_ = file;
  ramp.Format_ = format;
  TRampReader reader(ramp, file);
  if (TResult<void> read = reader.Read(text); !read) return read.TakeError();
  return ramp;
}

namespace {

struct TBundledStop {
  double Z;
  TRgb C;
};

// Land: greens of the lowlands through the yellows and browns of the hills to grey rock and pale
// tops, as hypsometric tints go. The top is not snow white: the ramp is stretched over every map's
// own heights, and the top of a low hill is no snowfield.
constexpr TBundledStop kLand[] = {{0.00, {78, 128, 80}},   {0.10, {116, 158, 92}},  {0.25, {172, 192, 124}},
                                  {0.40, {222, 214, 152}}, {0.55, {206, 174, 118}}, {0.70, {168, 128, 92}},
                                  {0.85, {164, 152, 140}}, {1.00, {232, 228, 220}}};
// Sea: deep blue far below the coast to pale shallows at it.
constexpr TBundledStop kSea[] = {{-1.00, {34, 66, 128}}, {-0.50, {70, 120, 180}}, {-0.15, {130, 180, 220}},
                                 {0.00, {180, 214, 236}}};
constexpr TBundledStop kGrey[] = {{0.0, {56, 56, 56}}, {1.0, {232, 232, 232}}};

template <std::size_t N>
void AddStops(std::vector<TColourRamp::TSlice>& slices, const TBundledStop (&stops)[N]) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    TColourRamp::TSlice s;
    s.Low.Z = stops[i].Z;
    s.High.Z = stops[i + 1].Z;
    const TRgb a = stops[i].C, b = stops[i + 1].C;
    const double lo[3] = {double(a.R), double(a.G), double(a.B)}, hi[3] = {double(b.R), double(b.G), double(b.B)};
    std::copy_n(lo, 3, s.Low.C);
    std::copy_n(hi, 3, s.High.C);
    slices.push_back(s);
  }
}

}  // namespace

const std::vector<std::string>& TColourRamp::BundledNames() {
  static const std::vector<std::string> kNames{"land", "land-sea", "grey"};
  return kNames;
}

std::optional<TColourRamp> TColourRamp::Bundled(std::string_view name) {
  TColourRamp ramp;
  ramp.Name_ = std::string(name);
  if (name == "land") {
    AddStops(ramp.Slices_, kLand);
  } else if (name == "land-sea") {
    AddStops(ramp.Slices_, kSea);
    AddStops(ramp.Slices_, kLand);
    ramp.HardHinge_ = true;
  } else if (name == "grey") {
    AddStops(ramp.Slices_, kGrey);
  } else {
    return std::nullopt;
  }
  // Beyond the ends, the ends' colours.
  ramp.Below_ = RgbOf(ramp.Slices_.front().Low.C);
  ramp.Above_ = RgbOf(ramp.Slices_.back().High.C);
  return ramp;
}

std::vector<TColourRamp::TSlice> TColourRamp::SlicesFor(int min, int max, double seaLevel) const {
  const double lo = min, hi = std::max(max, min + 1);  // a map of one height still gets a range
  std::vector<TSlice> out;
  if (Format_ == TFormat::Gdal) {
    // Entries resolved to heights, in order of height (equal heights keep the file's order, which
    // makes a step), each joined to the next.
    std::vector<TStop> stops;
    for (const TSlice& s : Slices_) {
      TStop stop = s.Low;
      if (stop.Percent) stop.Z = lo + stop.Z / 100.0 * (hi - lo);
      stop.Percent = false;
      stops.push_back(stop);
    }
    std::stable_sort(stops.begin(), stops.end(), [](const TStop& a, const TStop& b) { return a.Z < b.Z; });
    if (stops.size() == 1) out.push_back({stops[0], stops[0]});
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) out.push_back({stops[i], stops[i + 1]});
    return out;
  }
  const double first = Slices_.front().Low.Z, last = Slices_.back().High.Z;
  const bool normalised = last == 1.0 && (first == 0.0 || first == -1.0);
  if (!normalised) return Slices_;
  // Each part of the table over its part of the map: below the hinge under the coast, above it
  // over it; a map on one side of the coast takes the part of that side over all its heights.
  const bool hinged = HardHinge_ && first == -1.0;
  const bool land = !hinged || seaLevel <= lo, sea = hinged && seaLevel >= hi;
  auto place = [&](double z) {
    if (!hinged) return lo + (z - first) / (last - first) * (hi - lo);
    if (land) return lo + z * (hi - lo);                  // the part from 0 to 1
    if (sea) return lo + (z + 1.0) * (hi - lo);           // the part from -1 to 0
    return z < 0 ? seaLevel + z * (seaLevel - lo) : seaLevel + z * (hi - seaLevel);
  };
  for (const TSlice& s : Slices_) {
    if (hinged && land && s.High.Z <= 0) continue;
    if (hinged && sea && s.Low.Z >= 0) continue;
    TSlice placed = s;
    placed.Low.Z = place(s.Low.Z);
    placed.High.Z = place(s.High.Z);
    out.push_back(placed);
  }
  return out;
}

TRgb TColourRamp::ColourOf(const double c[3]) const {
  double rgb[3];
  if (Hsv_) RgbFromHsv(c, rgb);
  else std::copy_n(c, 3, rgb);
  return RgbOf(rgb);
}

TRampTable TColourRamp::ForHeights(int min, int max, double seaLevel) const {
  TRampTable table;
  const std::vector<TSlice> slices = SlicesFor(min, max, seaLevel);
  const bool hinged = Format_ == TFormat::Gmt && HardHinge_ && Slices_.front().Low.Z == -1.0 && Slices_.back().High.Z == 1.0;
  if (hinged && seaLevel > min) table.SeaBelow = static_cast<int>(std::ceil(seaLevel));
  const bool gdal = Format_ == TFormat::Gdal;
  // Beyond the slices: the file's colours, or else the nearest end's (colour-relief) or black and
  // white (palette tables).
  table.Below = Below_.value_or(gdal ? ColourOf(slices.front().Low.C) : TRgb{0, 0, 0});
  table.Above = Above_.value_or(gdal ? ColourOf(slices.back().High.C) : TRgb{255, 255, 255});
  table.NoData = NoData_.value_or(TRgb{128, 128, 128});
  table.Low = min;
  const int top = std::max(max, min);
  table.Colours.resize(static_cast<std::size_t>(top - min + 1));
  const double first = slices.front().Low.Z, last = slices.back().High.Z;
  std::size_t at = 0;  // the slice of the last height, which only moves up
  for (int h = min; h <= top; ++h) {
    double z = h;
    if (Cyclic_ && last > first) z = first + std::fmod(std::fmod(z - first, last - first) + (last - first), last - first);
    TRgb& out = table.Colours[static_cast<std::size_t>(h - min)];
    if (z < first) {
      out = table.Below;
    } else if (z > last) {
      out = table.Above;
    } else {
      if (Cyclic_) at = 0;
      // The slice that holds z: the upper one where two meet, the last one at its top.
      while (at + 1 < slices.size() && z >= slices[at + 1].Low.Z) ++at;
      const TSlice& s = slices[at];
      const double span = s.High.Z - s.Low.Z;
      const double t = span > 0 ? std::clamp((z - s.Low.Z) / span, 0.0, 1.0) : 1.0;
      double c[3];
      for (int k = 0; k < 3; ++k) c[k] = s.Low.C[k] + t * (s.High.C[k] - s.Low.C[k]);
      out = ColourOf(c);
    }
  }
  return table;
}

bool IsBareRampName(const std::string& nameOrPath) {
  const std::filesystem::path name(nameOrPath);
  return name.extension().empty() && !name.has_parent_path();
}

TResult<TColourRamp> LoadColourRamp(const std::string& nameOrPath, const std::string& directory) {
  if (std::optional<TColourRamp> bundled = TColourRamp::Bundled(nameOrPath)) return std::move(*bundled);
  std::filesystem::path path(nameOrPath);
  if (path.is_relative() && !directory.empty() && !IsReadableFile(nameOrPath)) path = std::filesystem::path(directory) / path;
  const std::string file = path.string();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && IsBareRampName(nameOrPath)) {
    std::string names;
    for (const std::string& name : TColourRamp::BundledNames()) names += (names.empty() ? "" : ", ") + name;
    return TError::Failure("neither a colour ramp of the program's own (" + names + ") nor a ramp file", nameOrPath);
  }
  TResult<std::vector<std::uint8_t>> bytes = ReadInputFile(file, kMaxRampFileSize);
  if (!bytes) return bytes.TakeError();
  const std::string text(bytes.Value().begin(), bytes.Value().end());
  const bool gmt = LowerCase(path.extension().string()) == ".cpt";
  return TColourRamp::Parse(text, gmt ? TColourRamp::TFormat::Gmt : TColourRamp::TFormat::Gdal, file);
}

}  // namespace moravane
