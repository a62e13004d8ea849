// Animation script files: the written number form and lines, and what the reader makes of other
// notations, line ends, bad fields, blank and surplus lines, files too large and files it cannot open.
#include "animation/script_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/map_fixture.h"

namespace moravane {
namespace {

// The 23 characters are a sign column, one digit, the point, 14 decimals, E, the exponent's sign
// and four exponent digits. A value that is not negative has a blank in the sign column, and so
// does -0.0. Rounding can carry: 9.999999999999996 to 14 decimals becomes 10, so its exponent goes
// from 0 to 1.
TEST(ScriptFile, NumbersIn23Characters) {
  const std::pair<double, const char*> cases[] = {
      {1250, " 1.25000000000000E+0003"},
      {-300, "-3.00000000000000E+0002"},
      {0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {0.1, " 1.00000000000000E-0001"},
      {-2.5e-7, "-2.50000000000000E-0007"},
      {123456789012345678.0, " 1.23456789012346E+0017"},  // 15 significant digits, rounded
      {9.999999999999996, " 1.00000000000000E+0001"},
      {1e300, " 1.00000000000000E+0300"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FormatScriptNumber(value), text);
    EXPECT_EQ(FormatScriptNumber(value).size(), 23u);
  }
}

TEST(ScriptFile, LinesOfFiveNumbersEndedByCrLf) {
  const TPathFrame frames[2] = {{1250, -300, 0, 1750, -300}, {1, 2, 3, 4, 5}};
  // Heights given apart from the frames are written in place of each CameraZ, so 0 and 3 become
  // 150 and 160 while the other four numbers stay.
  const double heights[2] = {150, 160};
  const std::string text = ScriptText(frames, 2, heights);
  // Five numbers of 23, four single blanks between them and CR LF make 115 + 4 + 2 = 121
  // characters a line.
  ASSERT_EQ(text.size(), 2u * 121);
  EXPECT_EQ(text.substr(0, 121),
            " 1.25000000000000E+0003 -3.00000000000000E+0002  1.50000000000000E+0002"
            "  1.75000000000000E+0003 -3.00000000000000E+0002\r\n");
  TFrameBuffer read;
  EXPECT_EQ(ParseScript(text, read), TScriptEnd{});
  ASSERT_EQ(read.LastFrame, 1);
  EXPECT_EQ(read.Frames[0], (TPathFrame{1250, -300, 150, 1750, -300}));
  EXPECT_EQ(read.Frames[1], (TPathFrame{1, 2, 160, 4, 5}));
}

TEST(ScriptFile, AFrameThatKeepsItsTargetsHeightHasItAsASixthNumber) {
  const TPathFrame frames[2] = {{1, 2, 3, 4, 5, 120.5}, {6, 7, 8, 9, 10}};
  // Without separate heights each frame's own CameraZ is written. The sixth number adds a blank
  // and 23 characters, 121 + 24 = 145, and only to the line of the frame that has it, so lines of
  // one script may differ in length.
  const std::string text = ScriptText(frames, 2);
  EXPECT_EQ(text.substr(0, 145),
            " 1.00000000000000E+0000  2.00000000000000E+0000  3.00000000000000E+0000"
            "  4.00000000000000E+0000  5.00000000000000E+0000  1.20500000000000E+0002\r\n");
  EXPECT_EQ(text.size(), 145u + 121);
  TFrameBuffer read;
  EXPECT_EQ(ParseScript(text, read), TScriptEnd{});
  EXPECT_EQ(read.Frames[0], frames[0]);
  EXPECT_EQ(read.Frames[1], frames[1]);
  // A sixth field of another kind, like anything after the sixth, is no more than the rest of
  // its line.
  EXPECT_EQ(ParseScript("1 2 3 4 5 six 7\n1 2 3 4 5 6 seven\n", read), TScriptEnd{});
  // The buffer still holds 120.5 here from the parse before, so this also checks that reading a
  // frame clears a target height left from an earlier script.
  EXPECT_FALSE(read.Frames[0].TargetZ);
  EXPECT_EQ(read.Frames[1].TargetZ, 6);
}

TEST(ScriptFile, TheReaderTakesAnyRealNotation) {
  TFrameBuffer read;
  EXPECT_EQ(ParseScript("1250 -300.5 +7 .5 6.\n"
                        "\t1e3   2.5E-1 -0 00012 1.5e+2 extra fields 1 2\n"
                        "   \r\n"
                        "1 2 3 4 5",
                        read),
            TScriptEnd{});
  ASSERT_EQ(read.LastFrame, 2);  // the blank line is passed over; the last needs no line end
  EXPECT_EQ(read.Frames[0], (TPathFrame{1250, -300.5, 7, 0.5, 6}));
  // Leading zeros do not make a number octal: 00012 is twelve. Tabs and runs of blanks separate
  // fields as one blank does.
  EXPECT_EQ(read.Frames[1], (TPathFrame{1000, 0.25, 0, 12, 150}));
  EXPECT_EQ(read.Frames[2], (TPathFrame{1, 2, 3, 4, 5}));
}

TEST(ScriptFile, AFieldThatIsNotANumberEndsTheScript) {
  struct TCase {
    const char* Bad;
    TPathFrame Loaded;
  };
  // A field must be a number to its last character. Infinity, hexadecimal, a value beyond the
  // range of a double and an exponent without digits are refused too, though strtod would accept
  // some of these forms.
  const TCase cases[] = {
      {"1 2 abc 4 5", {1, 2, 0, 0, 0}},
      {"1 2 3", {1, 2, 3, 0, 0}},  // a short line
      {"1 2 3 4 5x", {1, 2, 3, 4, 0}},
      {"1 2 3 inf 5", {1, 2, 3, 0, 0}},
      {"1 2 3 0x10 5", {1, 2, 3, 0, 0}},
      {"1 2 3 1e999 5", {1, 2, 3, 0, 0}},
      {"1 2 3 4 1,5", {1, 2, 3, 4, 0}},
      {"- 2 3 4 5", {0, 0, 0, 0, 0}},
      {"1e 2 3 4 5", {0, 0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    TFrameBuffer read;
    EXPECT_EQ(ParseScript(std::string("9 9 9 9 9\r\n") + c.Bad + "\r\n7 7 7 7 7\r\n", read).BadLine, 2) << c.Bad;
    // The broken line still makes a frame: the numbers before the bad field are kept, and that
    // field and those after it are 0. The line of sevens is not read, so the last index is 1.
    ASSERT_EQ(read.LastFrame, 1) << c.Bad;
    EXPECT_EQ(read.Frames[1], c.Loaded) << c.Bad;
  }
}

TEST(ScriptFile, LinesEndAtCrLfOrCrAlone) {
  struct TCase {
    const char* Name;
    std::string End;
  };
  for (const TCase& c : {TCase{"CR LF", "\r\n"}, TCase{"LF", "\n"}, TCase{"CR", "\r"}}) {
    const std::string e = c.End;
    TFrameBuffer read;
    // A blank line, a line that is not five numbers, and what follows it unread.
    EXPECT_EQ(ParseScript("1 2 3 4 5" + e + e + "6 7 8 9 10" + e + "1 x" + e + "3 3 3 3 3" + e, read).BadLine, 4)
        << c.Name;
    ASSERT_EQ(read.LastFrame, 2) << c.Name;
    EXPECT_EQ(read.Frames[1], (TPathFrame{6, 7, 8, 9, 10})) << c.Name;
  }
  // Both kinds in one file, and a CR that ends the text.
  TFrameBuffer read;
  EXPECT_EQ(ParseScript("1 1 1 1 1\r2 2 2 2 2\n3 3 3 3 3\r\n\r4 4 4 4 4\r", read), TScriptEnd{});
  ASSERT_EQ(read.LastFrame, 3);
  EXPECT_EQ(read.Frames[3].CameraX, 4);
}

TEST(ScriptFile, AtMost721FramesAndEmptyScripts) {
  struct TCase {
    std::string After;  // what follows 721 frames
    int UnreadLine;
  };
  const TCase cases[] = {{"", 0}, {"\r\n  \r\n", 0}, {"721 0 0 0 0\r\n", 722}, {"\r\n \r\nabc\r\n", 724}};
  for (const TCase& c : cases) {
    std::string text;
    for (int i = 0; i < MaxFrames; ++i) text += std::to_string(i) + " 0 0 0 0\r\n";
    TFrameBuffer read;
    EXPECT_EQ(ParseScript(text + c.After, read), (TScriptEnd{0, c.UnreadLine, false})) << c.After;
    EXPECT_EQ(read.LastFrame, 720);
    EXPECT_EQ(read.Frames[720].CameraX, 720);
  }

  for (const char* empty : {"", "\r\n", "  \n\n", "\r\r"}) {
    TFrameBuffer read;
    EXPECT_EQ(ParseScript(empty, read), TScriptEnd{});
    // LastFrame is an index, so -1 means no frames, while 0 would mean one.
    EXPECT_EQ(read.LastFrame, -1);
  }
}

TEST(ScriptFile, WhatIsNotReadIsToldOnce) {
  TFrameBuffer frames;
  frames.LastFrame = 6;
  struct TCase {
    TScriptEnd End;
    std::string Warning;
  };
  const TCase cases[] = {
      {{}, ""},
      {{5, 0, false}, "f.srp: line 5 is not five numbers: the script ends there, after 7 frames"},
      {{0, 722, true}, "f.srp: line 722 and those after it are not read: a script holds at most 721 frames"},
      {{0, 0, true}, "f.srp: the file is longer than 16 MiB: what follows is not read, and the script ends after 7 frames"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ScriptEndWarning("f.srp", c.End, frames), c.Warning);
  frames.LastFrame = 0;
  EXPECT_EQ(ScriptEndWarning("f.srp", {1, 0, false}, frames),
            "f.srp: line 1 is not five numbers: the script ends there, after 1 frame");
}

TEST(ScriptFile, FilesThatCannotBeReadLoadAsEmptyScripts) {
  const std::string dir = testing::TestOutputDir();
  for (const std::string& path : {dir + "/no_such_script.srp", dir}) {
    TFrameBuffer read;
    // A value left from before shows that a failed load empties the buffer. The second path is a
    // folder, which exists but cannot be read as a script.
    read.LastFrame = 5;
    TResult<TScriptEnd> loaded = LoadScriptFile(path, read);
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().Message().find(path), std::string::npos) << loaded.Error().Message();
    EXPECT_EQ(read.LastFrame, -1);
  }
  // A written file reads back, and a bad field is told by its line.
  const std::string path = dir + "/bad_field.srp";
  const TPathFrame frames[3] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};
  ASSERT_TRUE(WriteScriptFile(path, frames, 3, nullptr));
  TFrameBuffer read;
  TResult<TScriptEnd> loaded = LoadScriptFile(path, read);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.Value(), TScriptEnd{});
  EXPECT_EQ(read.LastFrame, 2);
  EXPECT_EQ(read.Frames[2], frames[2]);
  // The temporary stream closes at the end of this statement, so the added line is in the file
  // before it is loaded again.
  std::ofstream(path, std::ios::app) << "1 2 x 4 5\r\n";
  loaded = LoadScriptFile(path, read);
  ASSERT_TRUE(loaded);
  // A bad field is no failure of the load: the result holds a value that names the line, and the
  // partly read frame counts as the fourth.
  EXPECT_EQ(loaded.Value().BadLine, 4);
  EXPECT_EQ(read.LastFrame, 3);

  // The last frame needs no line end after it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "1 2 3 4 5\r\n6 7 8 9 10";
  loaded = LoadScriptFile(path, read);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.Value(), TScriptEnd{});
  EXPECT_EQ(read.LastFrame, 1);
  EXPECT_EQ(read.Frames[1], (TPathFrame{6, 7, 8, 9, 10}));

  // Past the size limit: blanks up to it, a frame across it, and one after it.
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "1 2 3 4 5\r\n6 7 8 9 10\r\n";
    // Each filler line is 1024 bytes with its CR LF. Being blank, it adds size without adding
    // frames, so the frame limit plays no part.
    const std::string blanks = std::string(1022, ' ') + "\r\n";
    while (out.tellp() < static_cast<std::streamoff>(kMaxScriptBytes - 4)) out << blanks;
    out << "11 12 13 14 15\r\n16 17 18 19 20\r\n";
  }
  loaded = LoadScriptFile(path, read);
  ASSERT_TRUE(loaded);
  // Reaching the size limit is also a successful load. Only the flag is set, with no bad or unread
  // line, and the two frames ahead of the blanks are kept.
  EXPECT_EQ(loaded.Value(), (TScriptEnd{0, 0, true}));
  EXPECT_EQ(read.LastFrame, 1);
}

}  // namespace
}  // namespace moravane
