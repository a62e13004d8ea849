/*
 * Runs TViewerSession from FormCreate to FormDestroy with scripted dialogs, progress display and
 * editor, and checks what the user is told and which bytes end up on disk. A test sets the
 * fixture's answers, calls Session() for a new session, then FormCreate, perhaps some commands,
 * and FormDestroy. The map file is then compared with the bytes it was made from, because the
 * session writes the view settings back in FormDestroy and not earlier. Dialogs, Log and
 * EditorCalls belong to the fixture, so they add up over the sessions of one test unless it resets
 * them.
 */
#include "app/viewer_session.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/hill_map.h"
#include "params/relief_view.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_status.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;
using testing::Aim;
using testing::Hill;
using testing::HillBytes;
using testing::LayoutOf;
using testing::Poke;
using testing::ReadBytes;
using testing::TMapRecipe;
using testing::TScriptedDialogs;
using testing::WriteBytes;

// Samples every seventh pixel in both directions: an 800 by 600 picture takes 115 columns by 86
// rows, 9890 pixels. False proves that some pixel is not white; true speaks only for the pixels
// sampled, and is also the answer for a picture of no size.
bool AllWhite(const TBitmap& picture) {
  for (int y = 0; y < picture.Height(); y += 7)
    for (int x = 0; x < picture.Width(); x += 7)
      if (picture.GetPixel(x, y) != 0xFFFFFF) return false;
  return true;
}

// One start-up with scripted dialogs, a scripted progress display and an editor that answers
// OK (applying Change to the working copy) or Cancel.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = fs::path(testing::TestOutputDir()) / "app_session" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run would upset the tests that count the folder's entries or expect
    // a file to be missing.
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  void TearDown() override {
    std::error_code ec;
    // Gives back the write permission that the read-only test takes away, even after a fatal
    // assertion. The error code keeps a test without a map.lem from throwing here.
    fs::permissions(Folder / "map.lem", fs::perms::owner_read | fs::perms::owner_write, ec);
  }

  fs::path WriteMap(const std::vector<std::uint8_t>& bytes, const std::string& name = "map.lem") {
    WriteBytes(Folder / name, bytes);
    return Folder / name;
  }

  // Builds a new session and drops the previous one, so a reference from an earlier call dangles
  // afterwards. CancelAfter and CancelWhile are handed to the status factory here and must be set
  // before the call. The editor lambda reads EditorAnswer, Change and ChangeRelief through the
  // fixture each time it runs, so a test may alter those between commands.
  TViewerSession& Session(const TDisplay& display = TDisplay::TrueColour()) {
    Session_ = std::make_unique<TViewerSession>(display, Dialogs, TScriptedStatus::Factory(Log, CancelAfter, CancelWhile),
                                                [this](TViewNet& net, TMapHeader& work) {
                                                  ++EditorCalls;
                                                  // Cancel still counts as a call, but leaves both the
                                                  // net and the working copy as they were.
                                                  if (!EditorAnswer) return false;
                                                  if (Change) Change(work);
                                                  // The edited working copy reaches the net only here,
                                                  // on OK.
                                                  net.Header = work;
                                                  if (ChangeRelief) {
                                                    TReliefSettings relief = net.Relief();
                                                    ChangeRelief(relief);
                                                    // An EXPECT, as a fatal assertion returns void and
                                                    // would not compile in a lambda that returns bool.
                                                    EXPECT_TRUE(net.SetRelief(relief));
                                                    // Keeps the companion's content in step with the
                                                    // net: the relief read back from disk after
                                                    // FormDestroy comes from there.
                                                    StoreRelief(relief, net.Companion.Content);
                                                  }
                                                  return true;
                                                });
    return *Session_;
  }

  bool StatusCaptionShown(const std::string& caption) const {
    return std::find(Log->Events.begin(), Log->Events.end(), "caption:" + caption) != Log->Events.end();
  }

  fs::path Folder;
  // An open or save dialog with no answer queued counts as cancelled.
  TScriptedDialogs Dialogs;
  // Shared with the status displays, which record their captions and their making and ending in
  // it.
  std::shared_ptr<TStatusLog> Log = std::make_shared<TStatusLog>();
  long long CancelAfter = -1;  // the scripted status cancels at this message pass...
  std::string CancelWhile;     // ...counting only those while its second line shows this
  bool EditorAnswer = true;
  int EditorCalls = 0;
  // Left empty, the editor answers OK without changing anything.
  std::function<void(TMapHeader&)> Change;
  std::function<void(TReliefSettings&)> ChangeRelief;  // what the editor's relief controls do

 private:
  // Declared last and so destroyed first, while the dialogs, the log and the members its editor
  // lambda uses still exist.
  std::unique_ptr<TViewerSession> Session_;
};

TEST_F(SessionTest, CancellingTheOpenDialogQuitsWithoutTouchingAnyFile) {
  const auto bytes = HillBytes(false);
  const fs::path map = WriteMap(bytes);
  // The time stamp shows up a rewrite with the very same bytes, which comparing the contents would
  // miss.
  const auto stamp = fs::last_write_time(map);
  TViewerSession& s = Session();

  EXPECT_EQ(s.FormCreate(), TStartOutcome::Quit);
  s.FormDestroy();

  ASSERT_EQ(Dialogs.OpenAsked.size(), 1u);
  EXPECT_EQ(Dialogs.OpenAsked[0].Filter, "Landscape Map|*.LEM");
  EXPECT_EQ(Dialogs.OpenAsked[0].DefaultExtension, "lem");
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_EQ(EditorCalls, 0);
  EXPECT_EQ(Log->Created, 0);
  EXPECT_EQ(ReadBytes(map), bytes);
  EXPECT_EQ(fs::last_write_time(map), stamp);
  // One entry: the map itself, with no temporary or companion file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

TEST_F(SessionTest, StartUpLoadsEditsDrawsAndWritesTheViewBackMarkedValid) {
  // A map without valid view settings: the loader gives it the default view.
  const auto bytes = HillBytes(false);
  const fs::path map = WriteMap(bytes);
  Dialogs.OpenAnswers.push_back(map.string());
  Change = [](TMapHeader& h) {
    Aim(h);
    h.LightAzimuth = 123;
  };
  TDisplay wide;
  wide.SetDesktopSize(1920, 1080);
  TViewerSession& s = Session(wide);

  ASSERT_EQ(s.FormCreate(), TStartOutcome::Running);
  EXPECT_EQ(s.MapFileName, map.string());
  EXPECT_EQ(EditorCalls, 1);
  ASSERT_NE(s.Frames, nullptr);
  EXPECT_EQ(s.Frames->LastFrame, 0);
  EXPECT_FALSE(s.ScriptLoaded);
  EXPECT_EQ(s.ViewNet.ControlSize.Width, 800);
  EXPECT_EQ(s.ViewNet.ControlSize.Height, 600);
  EXPECT_EQ(s.ViewNet.Picture.Width(), 800);  // the view's size, not the desktop's
  EXPECT_EQ(s.ViewNet.Picture.Height(), 600);
  EXPECT_TRUE(StatusCaptionShown("Loading Status"));
  EXPECT_TRUE(StatusCaptionShown("Drawing Status"));
  EXPECT_FALSE(AllWhite(s.ViewNet.Picture));
  EXPECT_EQ(s.WorkHeader.LightAzimuth, 123);
  EXPECT_EQ(s.ViewNet.Header.LightAzimuth, 123);
  EXPECT_EQ(ReadBytes(map), bytes);  // nothing is written before the end

  s.FormDestroy();
  const auto after = ReadBytes(map);
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after[2], 'D');
  TMapHeader written;
  // Copied out of the byte vector rather than cast, so that the fields are read from a properly
  // aligned header.
  std::memcpy(&written, after.data(), kMapHeaderSize);
  EXPECT_EQ(written.LightAzimuth, 123);
  EXPECT_EQ(written.Magnification, 50);  // a default of the view it had none of
  // Only the header may differ; all that follows it must come back byte for byte. The size
  // assertion above keeps this comparison from running past the end of bytes.
  EXPECT_TRUE(std::equal(after.begin() + kMapHeaderSize, after.end(), bytes.begin() + kMapHeaderSize));
  EXPECT_EQ(s.WorkHeader.ViewValid, 'D');
  EXPECT_EQ(s.Frames, nullptr);
  EXPECT_TRUE(Dialogs.Messages.empty());
}

// Each row starts a session on the same map file, which carries over from row to row; only the
// companion is set up afresh.
TEST_F(SessionTest, TheCompanionsReliefIsDrawnAndGoesBackWithTheView) {
  const fs::path map = WriteMap(HillBytes(true));
  const fs::path companion = map.string() + ".json";
  struct TCase {
    const char* What;
    // Without a value no companion file is made, which is not the same as an empty one.
    std::optional<std::string> Companion;  // beside the map at start-up
    bool EditRelief;
    std::optional<std::string> Told;  // a warning at start-up
    TReliefSettings Drawn;            // what the view net draws with after start-up
    bool CompanionAfter;              // a companion file beside the map at the end
  };
  const std::string stored =
      R"({"format": "moravane-companion", "version": 1, "relief": {"shadows": true, "skyView": 0.3}, "x": 1})";
  const TCase cases[] = {
      {"no companion, the relief left off: none is made", std::nullopt, false, std::nullopt, {}, false},
      {"the companion's relief", stored, false, std::nullopt, {true, 0.3, "", 0}, true},
      {"the relief edited goes into a new companion", std::nullopt, true, std::nullopt, {false, 0.5, "grey", 0}, true},
      {"a damaged companion is told and left alone", std::string("{\n\"format\": 3"), false,
       std::string("map.lem.json: is not valid JSON"), {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Takes away what the previous row left; a companion that is not there is no error.
    fs::remove(companion);
    if (c.Companion) WriteBytes(companion, std::vector<std::uint8_t>(c.Companion->begin(), c.Companion->end()));
    Dialogs.Messages.clear();
    Change = [](TMapHeader& h) { Aim(h); };
    // The hook outlives the iteration, so without this reset a row after an editing one would edit
    // the relief too.
    ChangeRelief = nullptr;
    if (c.EditRelief) ChangeRelief = [](TReliefSettings& r) { r.SkyView = 0.5, r.ColourRamp = "grey"; };
    TViewerSession& s = Session();
    ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);
    if (c.Told) {
      ASSERT_EQ(Dialogs.Messages.size(), 1u);
      EXPECT_NE(Dialogs.Messages[0].Text.find(*c.Told), std::string::npos) << Dialogs.Messages[0].Text;
    } else {
      // The streamed text is evaluated only when the check fails, and then there is a first
      // message to show.
      EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
    }
    EXPECT_EQ(s.ViewNet.Relief(), c.Drawn);
    s.FormDestroy();
    EXPECT_EQ(fs::exists(companion), c.CompanionAfter);
    if (c.Companion) {
      const auto after = ReadBytes(companion);
      const std::string text(after.begin(), after.end());
      // The stored companion has a key "x" outside its relief; finding it afterwards shows that
      // the session keeps entries it does not use itself.
      if (c.Told) EXPECT_EQ(text, *c.Companion) << "a damaged companion is never written over";
      else EXPECT_NE(text.find("\"x\": 1"), std::string::npos) << text;
    }
    if (c.EditRelief) {
      // Loads the map into a fresh net, so the relief compared, sky view 0.5 with the "grey" ramp,
      // can only have come from disk.
      TNet back;
      ASSERT_TRUE(LoadMapFile(back, map.string()));
      EXPECT_EQ(ReliefSettingsOf(back.Companion.Content), c.Drawn);
    }
  }
}

TEST_F(SessionTest, AReadOnlyMapGivenOnTheCommandLineIsShownAndLeftAlone) {
  const auto bytes = HillBytes();
  const fs::path map = WriteMap(bytes);
  fs::permissions(map, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Gives the session a changed view, so that there is something it might want to write.
  Change = [](TMapHeader& h) { h.LightAltitude = 10; };
  TViewerSession& s = Session();

  ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);
  EXPECT_TRUE(Dialogs.OpenAsked.empty());  // the map was given: no open dialog
  EXPECT_FALSE(AllWhite(s.ViewNet.Picture));
  s.FormDestroy();

  EXPECT_EQ(ReadBytes(map), bytes);
  EXPECT_TRUE(Dialogs.Messages.empty());  // read-only is the user's choice, not a fault
}

TEST_F(SessionTest, ARefusedMapShowsItsReasonQuitsAndIsNeverWritten) {
  const TMapRecipe recipe = Hill();
  auto damaged = HillBytes();
  // Overwrites the stored count at the offset the layout gives; the expected reason quotes the
  // same number, 1000, so the refusal must come from this field.
  Poke<std::int32_t>(damaged, LayoutOf(recipe).HeightsCount, 1000);
  auto wrongVersion = HillBytes();
  Poke<std::uint16_t>(wrongVersion, 0, 0x0010);
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    const char* Reason;
  } cases[] = {
      {"damaged", damaged, "heights count 1000"},
      {"wrong version", wrongVersion, "map.lem: not a landscape map of a known version"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path map = WriteMap(c.Bytes);
    // Messages and editor calls add up over sessions: without the reset the second row would find
    // two messages instead of one.
    Dialogs = {};
    EditorCalls = 0;
    TViewerSession& s = Session();

    EXPECT_EQ(s.FormCreate(map.string()), TStartOutcome::Quit);
    // Called after Quit as well, since this is the step that writes a map back and must leave a
    // refused one alone.
    s.FormDestroy();

    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Kind, TMessageKind::Error);
    EXPECT_NE(Dialogs.Messages[0].Text.find(c.Reason), std::string::npos) << Dialogs.Messages[0].Text;
    EXPECT_EQ(EditorCalls, 0);
    EXPECT_EQ(ReadBytes(map), c.Bytes);
  }
}

TEST_F(SessionTest, CancelledLoadingQuitsSilentlyAndWritesNothing) {
  const auto bytes = HillBytes();
  const fs::path map = WriteMap(bytes);
  // With CancelWhile empty every message pass counts, so loading itself is cut short.
  CancelAfter = 0;
  TViewerSession& s = Session();

  EXPECT_EQ(s.FormCreate(map.string()), TStartOutcome::Quit);
  s.FormDestroy();

  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_EQ(EditorCalls, 0);
  // The status display must also be taken down when loading is abandoned.
  EXPECT_EQ(Log->Created, Log->Destroyed);
  EXPECT_EQ(ReadBytes(map), bytes);
}

TEST_F(SessionTest, AFileThatCannotBeOpenedIsReportedAndTheWindowOpensWithoutAMap) {
  // A folder with a map's name exists but cannot be read as a file, unlike the missing path beside
  // it. Both end in NoMap, where a file that opens but is refused ends in Quit.
  fs::create_directories(Folder / "folder.lem");
  for (const fs::path& path : {Folder / "missing.lem", Folder / "folder.lem"}) {
    SCOPED_TRACE(path.string());
    Dialogs = {};
    Dialogs.OpenAnswers.push_back(path.string());
    TViewerSession& s = Session();

    EXPECT_EQ(s.FormCreate(), TStartOutcome::NoMap);
    EXPECT_FALSE(s.HasMap());
    s.FormDestroy();

    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Kind, TMessageKind::Error);
    EXPECT_NE(Dialogs.Messages[0].Text.find(path.filename().string()), std::string::npos) << Dialogs.Messages[0].Text;
    EXPECT_EQ(EditorCalls, 0);
  }
  // Trying to open a missing file must not create it.
  EXPECT_FALSE(fs::exists(Folder / "missing.lem"));
}

// A window without a map opens one later: a cancelled choice or a refused map leaves it without;
// a map whose editing is cancelled is drawn with its own view, which Home goes back to.
TEST_F(SessionTest, AWindowWithoutAMapOpensOneLater) {
  Dialogs.OpenAnswers.push_back((Folder / "missing.lem").string());
  TViewerSession& s = Session();
  ASSERT_EQ(s.FormCreate(), TStartOutcome::NoMap);

  EXPECT_FALSE(s.OpenMapLater());  // the dialog cancelled
  // A file that opens but holds no map: OpenMapLater returns false and the window stays as it was,
  // before the editor is ever asked.
  WriteBytes(Folder / "junk.lem", std::vector<std::uint8_t>(64, 0x5A));
  Dialogs.OpenAnswers.push_back((Folder / "junk.lem").string());
  EXPECT_FALSE(s.OpenMapLater());
  EXPECT_FALSE(s.HasMap());
  EXPECT_EQ(EditorCalls, 0);

  // Cancelling the editor here still leaves the map open and drawn, whereas at start-up the same
  // answer quits.
  EditorAnswer = false;
  Dialogs.OpenAnswers.push_back(WriteMap(HillBytes()).string());
  EXPECT_TRUE(s.OpenMapLater());
  EXPECT_TRUE(s.HasMap());
  EXPECT_EQ(EditorCalls, 1);
  EXPECT_FALSE(AllWhite(s.ViewNet.Picture));
  // The map's bytes carry the view that Aim sets, so a header aimed here gives the pose to expect.
  // Only the poses are compared, as the other fields of this header stay zero.
  TMapHeader aimed{};
  Aim(aimed);
  EXPECT_EQ(s.HomeView(), PoseOf(aimed));
  EXPECT_EQ(PoseOf(s.ViewNet.Header), PoseOf(aimed));
}

// Quitting at the parameters comes after a successful load, so FormDestroy still writes the
// default view the loader supplied, marked valid; a refused or cancelled load writes nothing.
TEST_F(SessionTest, ParametersCancelledAtStartUpQuitButTheLoadedMapIsWrittenBack) {
  const auto bytes = HillBytes(false);
  const fs::path map = WriteMap(bytes);
  EditorAnswer = false;
  TViewerSession& s = Session();

  EXPECT_EQ(s.FormCreate(map.string()), TStartOutcome::Quit);
  EXPECT_FALSE(StatusCaptionShown("Drawing Status"));
  s.FormDestroy();

  const auto after = ReadBytes(map);
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after[2], 'D');
}

TEST_F(SessionTest, AMapChangedOnDiskMeanwhileIsNotWrittenAndTheUserIsTold) {
  const auto bytes = HillBytes();
  auto otherHeader = bytes;
  // Flipping a bit makes the byte differ whatever it held, while the file keeps its size. The
  // second variant is the reverse case: the same header with one byte missing at the end.
  otherHeader[49] ^= 0x01;  // LightAzimuth as another program wrote it
  const std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
  for (const auto& changed : {otherHeader, shorter}) {
    const fs::path map = WriteMap(bytes);
    Dialogs = {};
    TViewerSession& s = Session();
    ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);
    // The change has to fall between loading and FormDestroy, which compares the file with what
    // was loaded before writing.
    WriteBytes(map, changed);

    s.FormDestroy();

    EXPECT_EQ(ReadBytes(map), changed);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Kind, TMessageKind::Warning);
    EXPECT_NE(Dialogs.Messages[0].Text.find("has changed since the map was loaded"), std::string::npos);
  }

  // A map removed meanwhile is not made again.
  const fs::path map = WriteMap(bytes);
  Dialogs = {};
  TViewerSession& s = Session();
  ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);
  fs::remove(map);
  s.FormDestroy();
  EXPECT_FALSE(fs::exists(map));
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(SessionTest, AWriteBackThatFailsSaysSoAndLeavesTheMapAsItWas) {
  const auto bytes = HillBytes(false);
  const fs::path map = WriteMap(bytes);
  TViewerSession& s = Session();
  ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);

  // A file size limit below the map's size makes the write fail, for root as for anyone.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered, as a process may raise that again up to the hard limit without
  // special rights.
  rlimit small = saved;
  small.rlim_cur = 512;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
  // session can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  s.FormDestroy();
  // Put back before any assertion, which could otherwise leave the test program under the small
  // limit and break its own output files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(ReadBytes(map), bytes);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Kind, TMessageKind::Warning);
  // A search from the end limited to position 0 finds the text only at the very start, so this
  // checks how the message begins.
  EXPECT_EQ(Dialogs.Messages[0].Text.rfind("The view settings were not saved in the map file.", 0), 0u);
  EXPECT_NE(Dialogs.Messages[0].Text.find(map.string()), std::string::npos) << Dialogs.Messages[0].Text;
}

TEST_F(SessionTest, PictureCommands) {
  const auto bytes = HillBytes();
  const fs::path map = WriteMap(bytes);
  // The 256-colour display is what makes the picture indexed, and with it the saved bitmap 8-bit.
  TViewerSession& s = Session(TDisplay::Palette256());
  ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);
  ASSERT_TRUE(s.ViewNet.Picture.IsIndexed());

  // Cancelled: nothing is written.
  s.SavePictureAsClick();
  ASSERT_EQ(Dialogs.SaveAsked.size(), 1u);
  EXPECT_EQ(Dialogs.SaveAsked[0].Filter, "BMP file|*.bmp");
  EXPECT_EQ(Dialogs.SaveAsked[0].DefaultExtension, "bmp");  // for a name typed without one
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);

  // Written exactly under the name the dialog gives; an 8-bit bitmap for an 8-bit picture.
  Dialogs.SaveAnswers.push_back((Folder / "picture").string());
  s.SavePictureAsClick();
  const auto picture = ReadBytes(Folder / "picture");
  // The BMP file header takes 14 bytes and the usual info header 40, 54 in all. More than that
  // makes the reads below valid; the bit count lies 14 bytes into the info header, at 28.
  ASSERT_GT(picture.size(), 54u);
  EXPECT_EQ(picture[0], 'B');
  EXPECT_EQ(picture[1], 'M');
  EXPECT_EQ(picture[28], 8);  // bits per pixel
  EXPECT_FALSE(fs::exists(Folder / "picture.bmp"));
  EXPECT_EQ(s.MapFileName, map.string());

  // Never over the map itself: refused with a message.
  Dialogs.SaveAnswers.push_back(map.string());
  s.SavePictureAsClick();
  EXPECT_EQ(ReadBytes(map), bytes);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Kind, TMessageKind::Error);

  s.SavePictureClick();
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[1].Kind, TMessageKind::Information);
  EXPECT_EQ(Dialogs.Messages[1].Text, "Function not implemented");

  s.ContentsClick();
  EXPECT_EQ(Dialogs.HelpTopics, std::vector<int>{1});
}

TEST_F(SessionTest, ParametersRedrawOnlyOnOk) {
  const fs::path map = WriteMap(HillBytes());
  TViewerSession& s = Session();
  ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);
  // Start-up has already shown status displays, so the checks below count from here.
  const int statuses = Log->Created;

  EditorAnswer = false;
  EXPECT_FALSE(s.ParametersClick());
  EXPECT_EQ(Log->Created, statuses);

  EditorAnswer = true;
  Change = [](TMapHeader& h) { h.Background = 140; };  // black
  EXPECT_TRUE(s.ParametersClick());
  EXPECT_EQ(Log->Created, statuses + 1);
  EXPECT_EQ(s.ViewNet.Picture.GetPixel(0, 0), 0u);
  // One call at start-up, one cancelled and one answered OK.
  EXPECT_EQ(EditorCalls, 3);
}

TEST_F(SessionTest, WhatTheDrawingWentWithoutIsToldOnceAndNoViewEveryTime) {
  const fs::path map = WriteMap(HillBytes());
  // Starts with a bitmap's signature but ends within its header, so the file is found and then
  // fails to be read.
  WriteBytes(Folder / "broken.bmp", {'B', 'M', 1, 2, 3});
  Change = [](TMapHeader& h) {
    h.ColourScheme = 11;  // "BMP Overlay"
    h.OverlayBitmap.Set("broken.bmp");  // found beside the map
  };
  TViewerSession& s = Session();
  ASSERT_EQ(s.FormCreate(map.string()), TStartOutcome::Running);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Kind, TMessageKind::Warning);
  EXPECT_NE(Dialogs.Messages[0].Text.find("broken.bmp"), std::string::npos);

  // Read again on the next OK, and not told again.
  s.ViewNet.ReloadOverlay = true;
  EXPECT_TRUE(s.ParametersClick());
  EXPECT_EQ(Dialogs.Messages.size(), 1u);

  // No view: told each time, and the picture stays as it was.
  Change = [](TMapHeader& h) {
    h.ColourScheme = 3;
    h.CameraX = 0.0, h.CameraY = 0.0, h.CameraZ = 0.0;
  };
  // The overlay warning was the first message. Two OKs with the unusable camera must bring the
  // count to 2 and then 3, each time with true returned, because the editor was answered OK even
  // though nothing was drawn.
  for (std::size_t told = 2; told <= 3; ++told) {
    EXPECT_TRUE(s.ParametersClick());
    ASSERT_EQ(Dialogs.Messages.size(), told);
    EXPECT_EQ(Dialogs.Messages.back().Kind, TMessageKind::Warning);
    EXPECT_EQ(Dialogs.Messages.back().Text.rfind("The picture was not drawn: the camera", 0), 0u)
        << Dialogs.Messages.back().Text;
  }

  // A cancelled drawing says nothing.
  Change = [](TMapHeader& h) { Aim(h); };
  CancelAfter = 0;
  // Passes during loading do not count, so the map loads and the cancel falls in the drawing;
  // FormCreate therefore still ends in Running.
  CancelWhile = "Drawing Surface";
  // Replaces the session behind s, which must not be used from here on. The messages are not
  // reset, so the count stays at 3.
  TViewerSession& cancelled = Session();
  ASSERT_EQ(cancelled.FormCreate(map.string()), TStartOutcome::Running);
  EXPECT_EQ(Dialogs.Messages.size(), 3u);
}

}  // namespace
}  // namespace moravane
