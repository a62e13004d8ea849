/*
 * Turns the text of a style table into an ordered list of entries and finds the one that applies
 * to a feature. Parse puts keys and patterns in lower case, and Match does the same to layer names
 * and field values, so case plays no part there; field names must come in lower case already. The
 * first matching entry wins, which makes the order of a table part of its meaning. StyleOf asks
 * the user's table and then the built-in one, and AddOtherTags has to run before it if the tags it
 * unpacks are to count.
 */
#include "import/vector_style.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "import/entry_table.h"
#include "import/terrain_table.h"
#include "platform/file_input.h"
#include "util/text.h"

namespace moravane {
namespace {

constexpr std::int64_t kMaxStyleFile = 1 << 20;

// Order matters here: named values stand before the KEY=* entry that would take them too, as
// riverbank does before waterway=*. The layer entries come last, so a feature's own tags decide
// before the name of its layer. An entry with both a terrain and a pen serves areas and lines
// alike.
constexpr std::string_view kDefaultStyle = R"(highway|fclass=motorway|trunk|motorway_link|trunk_link: #C8503C 5
highway|fclass=primary|primary_link: #DC7846 4
highway|fclass=secondary|secondary_link: #E6A050 4
highway|fclass=tertiary|tertiary_link: #F0C878 3
highway|fclass=residential|unclassified|living_street|service|road: #F5EBD7 2
highway|fclass=track|track_grade*: #A0783C 2
highway|fclass=path|footway|cycleway|bridleway|steps|pedestrian: #8C5A3C 1
highway=*: #F5EBD7 1
railway=*: #46464B 2
waterway|fclass=river|canal: #3C78C8 4
waterway|fclass=riverbank|dock: water
waterway|fclass=stream|brook|drain|ditch: #5A96DC 2
waterway=*: #5A96DC 1
natural|fclass=water|bay|reservoir: water
water=*: water
landuse=reservoir|basin: water
natural|fclass=wood|forest: forest
landuse=forest: forest
landuse|fclass=residential|commercial|industrial|retail: town
building=*: town
natural|fclass=bare_rock|scree|rock|stone|cliff: rocks
natural|fclass=sand|beach|dune: sand
natural|fclass=glacier: snow
place|fclass=city|national_capital: rank=1
place|fclass=town: rank=2
place|fclass=village|suburb: rank=3
place=*: rank=4
natural|fclass=peak|volcano: rank=3
@road|roads|street|streets|highway|highways: #DC7846 3
@rail|rails|railway|railways: #46464B 2
@lake|lakes|pond|ponds|reservoir|reservoirs|water|waters|sea|seas: water #3C78C8 2
@river|rivers|stream|streams|canal|canals|waterway|waterways: water #3C78C8 2
@forest|forests|wood|woods|woodland: forest
@building|buildings|town|towns|urban: town
@rock|rocks|cliff|cliffs: rocks
@sand|beach|beaches|dune|dunes: sand
@glacier|glaciers|snow|ice: snow
@tracks|routes: #D22828 3
)";

std::vector<std::string> Alternatives(std::string_view s) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t bar = s.find('|');
    // When no bar is left, the count is npos and substr takes the whole rest. An empty
    // alternative, as in "a||b", is kept as an empty pattern, which matches just empty text.
    out.push_back(LowerCase(Trimmed(s.substr(0, bar))));
    if (bar == std::string_view::npos) break;
    s.remove_prefix(bar + 1);
  }
  return out;
}

// Whether text matches a pattern in which '*' stands for any characters (both in lower case). On a
// mismatch only the last star takes one character more: whatever an earlier star could still take
// the last one can take as well, so the work stays within the pattern's length times the text's.
bool Matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;  // the last star seen and where its match ends
  while (t < text.size()) {
    // The star is tested before equal characters, so a '*' in the text itself cannot use up the
    // pattern's star. It first stands for nothing and grows on a mismatch: "*way" against "waway"
    // fails at the third character, restarts from the second and then the third, and matches
    // there.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up and trailing stars may stand for nothing; anything else left in the
  // pattern means the text was too short.
  return p == pattern.size();
}

bool IsColour(std::string_view word) {
  if (word.size() != 7 || word[0] != '#') return false;
  for (char c : word.substr(1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool WholeNumber(std::string_view s, long long lo, long long hi, long long& value) {
  const std::string text(s);
  // Digits alone are let through, since strtoll would also accept a sign or leading blanks, and at
  // most nine of them, so the value cannot overflow. Leading zeros count towards the nine.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return value >= lo && value <= hi;
}

// The line without its comment: a '#' at the start of the line (blanks before it aside) or before
// a blank or the end of the line starts one; any other is a colour (or a mistake said as one).
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t i = line.find('#'); i != std::string_view::npos; i = line.find('#', i + 1)) {
    // In "highway=*: #F5EBD7 1 # minor" the first '#' has text before it and a digit or letter
    // after it, so it stays as a colour, and the cut falls at the second. A '#' that opens the
    // line starts a comment even when a colour follows.
    const bool first = Trimmed(line.substr(0, i)).empty();
    const bool blankAfter = i + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]));
    if (first || blankAfter) return line.substr(0, i);
  }
  return line;
}

// Why an entry's style word is not one, or nothing.
std::optional<std::string> ReadWord(std::string_view word, TFeatureStyle& style) {
  // The kinds are tried in turn, and a word of the same kind given later in an entry replaces the
  // earlier one.
  const std::string lower = LowerCase(word);
  long long n = 0;
  if (IsColour(word)) {
    // The three bytes are shifted down and cut to 8 bits each: #C8503C gives 200, 80 and 60.
    const long v = std::strtol(std::string(word.substr(1)).c_str(), nullptr, 16);
    style.Colour = Rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
  } else if (WholeNumber(word, 0, 1000000000, n)) {
    // The number was read with a far wider range so that a width such as 40 gets this message and
    // not the general one at the end.
    if (n < 1 || n > 32) return "a pen's width must be 1..32";
    style.Width = static_cast<int>(n);
  } else if (lower == "outline") {
    style.Outline = true;
  } else if (lower == "skip") {
    style.Skip = true;
  } else if (lower.starts_with("rank=")) {
    if (!WholeNumber(word.substr(5), 0, 1000000, n)) return "a rank must be a whole number 0..1000000";
    style.Rank = static_cast<int>(n);
  } else if (lower.starts_with("terrain=")) {
    const int code = TerrainCodeNamed(word.substr(8));
    if (code < 0) return "the terrain code is not 0..23 or a terrain's name";
    style.Terrain = code;
  } else if (const int code = TerrainCodeNamed(word); code >= 0 && !std::isdigit(static_cast<unsigned char>(word[0]))) {
    // A bare number is a width, so a word that starts with a digit names a terrain just behind
    // "terrain=". Looking at word[0] relies on Parse never passing an empty word.
    style.Terrain = code;
  } else {
    return "\"" + std::string(word) + "\" is not a colour #RRGGBB, a width, a terrain, outline, rank=N or skip";
  }
  return std::nullopt;
}

// Whether a layer's name, or one of its words, matches the pattern.
bool LayerMatches(std::string_view pattern, const std::string& name) {
  // The whole name goes first; a pattern with an underscore or a digit in it can match here alone,
  // because the words below consist of letters.
  if (Matches(pattern, name)) return true;
  for (std::size_t i = 0; i < name.size();) {
    while (i < name.size() && !std::isalpha(static_cast<unsigned char>(name[i]))) ++i;
    std::size_t end = i;
    while (end < name.size() && std::isalpha(static_cast<unsigned char>(name[end]))) ++end;
    // A name such as "roads_1" ends with no letters left to take; without the length test that
    // empty word would match an empty pattern.
    if (end > i && Matches(pattern, std::string_view(name).substr(i, end - i))) return true;
    i = end;
  }
  return false;
}

}  // namespace

TResult<TVectorStyle> TVectorStyle::Parse(std::string_view text) {
  TVectorStyle table;
  TResult<void> read = ForEachEntry(text, WithoutComment, [&](std::string_view entry) -> TResult<void> {
    // The first colon ends the selector, so no key, value or layer name may contain one.
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos)
      return TError::Failure("\"" + std::string(entry) + "\" is not an entry SELECTOR: STYLE");
    TStyleEntry e;
    const std::string_view selector = Trimmed(entry.substr(0, colon));
    const std::size_t eq = selector.find('=');
    // The '@' form is tested before the '=' form, so "@a=b" is a layer pattern. A selector with
    // nothing before or after its '=' is refused.
    if (selector == "*") {
      e.Kind = TStyleEntry::TKind::Any;
    } else if (selector.starts_with('@') && selector.size() > 1) {
      e.Kind = TStyleEntry::TKind::Layer;
      e.Patterns = Alternatives(selector.substr(1));
    } else if (eq != std::string_view::npos && eq > 0 && eq + 1 < selector.size()) {
      e.Kind = TStyleEntry::TKind::Field;
      e.Keys = Alternatives(selector.substr(0, eq));
      e.Patterns = Alternatives(selector.substr(eq + 1));
    } else {
      return TError::Failure("\"" + std::string(entry) + "\": the selector is not KEY=VALUE, @LAYER or *");
    }
    std::string_view words = entry.substr(colon + 1);
    while (true) {
      words = Trimmed(words);
      // An entry with no style words is accepted with an empty style. It still matches, and so
      // keeps later entries from being tried.
      if (words.empty()) break;
      std::size_t end = 0;
      while (end < words.size() && !std::isspace(static_cast<unsigned char>(words[end]))) ++end;
      if (auto problem = ReadWord(words.substr(0, end), e.Style))
        return TError::Failure("\"" + std::string(entry) + "\": " + *problem);
      words.remove_prefix(end);
    }
    // Appended in the order of the text, which Match relies on.
    table.Entries.push_back(std::move(e));
    return {};
  });
  if (!read) return read.TakeError();
  // A text of nothing but comments and blanks ends here too.
  if (table.Entries.empty()) return TResult<TVectorStyle>::Fail("the style table has no entries");
  return table;
}

const TVectorStyle& TVectorStyle::Defaults() {
  // Parsed at the first call and shared from then on. The result is taken without a test, so a
  // change to kDefaultStyle must leave every entry readable by Parse.
  static const TVectorStyle defaults = std::move(TVectorStyle::Parse(kDefaultStyle).Value());
  return defaults;
}

std::string_view DefaultVectorStyleText() { return kDefaultStyle; }

std::optional<TFeatureStyle> TVectorStyle::Match(std::string_view layer, const TFeatureFields& fields) const {
  const std::string name = LowerCase(layer);
  for (const TStyleEntry& e : Entries) {
    bool match = false;
    switch (e.Kind) {
      case TStyleEntry::TKind::Any: match = true; break;
      case TStyleEntry::TKind::Layer:
        for (const std::string& p : e.Patterns) match = match || LayerMatches(p, name);
        break;
      case TStyleEntry::TKind::Field:
        for (const std::string& key : e.Keys) {
          const auto it = fields.find(key);
          // An empty value counts as no field at all, so "highway=*" does not match a feature
          // whose highway field is blank.
          if (it == fields.end() || it->second.empty()) continue;
          const std::string value = LowerCase(it->second);
          for (const std::string& p : e.Patterns) match = match || Matches(p, value);
        }
        break;
    }
    if (match) return e.Style;
  }
  return std::nullopt;
}

TResult<TVectorStyle> LoadVectorStyle(const std::string& fileOrTable) {
  return LoadEntryTable(fileOrTable, ':', kMaxStyleFile, TVectorStyle::Parse);
}

std::optional<TFeatureStyle> StyleOf(const TVectorStyle* user, std::string_view layer, const TFeatureFields& fields) {
  // Styles are not merged: a user entry "highway=primary: 6" gives width 6 and no colour, and the
  // built-in colour for primary roads is not filled in.
  if (user != nullptr)
    if (auto style = user->Match(layer, fields)) return style;
  return TVectorStyle::Defaults().Match(layer, fields);
}

void AddOtherTags(TFeatureFields& fields) {
  const auto it = fields.find("other_tags");
  if (it == fields.end()) return;
  const std::string text = it->second;
  // "key"=>"value" pairs separated by commas; a quote inside is escaped with a backslash.
  std::size_t i = 0;
  // Skips to the next quote, which also passes the comma between pairs, appends the text up to the
  // closing quote and leaves i just behind it. False when either quote is missing.
  auto quoted = [&](std::string& out) {
    while (i < text.size() && text[i] != '"') ++i;
    if (i >= text.size()) return false;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      // The character after a backslash is taken as it is, so an escaped quote does not end the
      // string.
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      out += text[i];
    }
    if (i >= text.size()) return false;
    ++i;
    return true;
  };
  while (i < text.size()) {
    std::string key, value;
    if (!quoted(key)) break;
    const std::size_t arrow = text.find("=>", i);
    // A broken pair ends the reading, and the pairs before it stay added. For "ele"=>"12" the
    // arrow is found at 5, the value is read from 7 and i ends at 11.
    if (arrow == std::string::npos) break;
    i = arrow + 2;
    if (!quoted(value)) break;
    // emplace leaves an existing field as it is, so a layer's own column wins over a tag of the
    // same name, and the first of two equal tags wins over the second.
    fields.emplace(LowerCase(key), value);
  }
}

}  // namespace moravane
