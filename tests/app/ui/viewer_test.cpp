#include "app/ui/viewer.h"

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "app/hill_map.h"
#include "support/scripted_dialogs.h"
#include "app/ui/about_box.h"
#include "app/ui/status_dialog.h"
#include "gfx/ui/picture_image.h"
#include "app/ui/ui_test_support.h"
#include "app/ui/view_widget.h"
#include "params/ui/hint_switch.h"
#include "params/ui/proj_parms.h"

namespace moravane {

namespace fs = std::filesystem;
using testing::TScriptedDialogs;

class TViewerTest : public QObject {
  Q_OBJECT

 private:
  fs::path Folder;
  TScriptedDialogs Dialogs;
  int EditorCalls = 0;
  std::function<void(TMapHeader&)> Change;

  // A fresh copy of the hill's map.
  fs::path Map(const char* name, bool viewValid = true) {
    const fs::path path = Folder / name;
    testing::WriteBytes(path, testing::HillBytes(viewValid));
    return path;
  }

  // A main window whose parameters editor answers OK at once (applying Change).
  std::unique_ptr<TViewer> Viewer(const TDisplay& display = TDisplay::TrueColour()) {
    Dialogs = {};
    EditorCalls = 0;
    Change = {};
    return std::make_unique<TViewer>(display, Dialogs, [this](TViewNet& net, TMapHeader& work) {
      ++EditorCalls;
      if (Change) Change(work);
      net.Header = work;
      return true;
    });
  }

  static QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* a : actions) texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
  }

 private Q_SLOTS:
  void initTestCase() {
    Folder = fs::path(testing::TestOutputDir()) / "app_viewer";
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }

  void TheMenuIsExactlyAsDesigned() {
    auto viewer = Viewer();
    QList<QMenu*> menus;
    for (QAction* a : viewer->menuBar()->actions()) menus << a->menu();
    QCOMPARE(Texts(viewer->menuBar()->actions()), QStringList({"&File", "&Edit", "&View", "&Animation", "Help"}));
    QCOMPARE(Texts(menus[0]->actions()), QStringList({"&Save Picture", "Save Picture &As...", "-", "&Exit"}));
    QCOMPARE(Texts(menus[1]->actions()), QStringList({"&Copy"}));
    QCOMPARE(Texts(menus[2]->actions()), QStringList({"&Parameters..."}));
    QCOMPARE(Texts(menus[3]->actions()), QStringList({"Make Path...", "-", "&Load Script", "&Run Script"}));
    QCOMPARE(Texts(menus[4]->actions()), QStringList({"Contents", "-", "About..."}));
    for (QMenu* menu : menus)
      for (QAction* a : menu->actions()) {
        const QKeySequence expected = a == viewer->CopyAsBitmap ? QKeySequence(Qt::CTRL | Qt::Key_C)
                                      : a == viewer->Parameters ? QKeySequence(Qt::CTRL | Qt::Key_F1)
                                                                : QKeySequence();
        QCOMPARE(a->shortcut(), expected);
      }
  }

  void StartUpShowsThePictureAtTheTopLeftOnWhite() {
    const fs::path map = Map("start.lem");
    auto viewer = Viewer();
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    QVERIFY(Dialogs.OpenAsked.empty());
    QCOMPARE(EditorCalls, 1);
    QVERIFY(!HintsShown());
    QCOMPARE(viewer->windowTitle(), QString("Moravane"));

    // Every command but running a script, which needs a script loaded first.
    for (QAction* a : {viewer->SavePicture, viewer->SavePictureAs, viewer->ExitApp, viewer->CopyAsBitmap,
                       viewer->Parameters, viewer->MakePath1, viewer->LoadScript1, viewer->Contents1, viewer->About1})
      QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    QVERIFY(!viewer->RunScript1->isEnabled());

    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    TViewWidget* view = viewer->View();
    QCOMPARE(viewer->centralWidget(), view);
    QCOMPARE(view->size(), QSize(800, 600));
    const QImage picture = CopyOfPicture(viewer->Session().ViewNet.Picture).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(800, 600));
    QCOMPARE(view->grab().toImage().convertToFormat(QImage::Format_RGB32), picture);
    viewer->grab().save(testing::OutputFile("main_window.png"));

    // A larger client area shows the picture at its top-left corner, white beyond it.
    viewer->SetClientSize(900, 700);
    QTRY_COMPARE(view->size(), QSize(900, 700));
    const QImage larger = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(larger.copy(0, 0, 800, 600), picture);
    QCOMPARE(larger.pixel(850, 650), qRgb(255, 255, 255));
    QCOMPARE(larger.pixel(799, 650), qRgb(255, 255, 255));
  }

  // Without an editor of its own the window runs the "Projection Parameters" dialog: OK goes on,
  // Cancel ends the program (the loaded map is still written back at the end).
  void StartUpRunsTheProjectionParametersDialog_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void StartUpRunsTheProjectionParametersDialog() {
    QFETCH(bool, ok);
    const fs::path map = Map("editor.lem", false);
    Dialogs = {};
    TViewer viewer(TDisplay::TrueColour(), Dialogs);
    auto ran = testing::AnswerModal<TProjParms>([ok](TProjParms& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Projection Parameters"));
      ok ? dialog.accept() : dialog.reject();
    });
    QCOMPARE(viewer.FormCreate(map.string()), ok ? TStartOutcome::Running : TStartOutcome::Quit);
    QVERIFY(*ran);
    viewer.FormDestroy();
    QCOMPARE(testing::ReadBytes(map)[2], std::uint8_t('D'));
  }

  void WithoutAMapOnlyWhatNeedsNoneIsOffered() {
    auto viewer = Viewer();
    Dialogs.OpenAnswers.push_back((Folder / "missing.lem").string());
    QCOMPARE(viewer->FormCreate(), TStartOutcome::NoMap);
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    for (QAction* a : {viewer->SavePicture, viewer->ExitApp, viewer->Contents1, viewer->About1})
      QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    for (QAction* a : {viewer->SavePictureAs, viewer->CopyAsBitmap, viewer->Parameters, viewer->MakePath1,
                       viewer->LoadScript1, viewer->RunScript1})
      QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    viewer->close();
    QVERIFY(!fs::exists(Folder / "missing.lem"));
  }

  void CopyPutsThePictureWithItsPaletteOnTheClipboard_data() {
    QTest::addColumn<bool>("indexed");
    QTest::newRow("true colour") << false;
    QTest::newRow("256 colours") << true;
  }
  void CopyPutsThePictureWithItsPaletteOnTheClipboard() {
    QFETCH(bool, indexed);
    const fs::path map = Map("copy.lem");
    auto viewer = Viewer(indexed ? TDisplay::Palette256() : TDisplay::TrueColour());
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    QGuiApplication::clipboard()->clear();

    viewer->CopyAsBitmap->trigger();

    const TBitmap& picture = viewer->Session().ViewNet.Picture;
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(picture.Width(), picture.Height()));
    QCOMPARE(copied.format(), indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (indexed) {
      QCOMPARE(copied.colorCount(), 256);
      for (int i = 0; i < 256; ++i) {
        const TColour c = picture.ColourTable().Entry(i);
        QCOMPARE(copied.color(i), qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
      }
    }
    for (int y = 0; y < picture.Height(); y += 13)
      for (int x = 0; x < picture.Width(); x += 13) {
        const TColour c = picture.GetPixel(x, y);
        QCOMPARE(copied.pixel(x, y), qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
      }
  }

  void PictureCommandsAskAndTellThroughTheDialogs() {
    const fs::path map = Map("commands.lem");
    auto viewer = Viewer();
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));

    // While the picture is saved no command may draw on it.
    Dialogs.SaveAnswers.push_back((Folder / "saved picture").string());
    bool saving = false, offeredWhileSaving = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
      const auto* status = viewer->findChild<TStatusDialog*>();
      if (!status || status->Label1->text() != "Saving Picture") return;
      saving = true;
      offeredWhileSaving = offeredWhileSaving || viewer->Parameters->isEnabled() || viewer->RunScript1->isEnabled();
    });
    watch.start();
    viewer->SavePictureAs->trigger();
    watch.stop();
    QVERIFY(saving);
    QVERIFY(!offeredWhileSaving);
    QVERIFY(viewer->Parameters->isEnabled());
    QCOMPARE(Dialogs.SaveAsked.size(), std::size_t{1});
    QCOMPARE(Dialogs.SaveAsked[0].Filter, std::string("BMP file|*.bmp"));
    QVERIFY(fs::exists(Folder / "saved picture"));

    viewer->SavePicture->trigger();
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    QCOMPARE(Dialogs.Messages[0].Text, std::string("Function not implemented"));
    QVERIFY(Dialogs.Messages[0].Kind == TMessageKind::Information);

    viewer->Contents1->trigger();
    QCOMPARE(Dialogs.HelpTopics, std::vector<int>{1});

    // Parameters: edited, drawn anew and shown.
    Change = [](TMapHeader& h) { h.Background = 140; };  // black
    viewer->Parameters->trigger();
    QCOMPARE(EditorCalls, 2);
    QCOMPARE(viewer->View()->grab().toImage().pixel(0, 0), qRgb(0, 0, 0));
  }

  // A repaint while the picture is drawn on several threads shows the last complete picture, never
  // the pixels being written; the new picture is shown once it is drawn.
  void RepaintsWhileDrawingShowTheLastCompletePicture() {
    const fs::path map = Map("repaint.lem");
    auto viewer = Viewer();
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    TViewNet& net = viewer->Session().ViewNet;
    net.ProjectionThreads = 4;
    auto shown = [&] { return viewer->View()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage before = CopyOfPicture(net.Picture).convertToFormat(QImage::Format_RGB32);

    // The cells drawn anew over a black ground; repaints asked for while they are drawn.
    Change = [](TMapHeader& h) { h.Background = 140; };
    int repaints = 0, showingOld = 0;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
      const auto* status = viewer->findChild<TStatusDialog*>();
      if (repaints == 3 || !status || status->Label2->text() != "Drawing Surface") return;
      ++repaints;
      showingOld += shown() == before;
    });
    watch.start();
    viewer->Parameters->trigger();
    watch.stop();
    QVERIFY(repaints > 0);
    QCOMPARE(showingOld, repaints);
    const QImage after = CopyOfPicture(net.Picture).convertToFormat(QImage::Format_RGB32);
    QVERIFY(after != before);
    QCOMPARE(shown(), after);
  }

  void TheAboutBoxShowsNameVersionAndIcon() {
    auto viewer = Viewer();
    auto ran = testing::AnswerModal<TAboutBox>([](TAboutBox& box) {
      QCOMPARE(box.windowTitle(), QString("About Moravane"));
      QCOMPARE(box.ProductName->text(), QString("Moravane"));
      QCOMPARE(box.Version->text(), QString("Version 1.0"));
      QVERIFY(!box.Icon->pixmap().isNull());
      const QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
      QCOMPARE(buttons.size(), 1);
      QCOMPARE(buttons[0]->text(), QString("OK"));
      box.grab().save(testing::OutputFile("about_box.png"));
      buttons[0]->click();
    });
    viewer->About1->trigger();
    QVERIFY(*ran);
  }

  void ClosingWritesTheViewBackMarkedValid() {
    const fs::path map = Map("close.lem", false);
    auto viewer = Viewer();
    Change = [](TMapHeader& h) { testing::Aim(h); };
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    viewer->show();
    QVERIFY(testing::ReadBytes(map)[2] != 'D');
    viewer->ExitApp->trigger();
    QVERIFY(!viewer->isVisible());
    QCOMPARE(testing::ReadBytes(map)[2], std::uint8_t('D'));
  }

  // Closing the window while a picture is being drawn stops the drawing, then closes.
  void ClosingWhileDrawingStopsTheDrawingFirst() {
    const fs::path map = Map("busy.lem", false);
    auto viewer = Viewer();
    Change = [](TMapHeader& h) { testing::Aim(h); };
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));

    bool visibleAfterClose = false;
    QTimer::singleShot(0, viewer.get(), [&] {
      viewer->close();  // arrives while the drawing runs its message passes
      visibleAfterClose = viewer->isVisible();
    });
    viewer->Parameters->trigger();
    QVERIFY(visibleAfterClose);
    QVERIFY(viewer->isVisible());
    QTRY_VERIFY(!viewer->isVisible());
    QCOMPARE(testing::ReadBytes(map)[2], std::uint8_t('D'));
  }
};

}  // namespace moravane

QTEST_MAIN(moravane::TViewerTest)
#include "viewer_test.moc"
