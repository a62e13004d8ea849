/*
 * Drives the application's file dialogs, message boxes and help window as a user would, and checks
 * what comes back to the caller. The dialogs are modal, so a test first arranges an answer with
 * AnswerModal, then makes the call that blocks, and afterwards checks through the returned flag
 * that the answer really ran. The file dialog tests share one folder of sample files, set up once
 * before them. The help window is not modal and is inspected directly after ShowHelp.
 */
#include "app/ui/qt_dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/ui/help_viewer.h"
#include "app/ui/ui_test_support.h"
#include "support/map_fixture.h"

namespace moravane {

namespace fs = std::filesystem;

// Qt Test runs each private slot as a test, initTestCase once before them, and a slot ending in
// _data to fill the rows for the slot of the same name.
class TQtDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Set by initTestCase and only read by the tests, which create no files for one another.
  fs::path Folder;

  // Reads the names from the dialog's own list view, so they are what the user sees after
  // filtering. It gives an empty list while the view or its model is missing, which lets a caller
  // poll it.
  static QStringList ListedNames(QFileDialog& dialog) {
    QStringList names;
    auto* list = dialog.findChild<QListView*>("listView");
    if (!list || !list->model()) return names;
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row)
      names << list->model()->index(row, 0, root).data().toString();
    // The sort is by character code, so capitals come first: UPPER.LEM before demo.lem.
    names.sort();
    return names;
  }

 private Q_SLOTS:
  void initTestCase() {
    Folder = fs::path(testing::TestOutputDir()) / "app_dialogs";
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // Only the names matter: two maps that differ in letter case, and a text file that the map
    // filter must hide.
    for (const char* name : {"demo.lem", "UPPER.LEM", "notes.txt"}) std::ofstream(Folder / name) << "x";
  }

  void FiltersShowTheirDescriptions() {
    QCOMPARE(TQtDialogs::NameFilters("Landscape Map|*.LEM"), QStringList({"Landscape Map (*.LEM)"}));
    // Descriptions and patterns alternate between the bars, and the semicolons inside a pattern
    // become the spaces Qt expects.
    QCOMPARE(TQtDialogs::NameFilters("Config|*.cfg|Pictures|*.bmp;*.png"),
             QStringList({"Config (*.cfg)", "Pictures (*.bmp *.png)"}));
    QCOMPARE(TQtDialogs::NameFilters(""), QStringList());
  }

  // The map dialog lists maps in either letter case, adds "lem" to a name typed without it and
  // accepts only a file that exists.
  void TheOpenDialogFindsMapsInAnyCase() {
    TQtDialogs dialogs;
    TFileDialogOptions options;
    options.Filter = "Landscape Map|*.LEM";
    options.DefaultExtension = "lem";
    options.InitialPath = Folder.string();
    QStringList listed;
    // This must come before OpenFile, which does not return until the dialog is closed.
    auto ran = testing::AnswerModal<QFileDialog>([&](QFileDialog& d) {
      QCOMPARE(d.acceptMode(), QFileDialog::AcceptOpen);
      QCOMPARE(d.fileMode(), QFileDialog::ExistingFile);
      QCOMPARE(d.defaultSuffix(), QString("lem"));
      QVERIFY(d.testOption(QFileDialog::HideNameFilterDetails));
      // The file dialog fills its list in the background, so the comparison is retried until the
      // names arrive or time runs out.
      QTRY_COMPARE(ListedNames(d), QStringList({"UPPER.LEM", "demo.lem"}));
      listed = ListedNames(d);
      d.grab().save(testing::OutputFile("open_dialog.png"));
      d.findChild<QLineEdit*>("fileNameEdit")->setText("demo");
      // accept is protected in QFileDialog but public and virtual in QDialog, so the call goes
      // through the base class.
      static_cast<QDialog&>(d).accept();  // QFileDialog::accept, which checks the name
    });
    const std::optional<std::string> chosen = dialogs.OpenFile(options);
    QVERIFY(*ran);
    // A failed check inside the lambda leaves only the lambda; listed is then still empty and the
    // test fails here as well.
    QCOMPARE(listed.size(), 2);
    QVERIFY(chosen);
    QCOMPARE(fs::path(*chosen), Folder / "demo.lem");

    // Cancelled: no file.
    ran = testing::AnswerModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
    QVERIFY(!dialogs.OpenFile(options));
    QVERIFY(*ran);
  }

  // With a default extension a name typed without one gets it ("loop" becomes "loop.srp", which
  // the script filter lists); a name with an extension keeps its own.
  void TheSaveDialogAddsTheDefaultExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "loop" << "loop.srp";
    QTest::newRow("its own") << "loop.txt" << "loop.txt";
  }
  void TheSaveDialogAddsTheDefaultExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    TQtDialogs dialogs;
    TFileDialogOptions options;
    options.Filter = "Script|*.srp";
    options.DefaultExtension = "srp";
    options.InitialPath = Folder.string();
    // The answer is registered before SaveFile for the same reason as in the open dialog. Neither
    // name is among the sample files, so there is no question about overwriting.
    auto ran = testing::AnswerModal<QFileDialog>([typed](QFileDialog& d) {
      d.findChild<QLineEdit*>("fileNameEdit")->setText(typed);
      static_cast<QDialog&>(d).accept();
    });
    const std::optional<std::string> chosen = dialogs.SaveFile(options);
    QVERIFY(*ran);
    QVERIFY(chosen);
    QCOMPARE(fs::path(*chosen), Folder / saved.toStdString());
  }

  // Without a default extension a picture is saved under the name typed.
  void TheSaveDialogAddsNoExtension() {
    TQtDialogs dialogs;
    TFileDialogOptions options;
    options.Filter = "BMP file|*.bmp";
    options.InitialPath = Folder.string();
    auto ran = testing::AnswerModal<QFileDialog>([](QFileDialog& d) {
      QCOMPARE(d.acceptMode(), QFileDialog::AcceptSave);
      QCOMPARE(d.nameFilters(), QStringList({"BMP file (*.bmp)"}));
      QCOMPARE(d.defaultSuffix(), QString());
      d.findChild<QLineEdit*>("fileNameEdit")->setText("view");
      static_cast<QDialog&>(d).accept();  // QFileDialog::accept, which checks the name
    });
    const std::optional<std::string> chosen = dialogs.SaveFile(options);
    QVERIFY(*ran);
    QVERIFY(chosen);
    QCOMPARE(fs::path(*chosen), Folder / "view");
  }

  void MessageBoxesHaveTheirKindAndAnOkButton_data() {
    // Both enums travel as int, a type that Qt Test's data table knows without registration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::newRow("information") << int(TMessageKind::Information) << int(QMessageBox::Information) << QString("Information");
    QTest::newRow("warning") << int(TMessageKind::Warning) << int(QMessageBox::Warning) << QString("Warning");
    QTest::newRow("error") << int(TMessageKind::Error) << int(QMessageBox::Critical) << QString("Error");
  }
  void MessageBoxesHaveTheirKindAndAnOkButton() {
    QFETCH(int, kind);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QWidget parent;
    TQtDialogs dialogs(&parent);
    auto ran = testing::AnswerModal<QMessageBox>([&](QMessageBox& box) {
      // The parent given to TQtDialogs must reach the box, as it decides which window the box
      // blocks and sits above.
      QCOMPARE(box.parentWidget(), &parent);
      QCOMPARE(int(box.icon()), icon);
      QCOMPARE(box.windowTitle(), title);
      QCOMPARE(box.text(), QString("Function not implemented"));
      QCOMPARE(box.buttons().size(), 1);
      QCOMPARE(box.buttons()[0]->text(), QString("OK"));
      box.buttons()[0]->click();
    });
    dialogs.Message(static_cast<TMessageKind>(kind), "Function not implemented");
    QVERIFY(*ran);
  }

  void TheHelpWindowShowsEveryTopic() {
    QWidget parent;
    TQtDialogs dialogs(&parent);
    // There is no help window until help is first asked for.
    QVERIFY(!dialogs.HelpViewer());
    const struct {
      int Topic;
      const char* Title;
    } topics[] = {{1, "Moravane Help: Contents"},
                  {19, "Moravane Help: Projection Parameters"},
                  {21, "Moravane Help: Overlay Bitmap and Terrain Colours"},
                  {52, "Moravane Help: Making a Flight Path"},
                  {53, "Moravane Help: Animation"}};
    for (const auto& t : topics) {
      dialogs.ShowHelp(t.Topic);
      THelpViewer* viewer = dialogs.HelpViewer();
      QVERIFY(viewer);
      QVERIFY(viewer->isVisible());
      QCOMPARE(viewer->parentWidget(), &parent);
      QCOMPARE(viewer->Browser->documentTitle(), QString(t.Title));
      // The length tells a real page from a short notice such as the one for an unknown topic
      // below.
      QVERIFY(viewer->Browser->toPlainText().size() > 200);
    }
    dialogs.ShowHelp(1);
    dialogs.HelpViewer()->grab().save(testing::OutputFile("help_viewer.png"));

    // A number without a topic still leaves a window open, with a text that names the number.
    dialogs.ShowHelp(7);
    QVERIFY(dialogs.HelpViewer()->Browser->toPlainText().contains("There is no help topic 7."));
  }

  // Help asked for from inside a modal dialog belongs to that dialog, so that it takes input.
  void HelpFromAModalDialogBelongsToIt() {
    QWidget parent;
    TQtDialogs dialogs(&parent);
    // The window first opens outside the modal dialog, so the second call has to deal with one
    // that already exists.
    dialogs.ShowHelp(1);
    QDialog modal(&parent);
    QWidget* owner = nullptr;
    // The timer is set before exec, which blocks, and fires once the modal dialog's own event loop
    // runs.
    QTimer::singleShot(0, &modal, [&] {
      dialogs.ShowHelp(19);
      // The parent is noted while the dialog is still open, and compared after exec has returned.
      owner = dialogs.HelpViewer()->parentWidget();
      QVERIFY(dialogs.HelpViewer()->isVisible());
      modal.reject();
    });
    modal.exec();
    QCOMPARE(owner, &modal);
  }

  void WithoutItsTopicsTheHelpWindowSaysWhereTheyBelong() {
    // The folder list given here replaces the default one; its only entry is never created, so no
    // topic can be found.
    TQtDialogs dialogs(nullptr, {(Folder / "no help here").string()});
    dialogs.ShowHelp(1);
    QVERIFY(dialogs.HelpViewer()->Browser->toPlainText().contains("share/moravane/help"));
  }

  void TheInstalledHelpIsLookedForBesideTheProgramFirst() {
    const std::vector<std::string> folders = TQtDialogs::DefaultHelpFolders();
    QCOMPARE(folders.size(), std::size_t{2});
    // The path goes through "..", so both sides are cleaned before comparing: /opt/bin/../share
    // becomes /opt/share.
    QCOMPARE(QDir::cleanPath(QString::fromStdString(folders[0])),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/moravane/help"));
    QCOMPARE(fs::path(folders[1]), fs::path(MORAVANE_SOURCE_DIR) / "docs" / "help");
  }

};

}  // namespace moravane

// Supplies a main function with a QApplication, which widgets need.
QTEST_MAIN(moravane::TQtDialogsTest)
#include "qt_dialogs_test.moc"
