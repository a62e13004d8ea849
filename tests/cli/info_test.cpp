// Map texts in `info`: cp1252 bytes become UTF-8, and no control character reaches the terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli/info.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "gfx/code_page.h"
#include "model/codes.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

struct TTextCase {
  const char* Bytes;     // as stored in a map (cp1252)
  const char* Terminal;  // what text output prints (UTF-8)
  const char* Json;      // the JSON string
};

// The bytes where cp1252 differs from Latin-1, the five it leaves unassigned (which decode to C1
// controls), the edges around them, and the controls an attacker would use.
const TTextCase kTextCases[] = {
    {"Loch Arn", "Loch Arn", "\"Loch Arn\""},
    {"\x80", "\u20ac", "\"\u20ac\""},
    {"\x8a\x8c\x8e\x9a\x9c\x9e\x9f", "\u0160\u0152\u017d\u0161\u0153\u017e\u0178", "\"\u0160\u0152\u017d\u0161\u0153\u017e\u0178\""},
    {"\x84" "Bergen\x93", "\u201eBergen\u201c", "\"\u201eBergen\u201c\""},
    {"\x96\x97\x99", "\u2013\u2014\u2122", "\"\u2013\u2014\u2122\""},
    {"\x81\x8d\x8f\x90\x9d", "\\x81\\x8d\\x8f\\x90\\x9d", "\"\\u0081\\u008d\\u008f\\u0090\\u009d\""},
    {"\x7f\xa0\xe9\xff", "\\x7f\u00a0\u00e9\u00ff", "\"\\u007f\u00a0\u00e9\u00ff\""},
    {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J", "\"\\u001b]0;owned\\u0007\\u001b[2J\""},
    {"a\tb\nc", "a\\x09b\\x0ac", "\"a\\tb\\nc\""},
    {"C:\\maps\\\"x\"", "C:\\maps\\\"x\"", "\"C:\\\\maps\\\\\\\"x\\\"\""},
};

TEST(InfoText, MapTextIsDecodedThenEscaped) {
  for (const TTextCase& c : kTextCases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(cli::TerminalMapText(c.Bytes), c.Terminal);
    EXPECT_EQ(cli::TJsonWriter::Quote(Cp1252ToUtf8(c.Bytes)), c.Json);
  }
}

TEST(InfoText, JsonStringsStayValidUtf8) {
  struct TCase {
    const char* Utf8;
    const char* Json;
  } cases[] = {
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x97\xbb", "\"\u00e9\u20ac\U0001F5FB\""},  // one, two and three continuation bytes
      {"a\xff" "b", "\"a\ufffdb\""},                                         // not a UTF-8 byte
      {"\xc3", "\"\ufffd\""},                                                // cut short
      {"\xc0\xaf", "\"\ufffd\ufffd\""},                                      // overlong '/'
      {"\xed\xa0\x80", "\"\ufffd\ufffd\ufffd\""},                            // a surrogate
      {"\xf8\x88\x80\x80\x80", "\"\ufffd\ufffd\ufffd\ufffd\ufffd\""},        // beyond four bytes
      {"\xc2\x9b", "\"\\u009b\""},                                           // a C1 control (CSI)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Json);
    EXPECT_EQ(cli::TJsonWriter::Quote(c.Utf8), c.Json);
  }
}

// Whether text holds a control character other than the line ends of the output itself.
bool HasControls(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7f) return true;
    if (b == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0 &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

TEST(InfoText, EveryMapTextOfTheDescriptionIsConverted) {
  auto net = testing::MakeNet(testing::TMapRecipe{});
  net->Header.TerrainNames[kFirstUserTerrain].Set("Caf\xe9\x1b[2J");
  net->Header.OverlayBitmap.Set("\x80\x9d.bmp");
  auto text = std::make_unique<TEnhString>();
  text->Text = "\x84K\xf6ln\x93\x07";
  text->LogFont.SetFace("Ar\x8a" "al\x1b");
  text->PointSize = 12;
  net->Texts.push_back(std::move(text));
  const std::string path = "/maps/\x1b[31mred.lem";

  const std::string info = cli::InfoText(*net, path);
  EXPECT_FALSE(HasControls(info)) << info;
  for (const char* expected : {"Map:             /maps/\\x1b[31mred.lem", "Overlay bitmap:  \u20ac\\x9d.bmp",
                               "8 Caf\u00e9\\x1b[2J #", "Texts:           1\n",
                               "\"\u201eK\u00f6ln\u201c\\x07\" at 0, 0, Ar\u0160al\\x1b 12 pt #000000"})
    EXPECT_NE(info.find(expected), std::string::npos) << "missing " << expected << "\n" << info;

  const std::string json = cli::InfoJson(*net, path);
  EXPECT_FALSE(HasControls(json)) << json;
  for (const char* expected : {"\"map\": \"/maps/\\u001b[31mred.lem\"", "\"overlayBitmap\": \"\u20ac\\u009d.bmp\"",
                               "\"name\": \"Caf\u00e9\\u001b[2J\"", "\"text\": \"\u201eK\u00f6ln\u201c\\u0007\"",
                               "\"font\": \"Ar\u0160al\\u001b\"", "\"pointSize\": 12"})
    EXPECT_NE(json.find(expected), std::string::npos) << "missing " << expected << "\n" << json;
}

}  // namespace
}  // namespace moravane
