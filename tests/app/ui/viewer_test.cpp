#include "app/ui/viewer.h"

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <functional>

#include "app/hill_map.h"
#include "support/scripted_dialogs.h"
#include "app/ui/about_box.h"
#include "app/ui/status_dialog.h"
#include "gfx/ui/picture_image.h"
#include "app/ui/ui_test_support.h"
#include "app/ui/view_widget.h"
#include "params/ui/hint_switch.h"
#include "model/codes.h"
#include "params/ui/proj_parms.h"
#include "platform/picture_file.h"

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

  // A main window over a fresh copy of the hill, started (its editor applying change) and on the
  // screen; none when that failed.
  std::unique_ptr<TViewer> OnScreen(const char* name, std::function<void(TMapHeader&)> change = {}) {
    const fs::path map = Map(name);
    auto viewer = Viewer();
    Change = std::move(change);
    if (viewer->FormCreate(map.string()) != TStartOutcome::Running) return nullptr;
    viewer->show();
    if (!QTest::qWaitForWindowExposed(viewer.get())) return nullptr;
    return viewer;
  }

  // A drag on the picture in steps, as the mouse sends it.
  static void Drag(QWidget* view, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint by, int steps = 4) {
    const QPoint from(400, 300);
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), button, button, modifiers);
    QApplication::sendEvent(view, &press);
    for (int i = 1; i <= steps; ++i) {
      const QPoint at = from + by * i / steps;
      QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, button, modifiers);
      QApplication::sendEvent(view, &move);
    }
    const QPoint to = from + by;
    QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), button, Qt::NoButton, modifiers);
    QApplication::sendEvent(view, &release);
  }
  static void Wheel(QWidget* view, int eighths) {
    const QPoint at(400, 300);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
  }
  // The window's picture once the moved view has been drawn (compare it with the net's picture
  // taken after it).
  static QImage ShownAfterMoving(TViewer& viewer) {
    if (!QTest::qWaitFor([&] { return !viewer.LiveDrawingDue(); })) return {};
    return viewer.View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  static QImage NetPicture(TViewer& viewer) {
    return CopyOfPicture(viewer.Session().ViewNet.Picture).convertToFormat(QImage::Format_RGB32);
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
        const QKeySequence expected = a == viewer->Menu().CopyAsBitmap ? QKeySequence(Qt::CTRL | Qt::Key_C)
                                      : a == viewer->Menu().Parameters ? QKeySequence(Qt::CTRL | Qt::Key_F1)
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
    for (QAction* a : {viewer->Menu().SavePicture, viewer->Menu().SavePictureAs, viewer->Menu().ExitApp, viewer->Menu().CopyAsBitmap,
                       viewer->Menu().Parameters, viewer->Menu().MakePath1, viewer->Menu().LoadScript1, viewer->Menu().Contents1, viewer->Menu().About1})
      QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    QVERIFY(!viewer->Menu().RunScript1->isEnabled());

    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    TViewWidget* view = viewer->View();
    QCOMPARE(viewer->centralWidget(), viewer->ViewArea());
    QCOMPARE(viewer->ViewArea()->widget(), view);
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
    for (QAction* a : {viewer->Menu().SavePicture, viewer->Menu().ExitApp, viewer->Menu().Contents1, viewer->Menu().About1})
      QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    for (QAction* a : {viewer->Menu().SavePictureAs, viewer->Menu().CopyAsBitmap, viewer->Menu().Parameters, viewer->Menu().MakePath1,
                       viewer->Menu().LoadScript1, viewer->Menu().RunScript1})
      QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    // Moving the empty view does nothing.
    Drag(viewer->View(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!viewer->LiveDrawingDue());

    // The window offers to open a map: cancelled, it stays as it is; chosen, the map opens with
    // its editor and picture.
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    QPushButton* open = viewer->OpenMapButton();
    QVERIFY(open->isVisible());
    viewer->SetClientSize(500, 300);
    QTRY_VERIFY((open->geometry().center() - viewer->View()->rect().center()).manhattanLength() <= 2);
    viewer->grab().save(testing::OutputFile("main_window_without_map.png"));
    open->click();
    QCOMPARE(Dialogs.OpenAsked.size(), std::size_t{2});
    QCOMPARE(Dialogs.OpenAsked[1].Filter, std::string("Landscape Map|*.LEM"));
    QVERIFY(open->isVisible() && !viewer->Menu().Parameters->isEnabled());
    Dialogs.OpenAnswers.push_back(Map("later.lem").string());
    open->click();
    QVERIFY(viewer->Session().HasMap());
    QCOMPARE(EditorCalls, 1);
    QVERIFY(!open->isVisible());
    QVERIFY(viewer->Menu().Parameters->isEnabled() && viewer->Menu().LoadScript1->isEnabled());
    QCOMPARE(viewer->View()->grab().toImage().convertToFormat(QImage::Format_RGB32), NetPicture(*viewer));
    viewer->close();
    QVERIFY(!fs::exists(Folder / "missing.lem"));
    QCOMPARE(testing::ReadBytes(Folder / "later.lem")[2], std::uint8_t('D'));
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

    viewer->Menu().CopyAsBitmap->trigger();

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
    auto viewer = OnScreen("commands.lem");
    QVERIFY(viewer);

    // While the picture is saved no command may draw on it.
    Dialogs.SaveAnswers.push_back((Folder / "saved picture").string());
    bool saving = false, offeredWhileSaving = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
      const auto* status = viewer->findChild<TStatusDialog*>();
      if (!status || status->Label1->text() != "Saving Picture") return;
      saving = true;
      offeredWhileSaving = offeredWhileSaving || viewer->Menu().Parameters->isEnabled() || viewer->Menu().RunScript1->isEnabled();
    });
    watch.start();
    viewer->Menu().SavePictureAs->trigger();
    watch.stop();
    QVERIFY(saving);
    QVERIFY(!offeredWhileSaving);
    QVERIFY(viewer->Menu().Parameters->isEnabled());
    QCOMPARE(Dialogs.SaveAsked.size(), std::size_t{1});
    QCOMPARE(Dialogs.SaveAsked[0].Filter, std::string("BMP file|*.bmp"));
    QCOMPARE(Dialogs.SaveAsked[0].DefaultExtension, std::string("bmp"));
    QVERIFY(fs::exists(Folder / "saved picture"));

    viewer->Menu().SavePicture->trigger();
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    QCOMPARE(Dialogs.Messages[0].Text, std::string("Function not implemented"));
    QVERIFY(Dialogs.Messages[0].Kind == TMessageKind::Information);

    viewer->Menu().Contents1->trigger();
    QCOMPARE(Dialogs.HelpTopics, std::vector<int>{1});

    // Parameters: edited, drawn anew and shown.
    Change = [](TMapHeader& h) { h.Background = 140; };  // black
    viewer->Menu().Parameters->trigger();
    QCOMPARE(EditorCalls, 2);
    QCOMPARE(viewer->View()->grab().toImage().pixel(0, 0), qRgb(0, 0, 0));
  }

  // A repaint while the picture is drawn on several threads shows the last complete picture, never
  // the pixels being written; the new picture is shown once it is drawn.
  void RepaintsWhileDrawingShowTheLastCompletePicture() {
    auto viewer = OnScreen("repaint.lem");
    QVERIFY(viewer);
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
    viewer->Menu().Parameters->trigger();
    watch.stop();
    QVERIFY(repaints > 0);
    QCOMPARE(showingOld, repaints);
    const QImage after = CopyOfPicture(net.Picture).convertToFormat(QImage::Format_RGB32);
    QVERIFY(after != before);
    QCOMPARE(shown(), after);
  }

  // A drag of N pixels with the left button orbits the camera about the target by N times the
  // rate; with the right button or Shift it moves camera and target together. The picture follows.
  void DraggingThePictureMovesTheView_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<bool>("orbit");
    QTest::newRow("left: orbit") << int(Qt::LeftButton) << false << QPoint(40, -20) << true;
    QTest::newRow("left: orbit down") << int(Qt::LeftButton) << false << QPoint(-10, 30) << true;
    QTest::newRow("right: pan") << int(Qt::RightButton) << false << QPoint(30, 12) << false;
    QTest::newRow("Shift+left: pan") << int(Qt::LeftButton) << true << QPoint(-25, 0) << false;
  }
  void DraggingThePictureMovesTheView() {
    QFETCH(int, button);
    QFETCH(bool, shift);
    QFETCH(QPoint, by);
    QFETCH(bool, orbit);
    auto viewer = OnScreen("drag.lem");
    QVERIFY(viewer);
    const TViewNet& net = viewer->Session().ViewNet;
    const TViewPose before = PoseOf(net.Header);
    const QImage shownBefore = viewer->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    Drag(viewer->View(), Qt::MouseButton(button), shift ? Qt::ShiftModifier : Qt::NoModifier, by);
    const TViewPose after = PoseOf(net.Header);
    if (orbit) {
      QCOMPARE(after.Target, before.Target);
      const TOrbit from = OrbitOf(before), to = OrbitOf(after);
      QVERIFY(qAbs(to.Azimuth - from.Azimuth - by.x() * TViewNavigator::kDegreesPerPixel) < 1e-9);
      QVERIFY(qAbs(to.Polar - from.Polar - by.y() * TViewNavigator::kDegreesPerPixel) < 1e-9);
      QVERIFY(qAbs(to.Distance - from.Distance) < 1e-9);
    } else {
      QVERIFY(after.Target != before.Target);
      QVERIFY(qAbs((after.Camera.X - after.Target.X) - (before.Camera.X - before.Target.X)) < 1e-9);
      QVERIFY(qAbs((after.Camera.Y - after.Target.Y) - (before.Camera.Y - before.Target.Y)) < 1e-9);
      QCOMPARE(after.Camera.Z, before.Camera.Z);
    }
    QCOMPARE(viewer->statusBar()->currentMessage(), QString(TViewer::kNavigationHelp));
    const QImage shown = ShownAfterMoving(*viewer);
    QCOMPARE(shown, NetPicture(*viewer));
    QVERIFY(shown != shownBefore);
    // The moved view is the map's view: the working copy has it too.
    QVERIFY(PoseOf(viewer->Session().WorkHeader) == after);
  }

  // One wheel step changes the distance by the zoom factor; no number of steps brings the camera
  // onto the target, and no drag takes it below the ground.
  void TheWheelZoomsAndNothingGoesBelowTheGround() {
    auto viewer = OnScreen("wheel.lem");
    QVERIFY(viewer);
    const TViewNet& net = viewer->Session().ViewNet;
    const TViewNavigator& navigator = viewer->Session().Navigator;
    const double distance = OrbitOf(PoseOf(net.Header)).Distance;

    Wheel(viewer->View(), 120);
    QVERIFY(qAbs(OrbitOf(PoseOf(net.Header)).Distance / distance - TViewNavigator::kZoomFactor) < 1e-9);
    Wheel(viewer->View(), -240);
    QVERIFY(qAbs(OrbitOf(PoseOf(net.Header)).Distance / distance - 1 / TViewNavigator::kZoomFactor) < 1e-9);
    QVERIFY(!ShownAfterMoving(*viewer).isNull());

    for (int i = 0; i < 60; ++i) Wheel(viewer->View(), 120);
    QVERIFY(OrbitOf(PoseOf(net.Header)).Distance >= navigator.NearestDistance() - 1e-9);
    for (int i = 0; i < 5; ++i) Drag(viewer->View(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 400));
    for (int i = 0; i < 5; ++i) Drag(viewer->View(), Qt::RightButton, Qt::NoModifier, QPoint(0, -300));
    const TMapHeader& h = net.Header;
    QVERIFY(h.CameraZ >= navigator.GroundAt(h.CameraX, h.CameraY) + navigator.Clearance() - 1e-9);
    const QImage shown = ShownAfterMoving(*viewer);
    QCOMPARE(shown, NetPicture(*viewer));
  }

  // The keys: arrows turn and go, Page Up and Down climb and sink, + and - zoom, Home goes back
  // to the view of the last OK, under the same clouds. Moves that come faster than the drawing
  // are drawn once, as the last of them left the view.
  void TheKeysMoveTheViewAndHomeGoesBack() {
    auto viewer = OnScreen("keys.lem", [](TMapHeader& h) {
      h.Background = kBackgroundFractalSky;
      h.CloudDensity = 160;
    });
    QVERIFY(viewer);
    const TViewNet& net = viewer->Session().ViewNet;
    const TViewPose home = PoseOf(net.Header);
    const QImage homePicture = NetPicture(*viewer);
    TViewWidget* view = viewer->View();
    QCOMPARE(QApplication::focusWidget(), view);

    struct TKey {
      Qt::Key Key;
      std::function<bool(const TViewPose& from, const TViewPose& to)> Moved;
    };
    const TKey keys[] = {
        {Qt::Key_Left, [](auto& a, auto& b) { return b.Camera == a.Camera && b.Target != a.Target; }},
        {Qt::Key_Up, [](auto& a, auto& b) { return b.Camera.X > a.Camera.X && b.Camera.Z == a.Camera.Z; }},
        {Qt::Key_Down, [](auto& a, auto& b) { return b.Camera.X < a.Camera.X; }},
        {Qt::Key_PageUp, [](auto& a, auto& b) { return b.Camera.Z > a.Camera.Z && b.Target.Z > a.Target.Z; }},
        {Qt::Key_Plus, [](auto& a, auto& b) { return OrbitOf(b).Distance < OrbitOf(a).Distance; }},
        {Qt::Key_Minus, [](auto& a, auto& b) { return OrbitOf(b).Distance > OrbitOf(a).Distance; }},
    };
    for (const TKey& key : keys) {
      const TViewPose from = PoseOf(net.Header);
      QTest::keyClick(view, key.Key);
      QVERIFY2(key.Moved(from, PoseOf(net.Header)), qPrintable(QKeySequence(key.Key).toString()));
    }
    // Nothing was drawn between the keys: one drawing of the last view is due.
    QVERIFY(viewer->LiveDrawingDue());
    QCOMPARE(view->grab().toImage().convertToFormat(QImage::Format_RGB32), homePicture);
    const QImage shown = ShownAfterMoving(*viewer);
    QCOMPARE(shown, NetPicture(*viewer));
    QVERIFY(shown != homePicture);

    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(PoseOf(net.Header) == home);
    QCOMPARE(ShownAfterMoving(*viewer), homePicture);

    // Home is the view of the last OK: after the editor, its view.
    QTest::keyClick(view, Qt::Key_PageUp);
    Change = [](TMapHeader& h) { h.CameraZ = 80.0; };
    viewer->Menu().Parameters->trigger();
    const TViewPose edited = PoseOf(net.Header);
    QCOMPARE(edited.Camera.Z, 80.0);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(PoseOf(net.Header) == edited);
  }

  // The moved view is the map's: the editor opens with it, Save Picture As saves its picture and
  // the end of the run stores it.
  void TheMovedViewIsTheMapsView() {
    const fs::path map = Map("moved.lem");
    auto viewer = Viewer();
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    Drag(viewer->View(), Qt::LeftButton, Qt::NoModifier, QPoint(60, -10));
    const TViewPose moved = PoseOf(viewer->Session().ViewNet.Header);

    // Saved before the drawing of the move was due: the picture saved is of the moved view.
    Dialogs.SaveAnswers.push_back((Folder / "moved.bmp").string());
    viewer->Menu().SavePictureAs->trigger();
    TResult<TBitmap> saved = ReadBmpFile((Folder / "moved.bmp").string());
    QVERIFY(saved);
    QCOMPARE(CopyOfPicture(saved.Value()).convertToFormat(QImage::Format_RGB32), NetPicture(*viewer));
    QCOMPARE(viewer->View()->grab().toImage().convertToFormat(QImage::Format_RGB32), NetPicture(*viewer));

    TViewPose opened;
    Change = [&](TMapHeader& h) { opened = PoseOf(h); };
    viewer->Menu().Parameters->trigger();
    QVERIFY(opened == moved);

    viewer->Menu().ExitApp->trigger();
    TMapHeader stored;
    std::memcpy(&stored, testing::ReadBytes(map).data(), sizeof stored);
    QVERIFY(PoseOf(stored) == moved);
  }

  // A map too large for whole pictures to follow the motion is drawn reduced while the view moves
  // and whole when it rests; a saved picture is always whole.
  void ALargeMapIsDrawnReducedWhileMoving() {
    auto viewer = OnScreen("reduced.lem");
    QVERIFY(viewer);
    TViewerSession& session = viewer->Session();
    session.LiveBudgetMs = 0;  // no whole picture is fast enough
    // The first picture of the moving view is whole: it tells how long one takes.
    Drag(viewer->View(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 0));
    const QImage before = ShownAfterMoving(*viewer);
    QVERIFY(!session.LiveReduced());
    QCOMPARE(before, NetPicture(*viewer));

    Drag(viewer->View(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 0));
    QVERIFY(QTest::qWaitFor([&] { return session.LiveReduced(); }));
    QVERIFY(viewer->LiveDrawingDue());
    const QImage reduced = viewer->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(NetPicture(*viewer), before);  // the whole picture is not drawn yet
    QVERIFY(reduced != before);

    const QImage whole = ShownAfterMoving(*viewer);
    QVERIFY(!session.LiveReduced());
    QCOMPARE(whole, NetPicture(*viewer));
    QVERIFY(whole != reduced && whole != before);

    // Saved while reduced: the whole picture of the view.
    Drag(viewer->View(), Qt::LeftButton, Qt::NoModifier, QPoint(-40, 10));
    QVERIFY(QTest::qWaitFor([&] { return session.LiveReduced(); }));
    Dialogs.SaveAnswers.push_back((Folder / "reduced.bmp").string());
    viewer->Menu().SavePictureAs->trigger();
    QVERIFY(!session.LiveReduced());
    TResult<TBitmap> saved = ReadBmpFile((Folder / "reduced.bmp").string());
    QVERIFY(saved);
    QCOMPARE(CopyOfPicture(saved.Value()).convertToFormat(QImage::Format_RGB32), NetPicture(*viewer));
    session.LiveBudgetMs = 1e9;
    Drag(viewer->View(), Qt::LeftButton, Qt::NoModifier, QPoint(-50, 10));
    QVERIFY(!ShownAfterMoving(*viewer).isNull());
    QVERIFY(!session.LiveReduced());
  }

  // A window smaller than the picture scrolls it; the bars reach the picture's corners.
  void ASmallWindowScrollsThePicture() {
    auto viewer = OnScreen("scroll.lem");
    QVERIFY(viewer);
    QVERIFY(!viewer->ViewArea()->horizontalScrollBar()->isVisible());
    viewer->SetClientSize(400, 300);
    QScrollBar* across = viewer->ViewArea()->horizontalScrollBar();
    QScrollBar* down = viewer->ViewArea()->verticalScrollBar();
    QTRY_VERIFY(across->isVisible() && down->isVisible());
    QCOMPARE(viewer->View()->size(), QSize(800, 600));
    QCOMPARE(across->maximum() + viewer->ViewArea()->viewport()->width(), 800);
    QCOMPARE(down->maximum() + viewer->ViewArea()->viewport()->height(), 600);
    viewer->grab().save(testing::OutputFile("main_window_scrolled.png"));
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
    viewer->Menu().About1->trigger();
    QVERIFY(*ran);
  }

  void ClosingWritesTheViewBackMarkedValid() {
    const fs::path map = Map("close.lem", false);
    auto viewer = Viewer();
    Change = [](TMapHeader& h) { testing::Aim(h); };
    QCOMPARE(viewer->FormCreate(map.string()), TStartOutcome::Running);
    viewer->show();
    QVERIFY(testing::ReadBytes(map)[2] != 'D');
    viewer->Menu().ExitApp->trigger();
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
    viewer->Menu().Parameters->trigger();
    QVERIFY(visibleAfterClose);
    QVERIFY(viewer->isVisible());
    QTRY_VERIFY(!viewer->isVisible());
    QCOMPARE(testing::ReadBytes(map)[2], std::uint8_t('D'));
  }
};

}  // namespace moravane

QTEST_MAIN(moravane::TViewerTest)
#include "viewer_test.moc"
