// The "Make Path" dialog driven as a user drives it: mouse presses and drags in the path box, the
// fields and buttons, saving, Reset, Help, and opening it from the main window's command.

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "animation/ui/create_path.h"
#include "animation/ui/path_box.h"
#include "support/scripted_dialogs.h"
#include "gfx/ui/picture_image.h"
#include "app/ui/ui_test_support.h"
#include "support/map_fixture.h"

namespace moravane {

namespace fs = std::filesystem;
using testing::TScriptedDialogs;

class TCreatePathTest : public QObject {
  Q_OBJECT

 private:
  fs::path Folder;
  TViewNet Net;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TCreatePath> Dialog;

  TWaypoint Vertex(int i) const { return Dialog->Model().Waypoints[static_cast<std::size_t>(i - 1)]; }
  int Count() const { return Dialog->Model().WaypointCount; }
  TPathBox* Box() const { return Dialog->PathBox; }
  void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(Box(), button, {}, QPoint(x, y)); }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(Box(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Box(), to);
    QTest::mouseRelease(Box(), Qt::LeftButton, {}, to);
  }
  QImage Shown() const { return Box()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QImage Plan() const { return PictureImage(Dialog->Model().FlatImage.Picture).convertToFormat(QImage::Format_RGB32); }
  static int Lines(const fs::path& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }

 private Q_SLOTS:
  void initTestCase() {
    Folder = fs::path(testing::TestOutputDir()) / "create_path";
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // The plan of the flat map is 321 x 162, centred in the group.
    testing::FillNet(Net, testing::FlatMapRecipe());
  }

  void init() {
    Dialogs = {};
    Dialog = std::make_unique<TCreatePath>(nullptr, Net, Dialogs, std::make_unique<TPathModel>(Net.Display));
    Dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
  }
  void cleanup() { Dialog.reset(); }

  void OpensWithThePlanUnderThePathBox() {
    QCOMPARE(Dialog->windowTitle(), QString("Make Path"));
    QCOMPARE(Dialog->PathGroup->size(), QSize(321, 321));
    QCOMPARE(Box()->parentWidget(), Dialog->PathGroup);
    QCOMPARE(Box()->geometry(), QRect(0, 79, 321, 162));
    QCOMPARE(Shown(), Plan());

    QCOMPARE(Dialog->Height->value(), 100);
    QCOMPARE(Dialog->MinHeight->value(), 0);
    for (QSpinBox* field : {Dialog->Height, Dialog->MinHeight}) {
      QCOMPARE(field->minimum(), 0);
      QCOMPARE(field->maximum(), 9999);
    }
    QVERIFY(Dialog->Speed->isEditable());
    QStringList items;
    for (int i = 0; i < Dialog->Speed->count(); ++i) items << Dialog->Speed->itemText(i);
    QCOMPARE(items, QStringList({"Very Slow", "Slow", "Moderate", "Fast", "Very Fast"}));
    QCOMPARE(Dialog->Speed->currentText(), QString("Moderate"));
    QVERIFY(!Dialog->Generate->isEnabled());
    QVERIFY(!Dialog->Save->isEnabled());
    QVERIFY(Dialog->Reset->isEnabled());
    QCOMPARE(Dialog->Height->toolTip(), QString("Set height above terrain of path"));
    QCOMPARE(Dialog->MinHeight->toolTip(), QString("Set minimum height for path"));
    QCOMPARE(Dialog->Speed->toolTip(), QString("Set flight speed"));
    QCOMPARE(Dialog->Generate->toolTip(), QString("Generates flight path"));
    QCOMPARE(Dialog->Reset->toolTip(), QString("Clears path and resets"));
    Dialog->grab().save(testing::OutputFile("make_path_open.png"));

    Dialog->Help->click();
    QCOMPARE(Dialogs.HelpTopics, std::vector<int>{52});
  }

  // Presses of any button place vertices; one within 6 pixels of a vertex in both directions
  // moves it, the first placed winning; the fourth enables Generate; dragging stays on the edges.
  void PressesPlacePickAndDragVertices() {
    Click(100, 100);
    Click(108, 100, Qt::RightButton);  // 8 pixels away: a vertex of its own
    Click(104, 94);                    // within 6 of both: the first moves there
    QCOMPARE(Count(), 2);
    QCOMPARE(Vertex(1), (TWaypoint{104, 94}));
    QCOMPARE(Vertex(2), (TWaypoint{108, 100}));
    QVERIFY(Shown() != Plan());  // marks and the segment are drawn

    Click(200, 40);
    QVERIFY(!Dialog->Generate->isEnabled());
    Click(260, 120);
    QVERIFY(Dialog->Generate->isEnabled());

    Drag({260, 120}, {400, -50});  // beyond the dialog's own edge
    QCOMPARE(Vertex(4), (TWaypoint{321, 0}));
    Drag({321, 0}, {-30, 170});
    QCOMPARE(Vertex(4), (TWaypoint{0, 162}));
    // Moving with no button held drags nothing.
    QTest::mouseMove(Box(), QPoint(50, 50));
    QCOMPARE(Vertex(4), (TWaypoint{0, 162}));

    // Up to 32 vertices; the 33rd press adds none and dragging from it moves the last placed.
    for (int i = Count(); i < 32; ++i) Click(10 + 9 * i, i % 2 ? 20 : 150);
    QCOMPARE(Count(), 32);
    const TWaypoint last = Vertex(32);
    Drag({300, 80}, {310, 90});
    QCOMPARE(Count(), 32);
    QCOMPARE(Vertex(32), (TWaypoint{310, 90}));
    QVERIFY(Vertex(32) != last);
  }

  void GenerateSaveAndReset() {
    for (auto [x, y] : {std::pair{40, 40}, {120, 60}, {200, 30}, {260, 120}}) Click(x, y);
    Dialog->Speed->setCurrentText("Very Fast");  // 10 frames from 4 vertices
    Dialog->Height->setValue(300);
    const QImage marked = Shown();
    Dialog->Generate->click();
    QVERIFY(Dialog->Save->isEnabled());
    QCOMPARE(Dialog->Model().Frames.LastFrame, 9);
    // The curve is white and 2 pixels wide over the blue of the flat map.
    const QImage generated = Shown();
    int white = 0;
    for (int y = 0; y < generated.height(); ++y)
      for (int x = 0; x < generated.width(); ++x) white += generated.pixel(x, y) == qRgb(255, 255, 255) && marked.pixel(x, y) != generated.pixel(x, y);
    QVERIFY2(white > 100, qPrintable(QString::number(white)));
    Dialog->grab().save(testing::OutputFile("make_path_generated.png"));

    // Save asks for a name with the script filter and writes one line per frame, heights
    // smoothed: 300 steps over ground 200, half a map unit each.
    const fs::path script = Folder / "flight.srp";
    Dialogs.SaveAnswers.push_back(script.string());
    Dialog->Save->click();
    QCOMPARE(Dialogs.SaveAsked.size(), std::size_t{1});
    QCOMPARE(Dialogs.SaveAsked[0].Filter, std::string("Script|*.srp"));
    QCOMPARE(Dialogs.SaveAsked[0].DefaultExtension, std::string("srp"));
    QCOMPARE(Lines(script), 10);
    std::ifstream in(script);
    std::string first;
    std::getline(in, first);
    QCOMPARE(first.substr(48, 23), std::string(" 2.50000000000000E+0002"));
    QVERIFY(Dialogs.Messages.empty());

    // A file that cannot be written is told, not passed over.
    Dialogs.SaveAnswers.push_back((Folder / "no such folder" / "flight.srp").string());
    Dialog->Save->click();
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    QVERIFY(Dialogs.Messages[0].Kind == TMessageKind::Error);
    QVERIFY(Dialogs.Messages[0].Text.find("no such folder") != std::string::npos);

    // Reset: the plan without a path, Generate off, Save still on but with nothing to write.
    Dialog->Reset->click();
    QCOMPARE(Shown(), Plan());
    QCOMPARE(Count(), 0);
    QVERIFY(!Dialog->Generate->isEnabled());
    QVERIFY(Dialog->Save->isEnabled());
    Dialog->Save->click();
    QCOMPARE(Dialogs.SaveAsked.size(), std::size_t{2});  // not asked again
    QCOMPARE(Dialogs.Messages.size(), std::size_t{2});
    QCOMPARE(Dialogs.Messages[1].Text, std::string("There is no flight path to save: press Generate first."));
    QCOMPARE(Lines(script), 10);
  }

  // Esc (or the window's close box) asks before a generated path that was not saved is lost; No
  // keeps the dialog open. Before Generate, after a save and after Reset there is nothing to lose.
  void EscAsksBeforeLosingAGeneratedPath() {
    auto escape = [this] { QTest::keyClick(Dialog.get(), Qt::Key_Escape); };
    escape();
    QVERIFY(Dialogs.Asked.empty());
    QVERIFY(!Dialog->isVisible());

    init();
    for (auto [x, y] : {std::pair{40, 40}, {120, 60}, {200, 30}, {260, 120}}) Click(x, y);
    Dialog->Generate->click();
    escape();  // answered No
    QCOMPARE(Dialogs.Asked, std::vector<std::string>{"The flight path has not been saved.\n\nClose Make Path and lose it?"});
    QVERIFY(Dialog->isVisible());
    Dialog->close();  // No again
    QCOMPARE(Dialogs.Asked.size(), std::size_t{2});
    QVERIFY(Dialog->isVisible());

    Dialogs.SaveAnswers.push_back((Folder / "kept.srp").string());
    Dialog->Save->click();
    escape();
    QCOMPARE(Dialogs.Asked.size(), std::size_t{2});
    QVERIFY(!Dialog->isVisible());

    init();
    for (auto [x, y] : {std::pair{40, 40}, {120, 60}, {200, 30}, {260, 120}}) Click(x, y);
    Dialog->Generate->click();
    Dialogs.AskAnswers.push_back(true);
    escape();
    QCOMPARE(Dialogs.Asked.size(), std::size_t{1});
    QVERIFY(!Dialog->isVisible());
  }

  // On a 256-colour display the plan and its marks are indexed pictures, shown with their colours.
  void OnA256ColourDisplayTheBoxShowsItsIndexedPicture() {
    Dialog = std::make_unique<TCreatePath>(nullptr, Net, Dialogs, std::make_unique<TPathModel>(TDisplay::Palette256()));
    QVERIFY(Dialog->Model().Box().IsIndexed());
    Click(100, 100);
    Click(200, 60);
    QCOMPARE(Shown(), PictureImage(Dialog->Model().Box()).convertToFormat(QImage::Format_RGB32));
    QVERIFY(Shown() != Plan());
  }

  // The command opens the dialog modally and closes it with OK; without memory for the frames it
  // warns and opens none.
  void MakePathOpensTheDialogOrWarns() {
    Dialog.reset();
    auto ran = testing::AnswerModal<TCreatePath>([](TCreatePath& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Make Path"));
      dialog.OK->click();
      QVERIFY(!dialog.isVisible());
    });
    MakePath(nullptr, Net, Dialogs);
    QVERIFY(*ran);
    QVERIFY(Dialogs.Messages.empty());

    MakePath(nullptr, Net, Dialogs, [](const TDisplay&) -> std::unique_ptr<TPathModel> { throw std::bad_alloc(); });
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    QVERIFY(Dialogs.Messages[0].Kind == TMessageKind::Warning);
    QCOMPARE(Dialogs.Messages[0].Text, std::string("Unable to allocate memory for animation"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
};

}  // namespace moravane

QTEST_MAIN(moravane::TCreatePathTest)
#include "create_path_test.moc"
