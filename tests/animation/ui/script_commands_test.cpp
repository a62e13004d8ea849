// "&Load Script" and "&Run Script" on the main window, with the "Animation Parameters" dialog and
// the progress window, driven through the menu's actions and the dialogs' controls.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "animation/ui/anim_params.h"
#include "animation/ui/create_path.h"
#include "animation/ui/path_box.h"
#include "app/hill_map.h"
#include "support/scripted_dialogs.h"
#include "gfx/ui/picture_image.h"
#include "app/ui/status_dialog.h"
#include "app/ui/ui_test_support.h"
#include "app/ui/view_widget.h"
#include "app/ui/viewer.h"
#include "model/codes.h"
#include "platform/picture_file.h"

namespace moravane {

namespace fs = std::filesystem;
using testing::TScriptedDialogs;

// Answers every "Animation Parameters" dialog that opens while it lives, and counts them.
class TAnimParamsAnswer {
 public:
  explicit TAnimParamsAnswer(std::function<void(TAnimParams&)> answer) : Answer_(std::move(answer)) {
    QObject::connect(&Watch_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<TAnimParams*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible() || dialog == Last_) return;
      Last_ = dialog;
      ++Opened;
      QPointer<TAnimParams> open(dialog);
      Answer_(*dialog);
      if (open && open->isVisible()) open->reject();
    });
    Watch_.start(0);
  }
  int Opened = 0;

 private:
  std::function<void(TAnimParams&)> Answer_;
  QTimer Watch_;
  QPointer<TAnimParams> Last_;
};

// Calls seen on every paint of the widget it filters.
class TPaintWatch final : public QObject {
 public:
  explicit TPaintWatch(std::function<void()> seen, QObject* parent = nullptr) : QObject(parent), Seen_(std::move(seen)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Seen_();
    return false;
  }

 private:
  std::function<void()> Seen_;
};

// Sets the prefix and the size, then OK.
std::function<void(TAnimParams&)> Choose(const QString& prefix, int size) {
  return [prefix, size](TAnimParams& dialog) {
    dialog.FilePattern->setText(prefix);
    (size == 1 ? dialog.Size1 : size == 2 ? dialog.Size2 : dialog.Size3)->setChecked(true);
    dialog.OK->click();
  };
}

class TScriptCommandsTest : public QObject {
  Q_OBJECT

 private:
  fs::path Folder;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TViewer> Viewer;

  // Frames flying past the hill's south-west corner towards its centre.
  static std::string Frames(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += std::to_string(-115 + 10 * i) + " " + std::to_string(-120 - 5 * i) + " " + std::to_string(10 + 2 * i) +
              " " + std::to_string(5 * i) + " " + std::to_string(-5 * i) + "\r\n";
    return text;
  }
  // A script file in a folder of its own.
  fs::path Script(const std::string& folder, const std::string& text, const std::string& name = "flight.srp") {
    const fs::path dir = Folder / folder;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  void Load(const fs::path& script) {
    Dialogs.OpenAnswers.push_back(script.string());
    Viewer->Menu().LoadScript1->trigger();
  }
  static std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }

 private Q_SLOTS:
  void initTestCase() {
    Folder = fs::path(testing::TestOutputDir()) / "script_commands";
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }

  // A main window over the hill, its parameters editor answering OK at once.
  void init() {
    const fs::path map = Folder / "hill.lem";
    testing::WriteBytes(map, testing::HillBytes());
    Dialogs = {};
    Viewer = std::make_unique<TViewer>(TDisplay::TrueColour(), Dialogs, [](TViewNet& net, TMapHeader& work) {
      net.Header = work;
      return true;
    });
    QCOMPARE(Viewer->FormCreate(map.string()), TStartOutcome::Running);
    Viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(Viewer.get()));
  }
  void cleanup() { Viewer.reset(); }

  void MakePathOpensThePathEditorOverTheMap() {
    auto ran = testing::AnswerModal<TCreatePath>([](TCreatePath& dialog) {
      QCOMPARE(dialog.PathBox->geometry(), QRect(0, 0, 321, 321));  // the hill's grid is square
      dialog.OK->click();
    });
    Viewer->Menu().MakePath1->trigger();
    QVERIFY(*ran);
  }

  // Run is offered once a load has succeeded, an empty script too, which renders nothing.
  void RunNeedsALoadAndAnEmptyScriptRendersNothing() {
    QVERIFY(!Viewer->Menu().RunScript1->isEnabled());
    Viewer->Menu().LoadScript1->trigger();  // cancelled
    QCOMPARE(Dialogs.OpenAsked.size(), std::size_t{1});
    QCOMPARE(Dialogs.OpenAsked[0].Filter, std::string("Animation Script|*.srp"));
    QVERIFY(Dialogs.OpenAsked[0].MustExist);
    QVERIFY(!Viewer->Menu().RunScript1->isEnabled());

    const fs::path script = Script("empty", "");
    Load(script);
    QVERIFY(Viewer->Menu().RunScript1->isEnabled());
    const QImage before = Viewer->View()->grab().toImage();
    TAnimParamsAnswer answer(Choose("fly", 1));
    Viewer->Menu().RunScript1->trigger();
    QCOMPARE(answer.Opened, 1);
    QVERIFY(Dialogs.Messages.empty());
    QCOMPARE(FilesIn(script.parent_path()), std::set<std::string>{"flight.srp"});
    QCOMPARE(Viewer->View()->grab().toImage(), before);
  }

  void AOneLineScriptIsNoValidScript() {
    Load(Script("one", Frames(1)));
    QVERIFY(Viewer->Menu().RunScript1->isEnabled());
    TAnimParamsAnswer answer(Choose("fly", 1));
    Viewer->Menu().RunScript1->trigger();
    QCOMPARE(answer.Opened, 0);
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    QVERIFY(Dialogs.Messages[0].Kind == TMessageKind::Error);
    QCOMPARE(Dialogs.Messages[0].Text, std::string("No valid script loaded"));
  }

  // A script that stops early, or cannot be read, still loads (as far as it goes, or empty) and
  // the user is told why.
  void DamagedScriptsLoadAsFarAsTheyGoAndAreTold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("told");
    QTest::newRow("abc on line 2") << "1 2 3 4 5\r\n6 7 abc 9 10\r\n11 12 13 14 15\r\n" << false << 2 << "line 2";
    QTest::newRow("a folder") << "" << true << 0 << "folder";
  }
  void DamagedScriptsLoadAsFarAsTheyGoAndAreTold() {
    QFETCH(QString, text);
    QFETCH(bool, folder);
    QFETCH(int, frames);
    QFETCH(QString, told);
    fs::path script = Script("damaged", text.toStdString());
    if (folder) fs::create_directory(script = script.parent_path() / "folder.srp");
    Load(script);
    QVERIFY(Viewer->Menu().RunScript1->isEnabled());
    QCOMPARE(Viewer->Session().Frames->Count(), frames);
    if (frames > 0) QCOMPARE(Viewer->Session().Frames->Frames[1], (TPathFrame{6, 7, 0, 0, 0}));
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    QVERIFY(Dialogs.Messages[0].Kind == TMessageKind::Warning);
    QVERIFY2(QString::fromStdString(Dialogs.Messages[0].Text).contains(told), Dialogs.Messages[0].Text.c_str());
  }

  // A script of n lines makes n - 1 pictures in the script's folder, each shown in the window at
  // the pictures' size; then the window, the picture and the view are the user's own again, and
  // the end of the run stores that view.
  void ARunSavesAndShowsAPicturePerFrame() {
    const fs::path script = Script("film", Frames(3));
    Load(script);
    const TMapHeader work = Viewer->Session().WorkHeader;
    const TViewPose own = PoseOf(Viewer->Session().ViewNet.Header);
    std::set<double> shownCameras;
    std::set<std::pair<int, int>> shownSizes;
    TPaintWatch watch([&] {
      if (Viewer->Menu().LoadScript1->isEnabled()) return;  // while running
      shownCameras.insert(Viewer->Session().ViewNet.Header.CameraX.Get());
      shownSizes.insert({Viewer->View()->Shown().width(), Viewer->View()->Shown().height()});
    });
    Viewer->View()->installEventFilter(&watch);

    auto answer = std::make_unique<TAnimParamsAnswer>([](TAnimParams& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Animation Parameters"));
      QCOMPARE(dialog.FilePattern->text(), QString());
      QCOMPARE(dialog.FilePattern->maxLength(), 5);
      QCOMPARE(dialog.FilePattern->toolTip(), QString("BMP file prefix - up to 5 chars"));
      QVERIFY(dialog.Size1->isChecked());
      QCOMPARE(dialog.Size1->text() + dialog.Size2->text() + dialog.Size3->text(),
               QString("275 x 200415 x 300550 x 400"));
      QCOMPARE(dialog.Size2->toolTip(), QString("Animation size"));
      QCOMPARE(dialog.focusWidget(), dialog.OK);
      QVERIFY(dialog.Folder->text().contains("film"));
      // Nothing that leads out of the folder can be typed, and no more than 5 characters.
      QTest::keyClicks(dialog.FilePattern, "a/b\\cdefg");
      QCOMPARE(dialog.FilePattern->text(), QString("abcde"));
      dialog.grab().save(testing::OutputFile("animation_parameters.png"));
      dialog.Help->click();
      Choose("fly", 1)(dialog);
    });
    Viewer->Menu().RunScript1->trigger();
    QCOMPARE(answer->Opened, 1);
    answer.reset();
    QVERIFY2(Dialogs.Messages.empty(), Dialogs.Messages.empty() ? "" : Dialogs.Messages[0].Text.c_str());
    QCOMPARE(Dialogs.HelpTopics, std::vector<int>{53});
    QCOMPARE(FilesIn(script.parent_path()), (std::set<std::string>{"flight.srp", "fly000.bmp", "fly001.bmp"}));
    for (const char* name : {"fly000.bmp", "fly001.bmp"}) {
      TResult<TBitmap> picture = ReadBmpFile((script.parent_path() / name).string());
      QVERIFY(picture);
      QCOMPARE(picture.Value().Width(), 275);
      QCOMPARE(picture.Value().Height(), 200);
    }
    QVERIFY(shownCameras.count(-115) && shownCameras.count(-105));
    QVERIFY(shownSizes.count({275, 200}));

    const TViewNet& net = Viewer->Session().ViewNet;
    QCOMPARE(Viewer->View()->sizeHint(), QSize(800, 600));
    QTRY_COMPARE(Viewer->View()->size(), QSize(800, 600));
    QCOMPARE(net.Picture.Width(), 800);
    QCOMPARE(net.Picture.Height(), 600);
    QVERIFY(PoseOf(net.Header) == own);
    QCOMPARE(std::memcmp(&Viewer->Session().WorkHeader, &work, sizeof work), 0);
    QCOMPARE(Viewer->View()->grab().toImage().convertToFormat(QImage::Format_RGB32),
             PictureImage(net.Picture).convertToFormat(QImage::Format_RGB32));
    QVERIFY(Viewer->Menu().RunScript1->isEnabled());
    Viewer->grab().save(testing::OutputFile("main_window_after_run.png"));

    // Again with no prefix and the largest size: 000.bmp, 001.bmp beside the first run's.
    TAnimParamsAnswer again(Choose("", 3));
    Viewer->Menu().RunScript1->trigger();
    QCOMPARE(FilesIn(script.parent_path()),
             (std::set<std::string>{"flight.srp", "fly000.bmp", "fly001.bmp", "000.bmp", "001.bmp"}));
    QCOMPARE(ReadBmpFile((script.parent_path() / "001.bmp").string()).Value().Width(), 550);
    QCOMPARE(Viewer->View()->sizeHint(), QSize(800, 600));

    Viewer->FormDestroy();
    TMapHeader stored;
    std::memcpy(&stored, testing::ReadBytes(Folder / "hill.lem").data(), sizeof stored);
    QVERIFY(PoseOf(stored) == own);
  }

  // Cancel in the progress window stops the run after the pictures already saved, and says
  // nothing more; closing the main window meanwhile does so too, and then closes it.
  void CancelStopsAfterThePicturesSaved_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("Cancel") << false;
    QTest::newRow("closing the window") << true;
  }
  void CancelStopsAfterThePicturesSaved() {
    QFETCH(bool, close);
    const fs::path script = Script("cancel", Frames(4));
    Load(script);
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (!fs::exists(script.parent_path() / "fly000.bmp")) return;
      for (TStatusDialog* status : Viewer->findChildren<TStatusDialog*>())
        if (status->isVisible()) {
          QCOMPARE(status->windowTitle(), QString("Animation"));
          Viewer->grab().save(testing::OutputFile("main_window_during_run.png"));
          close ? (void)Viewer->close() : status->Button1->click();
          press.stop();
        }
    });
    press.start(0);
    TAnimParamsAnswer answer(Choose("fly", 1));
    Viewer->Menu().RunScript1->trigger();
    QVERIFY(!press.isActive());
    QCOMPARE(FilesIn(script.parent_path()), (std::set<std::string>{"flight.srp", "fly000.bmp"}));
    QVERIFY(Dialogs.Messages.empty());
    QVERIFY(Viewer->findChildren<TStatusDialog*>().isEmpty());
    if (close) QTRY_VERIFY(!Viewer->isVisible());
    else QVERIFY(Viewer->Menu().RunScript1->isEnabled() && Viewer->isVisible());
    // The user's own view is back, at the picture's own size.
    const TViewNet& net = Viewer->Session().ViewNet;
    QCOMPARE(net.Picture.Width(), 800);
    QVERIFY(PoseOf(net.Header) == PoseOf(Viewer->Session().WorkHeader));
  }

  // The clouds stay put through a film: every frame of a run draws the same sky, and the main
  // view gets new clouds again afterwards.
  void TheSkyKeepsOneSeedThroughARun() {
    TMapHeader& h = Viewer->Session().ViewNet.Header;
    h.Background = kBackgroundFractalSky;
    h.CloudDensity = 160;
    const std::string frame = "-115 -120 10 0 0\r\n";
    const fs::path script = Script("sky", frame + frame + frame);
    Load(script);
    std::set<std::optional<std::uint32_t>> seeds;  // as the window shows each picture
    TPaintWatch watch([&] {
      for (const TStatusDialog* status : Viewer->findChildren<TStatusDialog*>())
        if (status->isVisible() && status->windowTitle() == "Animation") seeds.insert(Viewer->Session().ViewNet.SkySeed);
    });
    Viewer->View()->installEventFilter(&watch);
    TAnimParamsAnswer answer(Choose("sky", 1));
    Viewer->Menu().RunScript1->trigger();
    QVERIFY(Dialogs.Messages.empty());
    QCOMPARE(seeds.size(), std::size_t{1});
    QVERIFY(seeds.begin()->has_value());
    QCOMPARE(testing::ReadBytes(script.parent_path() / "sky000.bmp"), testing::ReadBytes(script.parent_path() / "sky001.bmp"));
    QVERIFY(!Viewer->Session().ViewNet.SkySeed);
  }

  // A picture never replaces the script (or the map): the run stops there and says why.
  void APictureNeverReplacesTheScript() {
    const fs::path script = Script("clash", Frames(3), "fly001.bmp");
    Load(script);
    TAnimParamsAnswer answer(Choose("fly", 1));
    Viewer->Menu().RunScript1->trigger();
    QCOMPARE(FilesIn(script.parent_path()), (std::set<std::string>{"fly000.bmp", "fly001.bmp"}));
    QCOMPARE(testing::ReadBytes(script).size(), Frames(3).size());
    QCOMPARE(Dialogs.Messages.size(), std::size_t{1});
    QVERIFY(Dialogs.Messages[0].Kind == TMessageKind::Error);
    QVERIFY2(Dialogs.Messages[0].Text.find("1 picture was saved") != std::string::npos, Dialogs.Messages[0].Text.c_str());
  }
};

}  // namespace moravane

QTEST_MAIN(moravane::TScriptCommandsTest)
#include "script_commands_test.moc"
