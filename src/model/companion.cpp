/*
 * Reads, checks and writes the JSON file that lies beside a map. ReadCompanionFile passes the
 * bytes to TCompanion::Parse, which builds a JSON tree and has TSchemaReader copy it section by
 * section into a TCompanion; TLocator goes over the raw text again only to place a fault.
 * TCompanion::Text goes the other way, and the Extra strings carry unknown members through a
 * rewrite. The text kept from reading serves Changed and CheckCompanionWritable.
 * WriteCompanionFile does not make that check itself, so a caller who wants it must call it first.
 */
#include "model/companion.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <variant>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "platform/file_input.h"

namespace moravane {
namespace {

// Ordered, so that a file written again keeps its members in the order they came.
using TJson = nlohmann::ordered_json;

// One step into a document: a member's key or an element's index.
using TStep = std::variant<std::string, std::size_t>;
using TPath = std::vector<TStep>;

// The path is taken by value, so the caller's copy stays as it was and can be extended again for
// the next member.
TPath Into(TPath path, TStep step) {
  path.push_back(std::move(step));
  return path;
}

// "relief.skyView", "labels[2].font.size".
std::string PathText(const TPath& path) {
  std::string text;
  for (const TStep& step : path) {
    if (const auto* key = std::get_if<std::string>(&step)) text += (text.empty() ? "" : ".") + *key;
    else text += "[" + std::to_string(std::get<std::size_t>(step)) + "]";
  }
  return text;
}

// Line and column (1-based, columns in characters of UTF-8) of a byte of the text.
void PlaceOf(std::string_view text, std::size_t offset, std::int64_t& line, std::int64_t& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    // Continuation bytes of UTF-8 (binary 10xxxxxx) do not advance the column: after the two bytes
    // of "é" at the start of a line the column is 2, not 3. An offset past the end stops at the
    // end of the text.
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      ++line;
      column = 1;
    } else if ((b & 0xC0) != 0x80) {
      ++column;
    }
  }
}

// Finds where a value starts in well-formed JSON text (the parser has accepted it), by its path:
// what a message about that value points at. A path that is not there gives the deepest value on
// the way that is.
class TLocator {
 public:
  explicit TLocator(std::string_view text) : Text_(text) {}

  std::size_t Find(const TPath& path) {
    At_ = 0;
    Blank();
    for (const TStep& step : path) {
      // Remembered because Enter moves At_ even when it fails. For labels[2].row in a label
      // without a row, the result is the position of that label's opening brace.
      const std::size_t container = At_;
      if (!Enter(step)) return container;
    }
    return At_;
  }

 private:
  void Blank() {
    while (At_ < Text_.size() && (Text_[At_] == ' ' || Text_[At_] == '\t' || Text_[At_] == '\n' || Text_[At_] == '\r'))
      ++At_;
  }
  // Skips a string at At_ and returns its raw content (escapes as written).
  std::string_view String() {
    // Starts after the opening quote. A backslash takes the next character with it, so an escaped
    // quote does not end the string; that step of two can pass the end of the text, hence the
    // std::min below.
    const std::size_t start = ++At_;
    while (At_ < Text_.size() && Text_[At_] != '"') At_ += Text_[At_] == '\\' ? 2 : 1;
    const std::string_view raw = Text_.substr(start, std::min(At_, Text_.size()) - start);
    ++At_;
    return raw;
  }
  void SkipValue() {
    if (At_ >= Text_.size()) return;
    if (Text_[At_] == '"') {
      String();
      return;
    }
    if (Text_[At_] == '{' || Text_[At_] == '[') {
      // One depth counter serves both kinds of bracket, which is enough because the text is well
      // formed. Strings are skipped whole, so a brace inside one is not counted.
      int depth = 0;
      while (At_ < Text_.size()) {
        const char c = Text_[At_];
        if (c == '"') {
          String();
          continue;
        }
        ++At_;
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return;
      }
      return;
    }
    while (At_ < Text_.size() && std::string_view(",}] \t\r\n").find(Text_[At_]) == std::string_view::npos) ++At_;
  }
  // Moves At_ to the value of the step inside the container at At_; the last of equal keys, as
  // the parser keeps the last.
  bool Enter(const TStep& step) {
    if (At_ >= Text_.size()) return false;
    const char open = Text_[At_];
    const auto* key = std::get_if<std::string>(&step);
    // A key fits only an object and an index only an array; anything else, such as a number where
    // an object was expected, ends the search at this value.
    if ((open == '{') != (key != nullptr) || (open != '{' && open != '[')) return false;
    ++At_;
    // The loop runs on to the closing bracket after a match, so that a later member with the same
    // key replaces the earlier position.
    std::optional<std::size_t> found;
    for (std::size_t index = 0;; ++index) {
      Blank();
      if (At_ >= Text_.size() || Text_[At_] == '}' || Text_[At_] == ']') break;
      bool match = false;
      if (key) {
        match = String() == *key;
        Blank();
        ++At_;  // ':'
        Blank();
      } else {
        match = index == std::get<std::size_t>(step);
      }
      if (match) found = At_;
      SkipValue();
      Blank();
      if (At_ < Text_.size() && Text_[At_] == ',') ++At_;
    }
    if (!found) return false;
    At_ = *found;
    return true;
  }

  std::string_view Text_;
  std::size_t At_ = 0;
};

// Reads a parsed document into the sections, checking each known value; the first fault is kept.
class TSchemaReader {
 public:
  explicit TSchemaReader(std::string_view text) : Text_(text) {}

  std::optional<TError> Fault;

  // Records a fault of the value at path (the first one only) and returns false.
  bool Fail(const TPath& path, const std::string& reason) {
    // Returning false here and below lets the readers chain their checks with || and stop at the
    // first fault.
    if (Fault) return false;
    TError e = TError::Failure(PathText(path) + " " + reason);
    PlaceOf(Text_, TLocator(Text_).Find(path), e.Line, e.Column);
    Fault = std::move(e);
    return false;
  }

  bool Object(const TJson& value, const TPath& path) {
    return value.is_object() || Fail(path, "must be an object");
  }
  // The members of an object that are not among the known keys, as the text of an object.
  static std::string ExtraOf(const TJson& object, std::initializer_list<std::string_view> known) {
    // The result is compact JSON text, such as {"note":5}, or an empty string when no member is
    // unknown. AddExtra parses it again on writing.
    TJson extra = TJson::object();
    for (const auto& [key, value] : object.items()) {
      bool isKnown = false;
      for (std::string_view k : known) isKnown = isKnown || key == k;
      if (!isKnown) extra[key] = value;
    }
    return extra.empty() ? std::string() : extra.dump(-1, ' ', false, TJson::error_handler_t::replace);
  }

  bool Bool(const TJson& object, const char* key, const TPath& path, bool& out) {
    // A missing member is no fault: out keeps the value it came with, so the defaults are those of
    // the struct being filled. Members that must be there go through Required as well.
    if (!object.contains(key)) return true;
    const TJson& v = object[key];
    if (!v.is_boolean()) return Fail(Into(path, key), "must be true or false");
    out = v.get<bool>();
    return true;
  }
  bool Number(const TJson& object, const char* key, const TPath& path, double lo, double hi, double& out,
              const char* what) {
    if (!object.contains(key)) return true;
    return NumberValue(object[key], Into(path, key), lo, hi, out, what);
  }
  bool NumberValue(const TJson& v, const TPath& path, double lo, double hi, double& out, const char* what) {
    // The type is tested first, since get<double> throws on a value that is not a number. Both
    // bounds are allowed values.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
      return Fail(path, std::string("must be ") + what);
    out = v.get<double>();
    return true;
  }
  bool String(const TJson& object, const char* key, const TPath& path, std::string& out) {
    if (!object.contains(key)) return true;
    const TJson& v = object[key];
    if (!v.is_string()) return Fail(Into(path, key), "must be a string");
    out = v.get<std::string>();
    return true;
  }
  bool Required(const TJson& object, const char* key, const TPath& path) {
    return object.contains(key) || Fail(path, std::string("has no \"") + key + "\"");
  }

  bool Georeference(const TJson& v, const TPath& path, TGeoreference& out) {
    // Object must come first, because the member lookups after it rely on v being an object. The
    // same order holds in Relief, Font and Label.
    if (!Object(v, path) || !String(v, "wkt", path, out.Wkt) || !String(v, "heightUnit", path, out.HeightUnit) ||
        !Required(v, "transform", path))
      return false;
    const TJson& t = v["transform"];
    const TPath tPath = Into(path, "transform");
    if (!t.is_array() || t.size() != 6) return Fail(tPath, "must be an array of 6 numbers");
    // Infinite bounds switch the range test off, leaving only the test for a finite number.
    for (std::size_t k = 0; k < 6; ++k)
      if (!NumberValue(t[k], Into(tPath, k), -HUGE_VAL, HUGE_VAL, out.Transform[k], "a finite number")) return false;
    // With 50, 0, 0, -50 in places 1, 2, 4 and 5 the determinant is -2500 and the transform
    // passes; with 1, 2, 2, 4 it is 4 - 4 = 0, columns and rows run along one line, and it is
    // refused.
    if (out.Transform[1] * out.Transform[5] - out.Transform[2] * out.Transform[4] == 0)
      return Fail(tPath, "must place the grid's columns and rows apart (its determinant is 0)");
    out.Extra = ExtraOf(v, {"wkt", "transform", "heightUnit"});
    return true;
  }

  bool Relief(const TJson& v, const TPath& path, TReliefView& out) {
    if (!Object(v, path) || !Bool(v, "shadows", path, out.Shadows) ||
        !Number(v, "skyView", path, 0, 1, out.SkyView, "a number from 0 to 1") ||
        !String(v, "colourRamp", path, out.ColourRamp) ||
        !Number(v, "seaLevel", path, -32768, 32767, out.SeaLevel, "a height from -32768 to 32767"))
      return false;
    out.Extra = ExtraOf(v, {"shadows", "skyView", "colourRamp", "seaLevel"});
    return true;
  }

  bool Font(const TJson& v, const TPath& path, TLabelFont& out) {
    // A size of 0 is accepted here, but TCompanion::Text leaves it out when writing.
    if (!Object(v, path) || !String(v, "face", path, out.Face) ||
        !Number(v, "size", path, 0, 1000, out.Size, "a size in points from 0 to 1000") ||
        !Bool(v, "bold", path, out.Bold) || !Bool(v, "italic", path, out.Italic))
      return false;
    out.Extra = ExtraOf(v, {"face", "size", "bold", "italic"});
    return true;
  }

  bool Label(const TJson& v, const TPath& path, TMapLabel& out) {
    if (!Object(v, path) || !Required(v, "text", path) || !String(v, "text", path, out.Text) ||
        !Required(v, "column", path) || !Required(v, "row", path) ||
        !Number(v, "column", path, -1e9, 1e9, out.Column, "a grid column") ||
        !Number(v, "row", path, -1e9, 1e9, out.Row, "a grid row"))
      return false;
    // Height, font, colour and rank are set only when present, so that Text writes back just those
    // a label has.
    if (v.contains("height")) {
      double h = 0;
      if (!Number(v, "height", path, -1e9, 1e9, h, "a height in height steps")) return false;
      out.Height = h;
    }
    if (v.contains("font")) {
      TLabelFont font;
      if (!Font(v["font"], Into(path, "font"), font)) return false;
      out.Font = std::move(font);
    }
    if (v.contains("colour")) {
      const TJson& c = v["colour"];
      unsigned r = 0, g = 0, b = 0;
      char end = 0;
      const std::string s = c.is_string() ? c.get<std::string>() : std::string();
      // "#1E90FF" gives 30, 144 and 255. The scan alone is too lenient, as %2x also takes signs
      // and blanks: "#+1+2+3" has 7 characters and scans as three numbers, and only the character
      // test refuses it.
      if (s.size() != 7 || std::sscanf(s.c_str(), "#%2x%2x%2x%c", &r, &g, &b, &end) != 3 ||
          s.find_first_not_of("#0123456789abcdefABCDEF") != std::string::npos)
        return Fail(Into(path, "colour"), "must be a colour \"#RRGGBB\"");
      out.Colour = Rgb(r, g, b);
    }
    if (v.contains("rank")) {
      const TJson& rank = v["rank"];
      // The test goes by how the number is written: 3 is accepted, while 3.0 is parsed as a
      // floating-point number and refused.
      if (!rank.is_number_integer() || rank.get<long long>() < 0 || rank.get<long long>() > 1000000)
        return Fail(Into(path, "rank"), "must be a whole number from 0 to 1000000");
      out.Rank = rank.get<int>();
    }
    out.Extra = ExtraOf(v, {"text", "column", "row", "height", "font", "colour", "rank"});
    return true;
  }

 private:
  std::string_view Text_;
};

// A number as JSON: whole numbers without a fraction, so that a file written again reads as it did.
TJson NumberJson(double v) {
  // 50.0 is written as 50, and 0.5 stays as it is. The bound of 9e15 lies below 2^53, where
  // doubles still hold every whole number exactly and the cast to 64 bits cannot overflow.
  if (v == std::floor(v) && std::fabs(v) < 9e15) return static_cast<std::int64_t>(v);
  return v;
}

// Appends the members of an object's text (as kept in Extra) to an object.
void AddExtra(TJson& object, const std::string& extra) {
  if (extra.empty()) return;
  // Parsing without exceptions gives a discarded value for malformed text; it is not an object, so
  // the next line drops it. A member already in the object wins over an extra one with the same
  // key.
  TJson members = TJson::parse(extra, nullptr, false);
  if (!members.is_object()) return;
  for (auto& [key, value] : members.items())
    if (!object.contains(key)) object[key] = value;
}

std::string ColourText(TColour c) {
  // Eight characters hold the "#", six hex digits and the terminating zero.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
  return buf;
}

// nlohmann's message of a parse error without its own prefix and place, which we give ourselves:
// "syntax error while parsing object - unexpected end of input; expected '}'".
std::string ParseReason(const std::string& what) {
  // The search for the colon starts at the column number, to pass over anything before it. If
  // there is no "column " it starts at the beginning, and if there is no ": " the whole message is
  // returned.
  const std::size_t column = what.find("column ");
  const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

TResult<TCompanion> TCompanion::Parse(std::string_view text) {
  TJson document;
  try {
    document = TJson::parse(text.begin(), text.end());
  } catch (const TJson::parse_error& e) {
    TError error = TError::Failure("is not valid JSON: " + ParseReason(e.what()));
    // The byte the parser stopped at: one past the last one it read.
    PlaceOf(text, e.byte == 0 ? 0 : e.byte - 1, error.Line, error.Column);
    return error;
  }

  TSchemaReader reader(text);
  TCompanion companion;
  const TPath root;
  // Moves the fault out of the reader, so it may be called only after a check has failed; before
  // that Fault is empty.
  const auto failed = [&reader] { return std::move(*reader.Fault); };
  if (!document.is_object()) {
    reader.Fail(root, "must be an object");
    // The root has an empty path, so the reason made by Fail would begin with a blank. Only the
    // wording is replaced; the line and column stay.
    reader.Fault->Reason = "the file must hold one JSON object";
    return failed();
  }
  if (!document.contains("format") || !document["format"].is_string() ||
      document["format"].get<std::string>() != kCompanionFormat) {
    reader.Fail(Into(root, "format"), "must be \"" + std::string(kCompanionFormat) + "\"");
    return failed();
  }
  // A missing version becomes a null value, which the integer test refuses, so absent and wrong
  // versions share one message.
  const TJson& version = document.contains("version") ? document["version"] : TJson();
  if (!version.is_number_integer() || version.get<long long>() < 1) {
    reader.Fail(Into(root, "version"), "must be " + std::to_string(kCompanionVersion));
    return failed();
  }
  // Versions from 1 up to kCompanionVersion go on to be read. A newer one gets its own message,
  // with both numbers in it.
  if (version.get<long long>() > kCompanionVersion) {
    reader.Fail(Into(root, "version"), std::to_string(version.get<long long>()) +
                                           " is newer than this program reads (" +
                                           std::to_string(kCompanionVersion) + ")");
    return failed();
  }
  if (document.contains("georeference")) {
    TGeoreference g;
    // Each section is filled in a local and moved into the companion only after all its checks
    // have passed.
    if (!reader.Georeference(document["georeference"], Into(root, "georeference"), g)) return failed();
    companion.Georeference = std::move(g);
  }
  if (document.contains("relief")) {
    TReliefView r;
    if (!reader.Relief(document["relief"], Into(root, "relief"), r)) return failed();
    companion.Relief = std::move(r);
  }
  if (document.contains("labels")) {
    const TJson& labels = document["labels"];
    const TPath path = Into(root, "labels");
    if (!labels.is_array()) {
      reader.Fail(path, "must be an array");
      return failed();
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
      TMapLabel label;
      if (!reader.Label(labels[i], Into(path, i), label)) return failed();
      companion.Labels.push_back(std::move(label));
    }
  }
  companion.Extra = TSchemaReader::ExtraOf(document, {"format", "version", "georeference", "relief", "labels"});
  return companion;
}

std::string TCompanion::Text() const {
  // Known members are written in the fixed order of the code below, and unknown ones follow at the
  // end of their object. Empty strings are left out, so on reading those fields keep their
  // defaults.
  TJson document = TJson::object();
  document["format"] = kCompanionFormat;
  document["version"] = kCompanionVersion;
  if (Georeference) {
    TJson g = TJson::object();
    if (!Georeference->Wkt.empty()) g["wkt"] = Georeference->Wkt;
    TJson transform = TJson::array();
    for (double t : Georeference->Transform) transform.push_back(NumberJson(t));
    g["transform"] = std::move(transform);
    if (!Georeference->HeightUnit.empty()) g["heightUnit"] = Georeference->HeightUnit;
    AddExtra(g, Georeference->Extra);
    document["georeference"] = std::move(g);
  }
  if (Relief) {
    TJson r = TJson::object();
    r["shadows"] = Relief->Shadows;
    r["skyView"] = NumberJson(Relief->SkyView);
    if (!Relief->ColourRamp.empty()) r["colourRamp"] = Relief->ColourRamp;
    if (Relief->SeaLevel != 0) r["seaLevel"] = NumberJson(Relief->SeaLevel);
    AddExtra(r, Relief->Extra);
    document["relief"] = std::move(r);
  }
  if (!Labels.empty()) {
    TJson labels = TJson::array();
    for (const TMapLabel& label : Labels) {
      TJson l = TJson::object();
      l["text"] = label.Text;
      l["column"] = NumberJson(label.Column);
      l["row"] = NumberJson(label.Row);
      if (label.Height) l["height"] = NumberJson(*label.Height);
      if (label.Font) {
        TJson f = TJson::object();
        if (!label.Font->Face.empty()) f["face"] = label.Font->Face;
        if (label.Font->Size > 0) f["size"] = NumberJson(label.Font->Size);
        f["bold"] = label.Font->Bold;
        f["italic"] = label.Font->Italic;
        AddExtra(f, label.Font->Extra);
        l["font"] = std::move(f);
      }
      if (label.Colour) l["colour"] = ColourText(*label.Colour);
      if (label.Rank) l["rank"] = *label.Rank;
      AddExtra(l, label.Extra);
      labels.push_back(std::move(l));
    }
    document["labels"] = std::move(labels);
  }
  AddExtra(document, Extra);
  // Text that is not UTF-8 (a label set by a caller) is written with U+FFFD rather than refused.
  return document.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
}

// The ending is added to the whole name, so maps that differ only in their extension get separate
// companions.
std::string CompanionPathFor(const std::string& mapPath) { return mapPath + ".json"; }

bool TCompanionFile::Changed() const {
  // Without a file that was read there is nothing to compare with, so any content counts as a
  // change.
  if (State != TState::Read) return !Content.Empty();
  // The text is parsed again and the contents compared, so spacing or number style in the file
  // does not count as a change.
  TResult<TCompanion> asRead = TCompanion::Parse(TextAsRead);
  return !asRead || !(asRead.Value() == Content);
}

TCompanionFile ReadCompanionFile(const std::string& mapPath) {
  const std::string path = CompanionPathFor(mapPath);
  TCompanionFile found;
  struct stat st {};
  // lstat looks at a link itself, so a link with a missing target counts as present. Only ENOENT
  // means absent; after other errors the read below is still tried.
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return found;
  // Set before the read, so that both early returns leave the state as damaged; only a complete
  // parse changes it to Read.
  found.State = TCompanionFile::TState::Damaged;
  TResult<std::vector<std::uint8_t>> bytes = ReadInputFile(path, kMaxCompanionSize);
  if (!bytes) {
    found.Damage = bytes.TakeError().InFile(path);
    return found;
  }
  found.TextAsRead.assign(bytes.Value().begin(), bytes.Value().end());
  TResult<TCompanion> parsed = TCompanion::Parse(found.TextAsRead);
  if (!parsed) {
    found.Damage = parsed.TakeError().InFile(path);
    return found;
  }
  found.State = TCompanionFile::TState::Read;
  found.Content = std::move(parsed.Value());
  return found;
}

TOutputWriter CompanionWriter(const TCompanion& companion) {
  // The text is made now and owned by the writer, so the companion may change or go away before
  // the writer runs.
  return [text = companion.Text()](TStream& out) -> TResult<void> {
    if (!out.Write(text.data(), text.size())) return TError::Failure("the companion file could not be written");
    return {};
  };
}

TResult<void> WriteCompanionFile(const std::string& mapPath, const TCompanion& companion, const TOutputOptions& options) {
  return WriteOutputFile(CompanionPathFor(mapPath), CompanionWriter(companion), options);
}

TResult<void> CheckCompanionWritable(const TCompanionFile& found, const std::string& mapPath) {
  const std::string path = CompanionPathFor(mapPath);
  // Comes before the look at the disk, so a damaged companion is refused even if its file has
  // since gone.
  if (found.IsDamaged())
    return TError::Failure("is left as it is, since it could not be read: " + found.Damage.Message(), path);
  struct stat st {};
  // errno is consulted only when lstat failed. An error other than ENOENT counts as an existing
  // file, which leads to a refusal rather than an overwrite.
  const bool exists = ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
  // A file that went since may be written anew: nothing of anyone's is lost.
  if (!exists) return {};
  const TError changed = TError::Failure("has changed since the map was opened; it is left as it is", path);
  // There was no file at reading time, so one that exists now came from elsewhere.
  if (found.State == TCompanionFile::TState::Absent) return changed;
  TResult<std::vector<std::uint8_t>> bytes = ReadInputFile(path, kMaxCompanionSize);
  // Bytes are compared, not parsed contents, so even an edit of blanks alone is kept from being
  // overwritten. A file that can no longer be read is treated as changed too.
  if (!bytes || std::string(bytes.Value().begin(), bytes.Value().end()) != found.TextAsRead) return changed;
  return {};
}

}  // namespace moravane
