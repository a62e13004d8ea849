// The "Projection Parameters" dialog driven through its controls, as a user drives it: what it
// shows when it opens, Cancel after every control was moved, OK, the height fields, clicks on the
// plan image, the live preview, the swatches, help and hints.

#include <cmath>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "support/scripted_dialogs.h"
#include "params/ui/edit_parameters.h"
#include "params/ui/hint_switch.h"
#include "params/ui/location_box.h"
#include "params/ui/preview_box.h"
#include "params/ui/proj_parms.h"
#include "params/ui/spin_edit.h"
#include "params/ui/swatch.h"
#include "support/map_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace moravane {
namespace {

using moravane::testing::TScriptedDialogs;

// The header's raw bytes, copied out. Comparing two such copies covers the whole struct, also
// fields that no control shows, so a test can claim "nothing changed" without naming them one by
// one.
std::vector<std::uint8_t> BytesOf(const TMapHeader& h) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&h);
  return {p, p + sizeof h};
}

// A loaded 64 x 40 map with view settings of every kind, and the main window's working copy.
struct TMap {
  // The settings are written into Net.Header after FillNet has built the net, and copied to Work
  // last. Both headers therefore start equal byte for byte, which the Cancel and OK tests rely on.
  // A new setting belongs above the copy, or only the net would have it.
  explicit TMap(const TDisplay& display = TDisplay::TrueColour()) : Net(display) {
    moravane::testing::TMapRecipe recipe;
    recipe.Cols = 64;
    recipe.Rows = 40;
    recipe.ExtentX = 12000;  // with NetScale 10 the grid spans -6000..6000, the map's width
    recipe.ExtentY = 7500;
    recipe.Height = [](int row, int col) { return static_cast<std::int16_t>(3000 + 50 * row + 30 * col - (row * col) % 400); };
    moravane::testing::FillNet(Net, recipe);
    TMapHeader& h = Net.Header;
    h.MapWidth = 12000;
    h.MapHeight = 7500;
    h.VerticalScale = Real48::From(1.25L);
    h.Perspective = Real48::From(1.5L);
    h.Magnification = 40;
    // Pans are stored as fractions of the picture, with the opposite sign to the scroll bars: 0.1
    // x 225 = 22.5 gives the bar's 22 and 0.05 x 169 = 8.45 gives -8, on a preview of 225 x 169
    // pixels.
    h.PanX = Real48::From(-0.1L);
    h.PanY = Real48::From(0.05L);
    h.LightAltitude = 35;
    h.LightAzimuth = 315;
    h.ColourScheme = kSchemeSummer;
    h.GridColour = kGridGrey;
    h.Background = kBackgroundFractalSky;
    h.CloudDensity = 100;
    h.DrawOverlays = 1;
    h.CameraX = 5000;
    h.CameraY = -3000;
    // A negative height marks a camera or target that was never positioned, so the dialog has to
    // propose one. 0 would count as a stored height.
    h.CameraZ = -1;
    h.TargetX = 0;
    h.TargetY = 0;
    h.TargetZ = -1;
    // Red is the low byte and blue the high one. The step adds 1 to red, 3 to green and 5 to blue
    // for each terrain: terrain 3 is red 0x60 + 3, green 0x40 + 9, blue 0x20 + 15. Up to terrain
    // 23 no byte overflows into the next, so a test can work out every channel by itself.
    for (int t = 0; t < kTerrainCount; ++t) h.TerrainColours[t] = static_cast<std::uint32_t>(0x204060 + t * 0x050301);
    h.TerrainNames[8].Set("Heather");
    Work = h;
  }
  TViewNet Net;
  TMapHeader Work{};
};

// The dialog opened over the map, on the screen.
struct TOpenDialog {
  // The constructor's body runs after all members exist, so Dialog is complete when it is shown.
  // Nothing blocks: the test goes on beside the open dialog and has to turn the event loop itself
  // where it needs a repaint.
  TOpenDialog() { Dialog.show(); }
  TMap Map;
  TScriptedDialogs Dialogs;
  // Declared last on purpose: it is built from Map and Dialogs and keeps using them while open.
  // Members are built in order and destroyed in reverse, so both outlive the dialog.
  TProjParms Dialog{nullptr, Map.Net, Map.Work, Dialogs};
};

// Looks a control up by object name among all descendants, also those on notebook pages that are
// not in front. A wrong name or a wrong type ends the program through qFatal, so callers use the
// result without a null check.
template <typename T>
T* Find(QWidget* dialog, const char* name) {
  T* w = dialog->findChild<T*>(QString::fromLatin1(name));
  if (w == nullptr) qFatal("no control %s", name);
  return w;
}

// Runs EditParameters and, once its dialog is up, does what the user does.
bool RunEditor(TMap& map, TScriptedDialogs& dialogs, const std::function<void(TProjParms&)>& user) {
  // Queued before EditParameters starts, because that call blocks in the dialog's own event loop;
  // the loop then runs this lambda as soon as it turns. The captures by reference hold since this
  // function is still waiting below.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TProjParms*>(QApplication::activeModalWidget());
    if (dialog == nullptr) qFatal("the dialog is not up");
    user(*dialog);
  });
  // Comes back only when the dialog is closed, so the user function has to end with a click on
  // BitBtn1 (OK, true) or BitBtn2 (Cancel, false), or with a key that does the same.
  return EditParameters(nullptr, map.Net, map.Work, dialogs);
}

void Click(QWidget* dialog, const char* button) { QTest::mouseClick(Find<QPushButton>(dialog, button), Qt::LeftButton); }

// Selecting everything first makes the first key replace the old text instead of adding to it. The
// keys arrive one at a time, so the field reacts to each intermediate value as it would for a
// person.
void Type(TSpinEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Everything a user can move, moved.
void MoveEveryControl(TProjParms& d) {
  Find<QSlider>(&d, "ScaleSlider")->setValue(200);
  Find<QSlider>(&d, "MagSlider")->setValue(12);
  Find<QSlider>(&d, "PerspectiveSlider")->setValue(420);
  Find<QScrollBar>(&d, "PanXScroll")->setValue(-150);
  Find<QScrollBar>(&d, "PanYScroll")->setValue(90);
  Type(Find<TSpinEdit>(&d, "ViewAlt"), QStringLiteral("2500"));
  Type(Find<TSpinEdit>(&d, "TargetAlt"), QStringLiteral("40"));
  Type(Find<TSpinEdit>(&d, "LightAlt"), QStringLiteral("80"));
  QTest::keyClick(Find<TSpinEdit>(&d, "LightAz"), Qt::Key_Up);
  // The projection defaults may move the sliders set above, so the magnification is set again
  // afterwards. The 22 is what the Cancel test looks for in the model as proof that the moves
  // arrived.
  Click(&d, "SetProjDefaults");
  Find<QSlider>(&d, "MagSlider")->setValue(22);
  auto* loc = Find<TLocationBox>(&d, "LocPaintBox");
  QTest::mouseClick(loc, Qt::LeftButton, {}, QPoint(60, 70));
  QTest::mouseClick(loc, Qt::RightButton, {}, QPoint(200, 30));
  Find<QComboBox>(&d, "SchemesBox")->setCurrentIndex(0);
  Find<QComboBox>(&d, "GridBox")->setCurrentIndex(3);
  Find<QComboBox>(&d, "BackgroundBox")->setCurrentIndex(0);
  Find<QSlider>(&d, "CloudDensitySlider")->setValue(3);
  Find<QSlider>(&d, "SnowLevel")->setValue(60);
  Find<QSlider>(&d, "SkyViewSlider")->setValue(80);
  Find<QComboBox>(&d, "ColourRampBox")->setCurrentIndex(2);
  for (const char* check : {"PlotOverlayCheck", "AreaSampleCheck", "PlotText", "ShowHints", "ShadowsCheck"})
    Find<QCheckBox>(&d, check)->click();
  // Takes the first scripted open answer; "Load" at the end takes the second. The order of the
  // caller's OpenAnswers has to match: overlay picture first, colour file after it.
  Click(&d, "GetOverlay");
  // A swatch has to be selected before the three colour sliders are moved, as they work on the
  // selected terrain's colour.
  QTest::mouseClick(Find<TSwatch>(&d, "Shape7"), Qt::LeftButton);
  Find<QSlider>(&d, "RedSlide")->setValue(1);
  Find<QSlider>(&d, "GreenSlide")->setValue(2);
  Find<QSlider>(&d, "BlueSlide")->setValue(3);
  QTest::keyClicks(Find<QLineEdit>(&d, "Edit9"), QStringLiteral("Bog"));
  Click(&d, "Defaults");
  // "Save" comes before "Load" because the caller scripts the same path for both: the file that is
  // loaded is the one just written.
  Click(&d, "Save");
  Click(&d, "Load");
}

// Gives a test an empty folder of its own. Whatever an earlier run left under that name is deleted
// first, so two tests must not share a name, and a file found there afterwards was written by the
// present run.
std::string Folder(const char* name) {
  const auto dir = std::filesystem::path(moravane::testing::TestOutputDir()) / "proj_parms" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Counts the tool-tip events that reach the controls it watches.
class TToolTipCounter : public QObject {
 public:
  int Count = 0;

 protected:
  // Only counts: the base class returns false, so the event goes on to the control. Being a plain
  // virtual override, it needs no Q_OBJECT in this class.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip) ++Count;
    return QObject::eventFilter(watched, event);
  }
};

// Writes what a widget shows, for a look at a failure (or always with MORAVANE_KEEP_PICTURES).
void KeepPicture(QWidget* w, const char* name) {
  // Passes this line only when the running test has already failed or the variable holds any text;
  // an unset variable and one set to nothing are treated alike.
  if (!QTest::currentTestFailed() && qEnvironmentVariableIsEmpty("MORAVANE_KEEP_PICTURES")) return;
  w->grab().save(QString::fromStdString(moravane::testing::TestOutputDir()) + QStringLiteral("/proj_parms_") +
                 QString::fromLatin1(name) + QStringLiteral(".png"));
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first. Each test
// builds its own map and dialog, but the hint switch is shared by the whole program, so a test
// that turns it on has to leave it off again. The class stands outside the unnamed namespace
// because the generated moc code and QTEST_MAIN refer to it by its qualified name.
class ProjParmsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { SetHintsShown(false); }  // as the program starts

  void opensWithTheStoredSettings() {
    TOpenDialog open;
    TProjParms& d = open.Dialog;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    KeepPicture(&d, "projection");
    QCOMPARE(d.windowTitle(), QStringLiteral("Projection Parameters"));
    auto* notebook = Find<QTabWidget>(&d, "Notebook");
    QCOMPARE(notebook->count(), 3);
    QCOMPARE(notebook->tabText(0), QStringLiteral("Projection"));
    QCOMPARE(notebook->tabText(1), QStringLiteral("Drawing"));
    QCOMPARE(notebook->tabText(2), QStringLiteral("Terrains"));
    QCOMPARE(Find<TPreviewBox>(&d, "PreviewNet")->size(), QSize(225, 169));
    QCOMPARE(Find<TLocationBox>(&d, "LocPaintBox")->size(), QSize(229, 224));

    // 64 x 40 points: every third one in a preview of 21 x 13.
    QCOMPARE(static_cast<int>(d.Model().Preview()->Header.GridCols), 21);
    // The size is a whole division that drops the remainder: 64 / 3 = 21 columns and 40 / 3 = 13
    // rows.
    QCOMPARE(static_cast<int>(d.Model().Preview()->Header.GridRows), 13);
    // The slider counts fiftieths and holds whole numbers only: 1.25 x 50 = 62.5 is shown as 62.
    // Perspective counts hundredths, so 1.5 is exactly 150.
    QCOMPARE(Find<QSlider>(&d, "ScaleSlider")->value(), 62);
    QCOMPARE(Find<QSlider>(&d, "PerspectiveSlider")->value(), 150);
    QCOMPARE(Find<QSlider>(&d, "MagSlider")->value(), 40);
    QCOMPARE(Find<QScrollBar>(&d, "PanXScroll")->value(), 22);
    QCOMPARE(Find<QScrollBar>(&d, "PanYScroll")->value(), -8);
    QCOMPARE(Find<QLabel>(&d, "PanValue")->text(), QStringLiteral("Pan  22, -8"));
    QCOMPARE(Find<TSpinEdit>(&d, "LightAz")->Text(), QStringLiteral("315"));
    // Never positioned: 50 and 10 height steps above the highest point.
    const int top = open.Map.Work.MaxTerrainHeight;
    QCOMPARE(Find<TSpinEdit>(&d, "ViewAlt")->Text(), QString::number(top + 50));
    QCOMPARE(Find<TSpinEdit>(&d, "TargetAlt")->Text(), QString::number(top + 10));

    auto* schemes = Find<QComboBox>(&d, "SchemesBox");
    QCOMPARE(schemes->count(), 12);
    QCOMPARE(schemes->itemText(0), QStringLiteral("BMP Overlay"));
    QCOMPARE(schemes->currentText(), QStringLiteral("Summer"));
    // findText answers -1 for a text that is not in the list, so this scheme must not be offered
    // at all.
    QCOMPARE(schemes->findText(QStringLiteral("Virtual Summer")), -1);
    QCOMPARE(Find<QComboBox>(&d, "GridBox")->currentText(), QStringLiteral("Grey"));
    QCOMPARE(Find<QComboBox>(&d, "BackgroundBox")->currentText(), QStringLiteral("Fractal sky"));
    QVERIFY(Find<QSlider>(&d, "CloudDensitySlider")->isEnabled());
    QVERIFY(Find<QCheckBox>(&d, "PlotOverlayCheck")->isChecked());
    QVERIFY(!Find<QCheckBox>(&d, "ShowHints")->isChecked());
    QCOMPARE(Find<QLineEdit>(&d, "Edit8")->text(), QStringLiteral("Heather"));
    // The expected channels follow from the colour formula in TMap for terrain 3; exchanged red
    // and blue bytes would show up as 0x2F against 0x63.
    QCOMPARE(Find<TSwatch>(&d, "Shape3")->Colour(), QColor(0x60 + 3, 0x40 + 9, 0x20 + 15));
    QCOMPARE(Find<QLabel>(&d, "Label20")->text(), QStringLiteral("Cloud Density"));

    notebook->setCurrentIndex(1);
    KeepPicture(&d, "drawing");
    notebook->setCurrentIndex(2);
    KeepPicture(&d, "terrains");
  }

  void aPaletteDisplayHasNoFractalSky() {
    TMap map(TDisplay::Palette256());
    TScriptedDialogs dialogs;
    // The map stores the fractal sky, which this display does not offer. The dialog falls back to
    // sky blue, and OK writes that fallback to the header although the user touched nothing but
    // the button.
    const bool ok = RunEditor(map, dialogs, [](TProjParms& d) {
      auto* background = Find<QComboBox>(&d, "BackgroundBox");
      QCOMPARE(background->currentText(), QStringLiteral("Sky blue"));
      QCOMPARE(background->findText(QStringLiteral("Fractal sky")), -1);
      QVERIFY(!Find<QSlider>(&d, "CloudDensitySlider")->isEnabled());
      QVERIFY(!Find<QLabel>(&d, "Label20")->isEnabled());
      Click(&d, "BitBtn1");
    });
    QVERIFY(ok);
    QCOMPARE(static_cast<int>(map.Work.Background), kBackgroundSkyBlue);
  }

  void cancelAfterMovingEveryControlChangesNothing() {
    TMap map;
    const std::string dir = Folder("cancel");
    TScriptedDialogs dialogs;
    dialogs.OpenAnswers = {dir + "/Overlay.bmp", dir + "/colours.cfg"};
    dialogs.SaveAnswers = {dir + "/colours.cfg"};
    // Both headers are copied before the dialog opens. The reload flag is cleared and a relief set
    // for the same reason: a change made before OK would differ from a known start.
    const std::vector<std::uint8_t> work = BytesOf(map.Work), net = BytesOf(map.Net.Header);
    map.Net.ReloadOverlay = false;
    map.Net.SetRelief(TReliefSettings{false, 0.3, "", 4}, nullptr);
    const bool ok = RunEditor(map, dialogs, [&](TProjParms& d) {
      MoveEveryControl(d);
      QCOMPARE(d.Model().MagSlider(), 22);  // the moves arrived
      // MoveEveryControl has already clicked this box once, which turned the hints on. The second
      // click turns them off again, because Cancel is not relied on to do so and later tests share
      // the switch.
      Find<QCheckBox>(&d, "ShowHints")->click();
      Click(&d, "BitBtn2");
    });
    QVERIFY(!ok);
    QVERIFY(BytesOf(map.Work) == work);
    QVERIFY(BytesOf(map.Net.Header) == net);
    QVERIFY(!map.Net.ReloadOverlay);
    QVERIFY(map.Net.Relief() == (TReliefSettings{false, 0.3, "", 4}));
    // The companion's content has to stay empty as well: the relief and label controls may reach
    // it only through OK.
    QVERIFY(map.Net.Companion.Content.Empty());
    QVERIFY(dialogs.Messages.empty());
    QVERIFY(std::filesystem::exists(dir + "/colours.cfg"));  // the one effect before OK
  }

  void okStoresTheControlsAndWarnsOfAMissingOverlay() {
    TMap map;
    TScriptedDialogs dialogs;
    const bool ok = RunEditor(map, dialogs, [](TProjParms& d) {
      Find<QComboBox>(&d, "SchemesBox")->setCurrentIndex(0);  // "BMP Overlay"
      Find<QSlider>(&d, "MagSlider")->setValue(25);
      // Typing 12000 leaves 10000 in the field, its upper limit. The stored height below is
      // computed from the limited value.
      Type(Find<TSpinEdit>(&d, "ViewAlt"), QStringLiteral("12000"));
      QCOMPARE(Find<TSpinEdit>(&d, "ViewAlt")->Text(), QStringLiteral("10000"));
      // The plan shows 12000 units on 120 pixels, 100 per pixel, around the middle of a box 229
      // wide: (144 - 114.5) x 100 = 2950.
      QTest::mouseClick(Find<TLocationBox>(&d, "LocPaintBox"), Qt::LeftButton, {}, QPoint(144, 112));
      QTest::keyClick(&d, Qt::Key_Return);  // OK is the default button
    });
    QVERIFY(ok);
    QCOMPARE(static_cast<int>(map.Work.ColourScheme), kSchemeBmpOverlay);
    QCOMPARE(static_cast<int>(map.Work.Magnification), 25);
    QCOMPARE(static_cast<double>(map.Work.TargetX), 2950.0);
    // Steps are turned into map units with the scale the map was loaded with: 10000 x 1.25 / 10 =
    // 1250. With the slider's rounded 1.24, which is stored as the new scale, it would be 1240.
    QCOMPARE(static_cast<double>(map.Work.CameraZ), 10000 * 1.25 / 10);
    QCOMPARE(map.Work.VerticalScale, Real48::From(1.24L));  // the slider's 62 / 50
    QVERIFY(BytesOf(map.Net.Header) == BytesOf(map.Work));
    QVERIFY(map.Net.ReloadOverlay);
    // The overlay scheme was chosen without a picture. That gives a single warning but does not
    // hold OK back: the result is true and both headers are updated.
    QCOMPARE(dialogs.Messages.size(), std::size_t{1});
    QCOMPARE(dialogs.Messages[0].Kind, TMessageKind::Warning);
    QCOMPARE(dialogs.Messages[0].Text, std::string("No overlay file was selected"));
  }

  void thePlaceLabelsCheckSwitchesTheCompanionsLabels() {
    TMap map;
    TScriptedDialogs dialogs;
    // A map without labels has nothing to switch.
    RunEditor(map, dialogs, [](TProjParms& d) {
      QVERIFY(!Find<QCheckBox>(&d, "PlaceLabelsCheck")->isEnabled());
      QVERIFY(!Find<QCheckBox>(&d, "PlaceLabelsCheck")->isChecked());
      Click(&d, "BitBtn1");
    });
    QVERIFY(map.Net.Labels.empty());
    TMapLabel ben;
    ben.Text = "Ben";
    map.Net.Companion.Content.Labels = {ben};
    map.Net.Labels = map.Net.Companion.Content.Labels;  // as a map with labels is opened
    // The first pass opens with the labels drawn, so the box is checked and the click empties
    // Net.Labels. The second opens unchecked but still enabled, since the companion kept its
    // label, and the click brings that one back.
    for (const bool on : {false, true}) {
      RunEditor(map, dialogs, [on](TProjParms& d) {
        auto* check = Find<QCheckBox>(&d, "PlaceLabelsCheck");
        QVERIFY(check->isEnabled());
        QCOMPARE(check->isChecked(), !on);  // as the pictures are drawn now
        check->click();
        Click(&d, "BitBtn1");
      });
      QCOMPARE(map.Net.Labels.size(), on ? std::size_t{1} : std::size_t{0});
    }
    QVERIFY(dialogs.Messages.empty());
  }

  void theReliefControlsGoToTheViewNetAndItsCompanion() {
    TMap map;
    const std::string dir = Folder("relief");
    map.Net.MapDirectory = dir;
    {
      // The inner block closes the stream, which writes the ramp to disk before the dialog reads
      // it.
      std::ofstream ramp(dir + "/ramps.txt");
      ramp << "0 0 0 80\n100% 250 250 250\n";
    }
    map.Net.SetRelief(TReliefSettings{true, 0.3, "grey", 7}, nullptr);
    TScriptedDialogs dialogs;
    dialogs.OpenAnswers = {dir + "/ramps.txt"};
    const bool ok = RunEditor(map, dialogs, [&](TProjParms& d) {
      // It opens with what the view net draws with; the preview stays a wireframe.
      QVERIFY(Find<QCheckBox>(&d, "ShadowsCheck")->isChecked());
      // The slider counts hundredths of the sky view: 0.3 is shown as 30, and the 65 set below is
      // stored as 0.65.
      QCOMPARE(Find<QSlider>(&d, "SkyViewSlider")->value(), 30);
      auto* ramps = Find<QComboBox>(&d, "ColourRampBox");
      QCOMPARE(ramps->currentText(), QStringLiteral("grey"));
      QCOMPARE(ramps->itemText(0), QStringLiteral("None"));
      QVERIFY(ramps->findText(QStringLiteral("land-sea")) > 0);
      Find<QCheckBox>(&d, "ShadowsCheck")->click();
      Find<QSlider>(&d, "SkyViewSlider")->setValue(65);
      Click(&d, "GetColourRamp");
      QCOMPARE(ramps->currentText(), QStringLiteral("ramps.txt"));  // named from the map's folder
      Click(&d, "BitBtn1");
    });
    QVERIFY(ok);
    QVERIFY(dialogs.Messages.empty());
    QCOMPARE(dialogs.OpenAsked.at(0).InitialPath, dir);
    // The last value, 7, is not touched by any step of this test, so it has to come through OK as
    // it went in.
    const TReliefSettings expected{false, 0.65, "ramps.txt", 7};
    QVERIFY(map.Net.Relief() == expected);
    QVERIFY(map.Net.ReliefRamp() != nullptr);
    QVERIFY(map.Net.Companion.Content.Relief.has_value());
    QCOMPARE(map.Net.Companion.Content.Relief->ColourRamp, std::string("ramps.txt"));
    QCOMPARE(map.Net.Companion.Content.Relief->SkyView, 0.65);

    // "None" takes the ramp away; a ramp that cannot be read is told and nothing changes.
    RunEditor(map, dialogs, [](TProjParms& d) {
      Find<QComboBox>(&d, "ColourRampBox")->setCurrentIndex(0);
      Click(&d, "BitBtn1");
    });
    QCOMPARE(map.Net.Relief().ColourRamp, std::string());
    std::filesystem::remove(dir + "/ramps.txt");
    // Puts the ramp's name back after "None" removed it, now that its file is gone. OK must then
    // report the file once and leave the relief as it is, name included.
    map.Net.SetRelief(expected, nullptr);
    RunEditor(map, dialogs, [](TProjParms& d) { Click(&d, "BitBtn1"); });
    QCOMPARE(dialogs.Messages.size(), std::size_t{1});
    QVERIFY(dialogs.Messages[0].Text.find("ramps.txt") != std::string::npos);
    QVERIFY(map.Net.Relief() == expected);

    // A companion that could not be read cannot store a relief: the controls are not offered.
    map.Net.Companion.State = TCompanionFile::TState::Damaged;
    RunEditor(map, dialogs, [](TProjParms& d) {
      QVERIFY(!Find<QGroupBox>(&d, "Relief")->isEnabled());
      Click(&d, "BitBtn1");
    });
  }

  void thePlanAndThePreviewFollowTheUser() {
    TOpenDialog open;
    TProjParms& d = open.Dialog;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* loc = Find<TLocationBox>(&d, "LocPaintBox");
    auto* preview = Find<TPreviewBox>(&d, "PreviewNet");

    // Every change paints the preview again, at the next turn of the event loop.
    auto pixels = [preview] {
      // Copies the pixels instead of keeping a pointer, since the next repaint changes the
      // picture. Stride times height covers every row with its padding.
      const TBitmap& b = preview->Picture();
      return std::vector<std::uint8_t>(b.Data(), b.Data() + b.Stride() * b.Height());
    };
    // Lets the painting left over from opening finish first. Otherwise the later difference could
    // come from that and not from the slider.
    QCoreApplication::processEvents();
    const std::vector<std::uint8_t> before = pixels();
    Find<QSlider>(&d, "MagSlider")->setValue(20);
    QCoreApplication::processEvents();
    QVERIFY(pixels() != before);

    // 12000 units on a plan 120 pixels wide, centred in a box 229 wide.
    QTest::mouseClick(loc, Qt::LeftButton, {}, QPoint(144, 40));
    QCOMPARE(static_cast<double>(d.Model().Preview()->Header.TargetX), 2950.0);
    QCOMPARE(d.Model().TargetMark(), (TPoint16{144, 40}));
    QCOMPARE(loc->Picture().GetPixel(144, 40), Rgb(255, 255, 255));
    // The camera goes onto the very pixel that holds the target, so the colour there tells which
    // cross is drawn last: white for the target before, black for the camera after.
    QTest::mouseClick(loc, Qt::MiddleButton, {}, QPoint(144, 40));
    QCOMPARE(static_cast<double>(d.Model().Preview()->Header.CameraX), 2950.0);
    QCOMPARE(loc->Picture().GetPixel(144, 40), Rgb(0, 0, 0));  // the camera's cross on top

    KeepPicture(&d, "after_clicks");
  }

  // Every control of the editor can be reached and worked without a mouse: the pan bars (their
  // value shown, a pixel as well), the swatches (Space selects) and the plan's crosses (the
  // arrows move the selected one, Space selects the other; a cross stays in the box).
  void theKeyboardWorksThePanTheSwatchesAndTheCrosses() {
    TOpenDialog open;
    TProjParms& d = open.Dialog;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* panX = Find<QScrollBar>(&d, "PanXScroll");
    auto* panY = Find<QScrollBar>(&d, "PanYScroll");
    auto* readout = Find<QLabel>(&d, "PanValue");
    for (QScrollBar* bar : {panX, panY}) QCOMPARE(bar->focusPolicy(), Qt::StrongFocus);
    panX->setFocus();
    QTest::keyClick(panX, Qt::Key_Left);
    // Only the size of the step is checked, not its direction; the model has to agree with the bar
    // either way.
    QCOMPARE(qAbs(panX->value() - 22), 1);
    QCOMPARE(d.Model().PanXScroll(), panX->value());
    panY->setFocus();
    QTest::keyClick(panY, Qt::Key_PageDown);
    // Page Down raises the value by one page from the -8 the dialog opened with.
    QCOMPARE(panY->value(), -8 + panY->pageStep());
    QCOMPARE(d.Model().PanYScroll(), panY->value());
    QCOMPARE(readout->text(), QStringLiteral("Pan  %1, %2").arg(panX->value()).arg(panY->value()));
    // Going to 0 first makes the next call a change of exactly one pixel.
    panX->setValue(0);
    panX->setValue(1);  // a pan too small for the preview to show
    QCOMPARE(readout->text(), QStringLiteral("Pan  1, %1").arg(panY->value()));

    auto* loc = Find<TLocationBox>(&d, "LocPaintBox");
    QCOMPARE(loc->focusPolicy(), Qt::StrongFocus);
    loc->setFocus();
    const TPoint16 target = d.Model().TargetMark(), camera = d.Model().CameraMark();
    QTest::keyClick(loc, Qt::Key_Right);
    QTest::keyClick(loc, Qt::Key_Down, Qt::ShiftModifier);
    // An arrow moves the selected cross by 1 pixel, with Shift by 10. The target is the one
    // selected at the start, so the camera stays put. The casts are needed because the sums are
    // int and braces do not allow narrowing.
    QCOMPARE(d.Model().TargetMark(), (TPoint16{static_cast<std::int16_t>(target.X + 1), static_cast<std::int16_t>(target.Y + 10)}));
    QCOMPARE(d.Model().CameraMark(), camera);
    const TPoint16 moved = d.Model().TargetMark();
    // The model places the target as a click on the new pixel would.
    QCOMPARE(static_cast<double>(d.Model().Preview()->Header.TargetX), std::round((moved.X - 114.5) * 100));
    QTest::keyClick(loc, Qt::Key_Space);
    QVERIFY(loc->CameraSelected());
    // 30 steps of 10 are 300 pixels, more than the box's 229, so the cross meets the left edge
    // from wherever it starts and has to stop at 0 with its row unchanged.
    for (int i = 0; i < 30; ++i) QTest::keyClick(loc, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(d.Model().CameraMark(), (TPoint16{0, camera.Y}));
    QCOMPARE(d.Model().TargetMark(), moved);
    // A click selects the cross it places.
    QTest::mouseClick(loc, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!loc->CameraSelected());
    KeepPicture(&d, "keyboard_crosses");

    Find<QTabWidget>(&d, "Notebook")->setCurrentIndex(2);
    // The first swatch cannot be selected, by mouse or otherwise, so it is left out of the
    // keyboard's round too.
    QCOMPARE(Find<TSwatch>(&d, "Shape0")->focusPolicy(), Qt::NoFocus);
    auto* sand = Find<TSwatch>(&d, "Shape6");
    QCOMPARE(sand->focusPolicy(), Qt::StrongFocus);
    sand->setFocus();
    QTest::keyClick(sand, Qt::Key_Space);
    QCOMPARE(d.Model().SelectedShape(), std::optional<int>(6));
    QCOMPARE(sand->OutlineWidth(), 2);
    auto* user = Find<TSwatch>(&d, "Shape15");
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    QCOMPARE(d.Model().SelectedShape(), std::optional<int>(15));
  }

  // Defaults and Load change the colours under the sliders: they show the selected swatch's new
  // colour, and the next move of one of them starts from it.
  void theColourSlidersFollowDefaultsAndLoad() {
    TOpenDialog open;
    TProjParms& d = open.Dialog;
    const std::string file = Folder("colours") + "/colours.cfg";
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    Find<QTabWidget>(&d, "Notebook")->setCurrentIndex(2);
    auto* water = Find<TSwatch>(&d, "Shape1");
    auto* red = Find<QSlider>(&d, "RedSlide");
    auto* green = Find<QSlider>(&d, "GreenSlide");
    auto* blue = Find<QSlider>(&d, "BlueSlide");
    // Reads the sliders afresh on each call, so the same lambda serves before and after every
    // change.
    auto sliders = [&] { return QColor(red->value(), green->value(), blue->value()); };
    QTest::mouseClick(water, Qt::LeftButton);
    red->setValue(7);
    open.Dialogs.SaveAnswers.push_back(file);
    Click(&d, "Save");  // water at red 7

    Click(&d, "Defaults");
    // The default for terrain 1 is 16711680, or 0xFF0000 with blue in the high byte: red 0, green
    // 0, blue 255. The sliders have to jump there from red 7.
    QVERIFY(water->Colour() != QColor(7, 0x40 + 3, 0x20 + 5));
    QCOMPARE(sliders(), water->Colour());
    blue->setValue(9);
    // Had the sliders kept the old colour, this move would bring back red 7. Starting from the
    // default it gives red 0, green 0, blue 9.
    QCOMPARE(water->Colour(), QColor(sliders().red(), sliders().green(), 9));

    // The file still holds the colour saved before "Defaults", so loading it must undo both the
    // defaults and the blue of 9.
    open.Dialogs.OpenAnswers.push_back(file);
    Click(&d, "Load");
    QCOMPARE(water->Colour(), QColor(7, 0x40 + 3, 0x20 + 5));
    QCOMPARE(sliders(), water->Colour());
  }

  // The box shows whether hints are on, also when they were switched on at an earlier opening.
  void theShowHintsBoxShowsTheHints() {
    // The switch is set before the dialog is built, because the box takes its state on opening.
    // Ending with false leaves the hints off for the tests that follow.
    for (const bool shown : {true, false}) {
      SetHintsShown(shown);
      TOpenDialog open;
      QCOMPARE(Find<QCheckBox>(&open.Dialog, "ShowHints")->isChecked(), shown);
    }
  }

  void swatchesHelpAndHints() {
    TOpenDialog open;
    TProjParms& d = open.Dialog;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    Find<QTabWidget>(&d, "Notebook")->setCurrentIndex(2);

    auto* standard = Find<TSwatch>(&d, "Shape0");
    QTest::mouseClick(standard, Qt::LeftButton);
    QVERIFY(!d.Model().SelectedShape());
    auto* water = Find<TSwatch>(&d, "Shape1");
    // The right button selects a swatch just as the left one does. A selected swatch has an
    // outline 2 wide, the others 1.
    QTest::mouseClick(water, Qt::RightButton);
    QCOMPARE(water->OutlineWidth(), 2);
    QCOMPARE(Find<QSlider>(&d, "RedSlide")->value(), 0x60 + 1);
    Find<QSlider>(&d, "GreenSlide")->setValue(255);
    QCOMPARE(water->Colour(), QColor(0x61, 255, 0x20 + 5));
    QTest::mouseClick(Find<TSwatch>(&d, "Shape12"), Qt::LeftButton);
    QCOMPARE(water->OutlineWidth(), 1);

    Click(&d, "BitBtn3");
    // F1 goes to the dialog, and the focused control decides the topic: 21 for the overlay button,
    // while the name field gives 19, the same as the help button BitBtn3.
    Find<QPushButton>(&d, "GetOverlay")->setFocus();
    QTest::keyClick(&d, Qt::Key_F1);
    Find<QLineEdit>(&d, "Edit10")->setFocus();
    QTest::keyClick(&d, Qt::Key_F1);
    QCOMPARE(open.Dialogs.HelpTopics, (std::vector<int>{19, 21, 19}));

    SetHintsShown(false);  // as the program starts
    auto* hints = Find<QCheckBox>(&d, "ShowHints");
    QVERIFY(!hints->isChecked());
    // A tool tip reaches its control only while hints are on.
    TToolTipCounter reached;
    QWidget* load = Find<QPushButton>(&d, "Load");
    load->installEventFilter(&reached);
    auto hover = [load] {
      // A tool-tip event sent by hand spares the test the real hover delay. sendEvent returns
      // after delivery, so the event can live on the stack and the count is right straight away.
      QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), load->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(load, &event);
    };
    hover();
    QCOMPARE(reached.Count, 0);
    hints->click();
    QVERIFY(HintsShown());
    hover();
    QCOMPARE(reached.Count, 1);
    hints->click();
    QVERIFY(!HintsShown());
    hover();
    QCOMPARE(reached.Count, 1);
  }
};

}  // namespace moravane

// Makes the main function with its QApplication, which the widgets need. The generated moc code is
// included after it because it needs the full class definition above.
QTEST_MAIN(moravane::ProjParmsTest)
#include "proj_parms_test.moc"
