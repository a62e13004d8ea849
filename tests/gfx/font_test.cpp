// Fonts: size from the logical font record, measuring with the drawing's own metrics, face
// matching and fallback, styles, escapement, monochrome text on indexed pictures.

#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "gfx/canvas.h"
#include "gfx/code_page.h"
#include "gfx/font_engine.h"
#include "picture_fixture.h"

namespace moravane {
namespace {

// Checks font creation, measuring and text drawing by rendering short strings onto small white
// pictures and inspecting the pixels, then checks the Windows-1252 and UTF-8 conversions by
// themselves. Most tests follow one path: a logical font record goes to the engine, which returns
// a shared font or an error, and a canvas bound to that engine draws with it. The pictures are
// judged by their ink, meaning whatever is not pure white, or by comparing two of them pixel by
// pixel. The expected family names need the Liberation and DejaVu fonts installed on the machine
// running the tests.
constexpr TColour kWhite = Rgb(255, 255, 255);
constexpr TColour kBlack = Rgb(0, 0, 0);

TLogFont Font(const char* face, int height) {
  // Value initialisation zeroes the whole record, so a test sets just the attributes it is about:
  // no weight, width, style or escapement is requested here.
  TLogFont lf{};
  lf.Height = static_cast<std::int16_t>(height);
  lf.SetFace(face);
  return lf;
}

// The rectangle holding every pixel that is not white, right and bottom exclusive.
TRect InkBox(const TBitmap& b) {
  // The box starts inside out, so the first inked pixel fixes all four sides: ink only at (3, 4)
  // gives {3, 4, 4, 5}. An all-white picture leaves it inverted, with a negative width and height.
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != kWhite) r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
  return r;
}

// An anti-aliased grey pixel counts as much as a black one, so this measures the area touched, not
// its darkness.
int Ink(const TBitmap& b) { return b.Width() * b.Height() - test::CountColour(b, kWhite); }

// GoogleTest builds a new fixture for each test, so fonts cached by one test's engine are not seen
// by the next.
class FontTest : public ::testing::Test {
 protected:
  // Uses EXPECT because ASSERT returns without a value and so cannot be used in a function that
  // returns one. A failure therefore yields null, which callers check with ASSERT_TRUE before
  // using the font.
  std::shared_ptr<const TFont> Make(const TLogFont& lf) {
    auto font = Engine.Create(lf);
    EXPECT_TRUE(font.Ok()) << font.Error().Message();
    return font.Ok() ? font.Value() : nullptr;
  }
  // The text drawn in black with a transparent background at (x, y) on a white picture.
  TBitmap Draw(const std::shared_ptr<const TFont>& font, const char* text, int x = 10, int y = 10,
               TPixelFormat format = TPixelFormat::TrueColour, int w = 160, int h = 60) {
    TBitmap b(w, h, format);
    // The canvas needs the fixture's engine for its font work; a canvas built without one is
    // covered in FontsThatCannotBeMadeReportWhy.
    TCanvas canvas(b, &Engine);
    canvas.SetFont(font);
    canvas.SetBackgroundMode(TBackgroundMode::Transparent);
    EXPECT_TRUE(canvas.TextOut(x, y, text));
    return b;
  }
  TFontEngine Engine;
};

TEST_F(FontTest, TenPointsAtNinetySixPixelsPerInchIsDrawnAndMeasuredThirteenHigh) {
  // Integer division drops the fraction: 960 / 72 is 13.33, so 13.
  const int height = 96 * 10 / 72;  // the caller's arithmetic: 960 div 72
  ASSERT_EQ(height, 13);
  auto font = Make(Font("Arial", height));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Height(), 13);
  EXPECT_EQ(font->Ascent() + font->Descent(), 13);
  EXPECT_EQ(font->TextExtent("Glen").Height, 13);
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    // Capitals with accents and letters with descenders reach both ends of the cell.
    TBitmap b = Draw(font, "\xC9gjp\xC1yq|", 5, 20, format);
    TRect ink = InkBox(b);
    // The cell starts at row 20 and is 13 high, so ink may use rows 20 to 32; the exclusive bottom
    // is then at most 33. At least 11 of the 13 rows must be spanned, which catches text drawn too
    // small.
    EXPECT_GE(ink.Top, 20);
    EXPECT_LE(ink.Bottom, 33);
    EXPECT_GE(ink.Height(), 11);
    if (HasFailure()) test::SaveForInspection(b, "font13");
  }
}

TEST_F(FontTest, ExtentUsesTheAdvancesThatDrawingUses) {
  auto font = Make(Font("Arial", 20));
  ASSERT_TRUE(font);
  const TSize one = font->TextExtent("Heavy");
  // Exact doubling holds only if the advances add up without rounding or an adjustment where the
  // two words meet.
  EXPECT_EQ(font->TextExtent("HeavyHeavy").Width, 2 * one.Width);
  // An empty string has no width but still reports the full line height.
  EXPECT_EQ(font->TextExtent(""), (TSize{0, 20}));
  // Drawn twice side by side at the measured distance equals drawn once as one string.
  TBitmap joined = Draw(font, "HeavyHeavy");
  TBitmap parts = Draw(font, "Heavy");
  {
    TCanvas canvas(parts, &Engine);
    canvas.SetFont(font);
    canvas.SetBackgroundMode(TBackgroundMode::Transparent);
    (void)canvas.TextOut(10 + one.Width, 10, "Heavy");
  }
  EXPECT_EQ(test::CountDifferences(joined, parts), 0);
  const TRect ink = InkBox(joined);
  EXPECT_GE(ink.Left, 10);
  // The extra pixel lets the last glyph's edge reach slightly past its advance.
  EXPECT_LE(ink.Right, 10 + 2 * one.Width + 1);
}

TEST_F(FontTest, FacesAreMatchedByNameOrFallBackToASansFace) {
  struct TCase {
    const char* Face;
    const char* Family;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},
               {"DejaVu Sans", "DejaVu Sans"}};
  for (const auto& c : cases) {
    auto font = Make(Font(c.Face, 16));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Family(), c.Family) << c.Face;
    EXPECT_EQ(font->Fallback(), "") << c.Face << ": the face itself or a metric-compatible one";
  }
  for (const char* unknown : {"No Such Face 4711", ""}) {
    auto font = Make(Font(unknown, 16));
    ASSERT_TRUE(font);
    EXPECT_NE(font->Family().find("Sans"), std::string::npos) << font->Family();
    EXPECT_GT(Ink(Draw(font, "Text")), 20);
  }
  // A face that is not installed, with nothing metric-compatible: drawn all the same, and said so.
  EXPECT_EQ(Make(Font("No Such Face 4711", 16))->Fallback(),
            "the font \"No Such Face 4711\" is not installed: its texts are drawn in \"" +
                Make(Font("No Such Face 4711", 16))->Family() + "\"");
  EXPECT_EQ(Make(Font("", 16))->Fallback(), "") << "no face asked for: the default one";
}

TEST_F(FontTest, TheCanvasTellsItsListenerAboutFallbacksAndFontsNotMade) {
  TBitmap b(10, 10);
  TCanvas canvas(b, &Engine);
  // Pairs each message with its flag: true when text is still drawn in a substitute face, false
  // when no font was made.
  std::vector<std::pair<std::string, bool>> notes;
  canvas.SetFontNotes([&](const std::string& note, bool drawn) { notes.emplace_back(note, drawn); });
  ASSERT_TRUE(canvas.CreateFont(Font("Arial", 12)));
  ASSERT_TRUE(canvas.CreateFont(Font("No Such Face 4711", 12)));
  EXPECT_FALSE(canvas.CreateFont(Font("Arial", 5000)));
  // Arial has a metric-compatible substitute and adds no note, so the unknown face comes first and
  // the refused height second.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].first.find("\"No Such Face 4711\" is not installed"), std::string::npos) << notes[0].first;
  EXPECT_TRUE(notes[0].second);
  EXPECT_NE(notes[1].first.find("5000"), std::string::npos) << notes[1].first;
  EXPECT_FALSE(notes[1].second);
}

TEST_F(FontTest, StylesChangeTheInk) {
  TLogFont plain = Font("Arial", 24);
  auto regular = Make(plain);
  const TBitmap base = Draw(regular, "Moravane");
  const TRect baseInk = InkBox(base);
  TLogFont bold = plain, italic = plain, underline = plain, strike = plain, narrow = plain;
  bold.Weight = 700;
  italic.Italic = 1;
  underline.Underline = 1;
  strike.StrikeOut = 1;
  narrow.Width = 5;

  // Bold must touch over a quarter more pixels than regular. Slanting may barely change that
  // count, so italic is judged by how many pixels differ.
  EXPECT_GT(Ink(Draw(Make(bold), "Moravane")), Ink(base) * 5 / 4);
  EXPECT_GT(test::CountDifferences(Draw(Make(italic), "Moravane"), base), Ink(base) / 2);
  auto narrowFont = Make(narrow);
  EXPECT_LT(narrowFont->TextExtent("Moravane").Width, regular->TextExtent("Moravane").Width * 3 / 4);
  EXPECT_EQ(narrowFont->Height(), 24);

  // The bars span the text's width on rows of their own: below the baseline and across the
  // middle of the small letters.
  auto rowInk = [](const TBitmap& b, int y) {
    int n = 0;
    for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) != kWhite;
    return n;
  };
  const int width = regular->TextExtent("Moravane").Width;
  const TBitmap under = Draw(Make(underline), "Moravane");
  // The 10 is Draw's default y, so 10 plus the ascent is the baseline row. Both bar offsets are
  // added to it, downward being positive; the strike-out bar sits above the baseline, so its
  // offset is negative.
  const int underRow = 10 + regular->Ascent() + Make(underline)->UnderlineOffset();
  EXPECT_GE(rowInk(under, underRow), width - 1);
  EXPECT_GT(underRow, baseInk.Bottom - 8);
  const TBitmap struck = Draw(Make(strike), "Moravane");
  const int strikeRow = 10 + regular->Ascent() + Make(strike)->StrikeOutOffset();
  EXPECT_GE(rowInk(struck, strikeRow), width - 1);
  EXPECT_LT(rowInk(base, strikeRow), width - 8);  // without the bar the row has gaps between letters
}

TEST_F(FontTest, EscapementTurnsTheBaselineCounterClockwise) {
  TLogFont up = Font("Arial", 20);
  up.Escapement = 900;  // 90 degrees: the text runs upward from its start
  auto font = Make(up);
  ASSERT_TRUE(font);
  // The picture is tall and the text starts near its bottom, at (20, 150), leaving room for it to
  // run upward.
  TBitmap b = Draw(font, "Upward", 20, 150, TPixelFormat::TrueColour, 80, 200);
  const TRect ink = InkBox(b);
  EXPECT_GT(ink.Height(), 3 * ink.Width());
  EXPECT_LE(ink.Bottom, 151);
  // The extent is measured along the baseline, so for upright text its width limits the rise.
  EXPECT_GE(ink.Top, 150 - font->TextExtent("Upward").Width - 2);
  // The cell turns about its top-left corner: the ascent lies to the right of x.
  EXPECT_GE(ink.Left, 20);
  EXPECT_LE(ink.Right, 20 + font->Height() + 1);
}

TEST_F(FontTest, MonochromeOnIndexedAntiAliasedInTrueColour) {
  auto font = Make(Font("Arial", 18));
  ASSERT_TRUE(font);
  auto colours = [](const TBitmap& b) {
    std::set<TColour> s;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) s.insert(b.GetPixel(x, y));
    return s;
  };
  // Comparing the whole set proves that no intermediate shade appears, while true colour must show
  // more than ten.
  EXPECT_EQ(colours(Draw(font, "Shading", 5, 5, TPixelFormat::Indexed8)), (std::set<TColour>{kBlack, kWhite}));
  EXPECT_GT(colours(Draw(font, "Shading", 5, 5, TPixelFormat::TrueColour)).size(), 10u);
}

TEST_F(FontTest, BackgroundModes) {
  auto font = Make(Font("Arial", 16));
  ASSERT_TRUE(font);
  TBitmap b(100, 40);
  TCanvas canvas(b, &Engine);
  canvas.SetBrushColour(Rgb(0, 0, 255));
  canvas.FillRect(b.Bounds());
  canvas.SetFont(font);
  canvas.SetTextColour(kWhite);
  canvas.SetBackgroundMode(TBackgroundMode::Transparent);
  (void)canvas.TextOut(2, 2, "Sky");
  EXPECT_EQ(b.GetPixel(2, 2), Rgb(0, 0, 255));  // the cell's corner keeps the background
  canvas.SetBackgroundMode(TBackgroundMode::Opaque);
  canvas.SetBackgroundColour(Rgb(255, 0, 0));
  (void)canvas.TextOut(2, 20, "Sky");
  // The filled cell excludes its right edge: with a width of 30, columns 2 to 31 would be red and
  // column 32 still blue. The first text, 16 high from row 2, ends at row 17 and so stays clear of
  // this one at row 20.
  const TSize extent = canvas.TextExtent("Sky");
  EXPECT_EQ(b.GetPixel(2, 20), Rgb(255, 0, 0));
  EXPECT_EQ(b.GetPixel(2 + extent.Width - 1, 20 + extent.Height - 1), Rgb(255, 0, 0));
  EXPECT_EQ(b.GetPixel(2 + extent.Width, 20), Rgb(0, 0, 255));
}

TEST_F(FontTest, FontsThatCannotBeMadeReportWhy) {
  auto huge = Engine.Create(Font("Arial", 5000));
  EXPECT_FALSE(huge.Ok());
  EXPECT_NE(huge.Error().Message().find("5000"), std::string::npos) << huge.Error().Message();

  TBitmap b(10, 10);
  TCanvas noFonts(b);
  EXPECT_FALSE(noFonts.CreateFont(Font("Arial", 12)).Ok());
  EXPECT_FALSE(noFonts.TextOut(0, 0, "x"));  // no font selected: nothing drawn
  // Without a font even the height is zero, unlike an empty string measured with one.
  EXPECT_EQ(noFonts.TextExtent("x"), (TSize{0, 0}));
  EXPECT_EQ(test::CountColour(b, kWhite), 100);
}

TEST_F(FontTest, CachedFontsAreSharedAndSafeAcrossThreads) {
  auto a = Make(Font("Arial", 15)), b = Make(Font("Arial", 15));
  // Equal records must give the very same object, not just an equal font.
  EXPECT_EQ(a.get(), b.get());
  TBitmap first(160, 60), second(160, 60);
  // Each thread draws into its own bitmap through its own canvas, so only the font and the engine
  // are shared. Both joins must come before the pictures are read.
  std::thread t1([&] { first = Draw(a, "Parallel \x80 text"); });
  std::thread t2([&] { second = Draw(a, "Parallel \x80 text"); });
  t1.join();
  t2.join();
  EXPECT_EQ(test::CountDifferences(first, second), 0);
  // Guards against two blank pictures passing as equal.
  EXPECT_GT(Ink(first), 50);
}

TEST(CodePage, WindowsLatin1ToUnicode) {
  // Bytes 0x80 to 0x9F are where this code page departs from Latin-1: 0x80 is the euro sign. The
  // unassigned 0x81 maps to the control character of the same value, and 0xE9 keeps its value.
  EXPECT_EQ(UnicodeOfCp1252(0x80), U'\u20AC');
  EXPECT_EQ(UnicodeOfCp1252(0x9F), U'\u0178');
  EXPECT_EQ(UnicodeOfCp1252(0x96), U'\u2013');
  EXPECT_EQ(UnicodeOfCp1252(0x81), U'\u0081');
  EXPECT_EQ(UnicodeOfCp1252(0xE9), U'\u00E9');
  EXPECT_EQ(UnicodeOfCp1252('A'), U'A');
  EXPECT_EQ(Cp1252ToUtf8("Gl\xE9n \x80"), "Gl\xC3\xA9n \xE2\x82\xAC");
}

TEST(CodePage, Utf8ToWindowsLatin1) {
  struct TCase {
    std::string Utf8, Cp1252;
    bool Lost;
  } cases[] = {
      {"Gl\xC3\xA9n \xE2\x82\xAC \xE2\x80\x93 \xC5\xB8", "Gl\xE9n \x80 \x96 \x9F", false},
      {"Loch?", "Loch?", false},
      {"M\xC4\x81ori", "M?ori", true},             // a macron the code page has not
      {"\xF0\x9F\x97\xBB Fuji", "? Fuji", true},   // a character beyond 16 bits
      {"Cut \xC3", "Cut ?", true},                  // a sequence cut short
      {"\xFF\xBF", "??", true},                     // bytes that begin no character
      {"", "", false},
  };
  for (const TCase& c : cases) {
    // Starts as the opposite of the expected answer, so the check fails if the conversion leaves
    // the flag unwritten.
    bool lost = !c.Lost;
    EXPECT_EQ(Utf8ToCp1252(c.Utf8, &lost), c.Cp1252) << c.Utf8;
    // The flag is what tells a real question mark, as in "Loch?", from one that replaced a
    // character.
    EXPECT_EQ(lost, c.Lost) << c.Utf8;
    // Only a lossless conversion can be reversed, since a substituted question mark no longer says
    // what it replaced.
    if (!c.Lost) {
      EXPECT_EQ(Cp1252ToUtf8(c.Cp1252), c.Utf8);
    }
  }
}

}  // namespace
}  // namespace moravane
