// moravane: the desktop program.
//   moravane [--display-depth screen|8bit|true-colour] [MAP.lem]
// Without a map it asks for one. --display-depth 8bit makes 256-colour pictures as on a display
// of 8 bits per pixel, whatever the screen; the default takes the screen's own depth. (Qt takes
// --display itself: the X display to connect to.)

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QScreen>
#include <cstdio>

#include "app/display_choice.h"
#include "app/ui/program_icon.h"
#include "app/ui/qt_dialogs.h"
#include "app/ui/viewer.h"

namespace {

moravane::TScreenFacts PrimaryScreenFacts() {
  moravane::TScreenFacts facts;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    facts.Depth = screen->depth();
    facts.Width = screen->size().width();
    facts.Height = screen->size().height();
    facts.LogicalDpi = qRound(screen->logicalDotsPerInchY());
  }
  return facts;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Moravane");
  QApplication::setApplicationVersion("1.0");
  QGuiApplication::setDesktopFileName("moravane");
  QApplication::setWindowIcon(moravane::ProgramIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription("Shaded perspective pictures and fly-throughs of a landscape map.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption display("display-depth",
                             "The display to make pictures for: screen (the default), 8bit or true-colour.", "kind",
                             "screen");
  parser.addOption(display);
  parser.addPositionalArgument("map", "The landscape map (*.lem) to open; without one the program asks.", "[MAP.lem]");
  parser.process(app);

  const auto choice = moravane::DisplayChoiceFromName(parser.value(display).toStdString());
  if (!choice) {
    std::fprintf(stderr, "moravane: --display-depth: unknown value \"%s\"; use screen, 8bit or true-colour\n",
                 qPrintable(parser.value(display)));
    return 2;
  }
  const QStringList maps = parser.positionalArguments();
  if (maps.size() > 1) {
    std::fprintf(stderr, "moravane: one map per run; %lld were given\n", static_cast<long long>(maps.size()));
    return 2;
  }

  moravane::TQtDialogs dialogs;
  moravane::TViewer viewer(moravane::DisplayFor(PrimaryScreenFacts(), *choice), dialogs);
  dialogs.SetParent(&viewer);
  std::optional<std::string> map;
  if (!maps.isEmpty()) map = QFile::encodeName(maps.front()).toStdString();
  if (viewer.FormCreate(map) == moravane::TStartOutcome::Quit) {
    viewer.FormDestroy();
    return 0;
  }
  viewer.show();
  return app.exec();
}
