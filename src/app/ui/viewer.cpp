#include "app/ui/viewer.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "animation/ui/create_path.h"
#include "animation/ui/script_commands.h"
#include "app/ui/about_box.h"
#include "gfx/ui/picture_image.h"
#include "app/ui/program_icon.h"
#include "app/ui/status_dialog.h"
#include "app/ui/view_widget.h"
#include "params/ui/edit_parameters.h"
#include "params/ui/hint_switch.h"

namespace moravane {

TViewer::TViewer(const TDisplay& display, TDialogs& dialogs, TViewerSession::TParameterEditor editor, QWidget* parent)
    : QMainWindow(parent),
      Dialogs_(dialogs),
      Session_(
          display, dialogs,
          [this]() -> std::unique_ptr<TStatus> {
            auto status = std::make_unique<TStatusDialog>(this);
            CurrentStatus_ = status.get();
            return status;
          },
          editor ? std::move(editor)
                 : TViewerSession::TParameterEditor([this](TViewNet& viewNet, TMapHeader& workHeader) {
                     return EditParameters(this, viewNet, workHeader, Dialogs_);
                   })),
      View_(new TViewWidget(Session_.ViewNet, this)),
      Scripts_(std::make_unique<TScriptCommands>(
          Session_.ViewNet, Dialogs_,
          TScriptCommands::TWindow{this, [this](int width, int height) { SetClientSize(width, height); },
                                   [this] { View_->ShowPicture(); }})) {
  setObjectName("Viewer");
  setWindowTitle("Moravane");
  setWindowIcon(ProgramIcon());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setCentralWidget(View_);
  createActions();
  createMenus();
  updateActions();
}

TViewer::~TViewer() = default;

void TViewer::createActions() {
  SavePicture = new QAction("&Save Picture", this);
  connect(SavePicture, &QAction::triggered, this, &TViewer::SavePictureClick);
  SavePictureAs = new QAction("Save Picture &As...", this);
  connect(SavePictureAs, &QAction::triggered, this, &TViewer::SavePictureAsClick);
  ExitApp = new QAction("&Exit", this);
  connect(ExitApp, &QAction::triggered, this, &TViewer::ExitAppClick);

  CopyAsBitmap = new QAction("&Copy", this);
  CopyAsBitmap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  connect(CopyAsBitmap, &QAction::triggered, this, &TViewer::CopyAsBitmapClick);

  Parameters = new QAction("&Parameters...", this);
  Parameters->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
  connect(Parameters, &QAction::triggered, this, &TViewer::ParametersClick);

  MakePath1 = new QAction("Make Path...", this);
  connect(MakePath1, &QAction::triggered, this, &TViewer::MakePath1Click);
  LoadScript1 = new QAction("&Load Script", this);
  connect(LoadScript1, &QAction::triggered, this, &TViewer::LoadScript1Click);
  RunScript1 = new QAction("&Run Script", this);
  connect(RunScript1, &QAction::triggered, this, &TViewer::RunScript1Click);

  Contents1 = new QAction("Contents", this);
  connect(Contents1, &QAction::triggered, this, &TViewer::Contents1Click);
  About1 = new QAction("About...", this);
  About1->setMenuRole(QAction::NoRole);
  connect(About1, &QAction::triggered, this, &TViewer::About1Click);
}

void TViewer::createMenus() {
  FileMenu = menuBar()->addMenu("&File");
  FileMenu->addAction(SavePicture);
  FileMenu->addAction(SavePictureAs);
  FileMenu->addSeparator();
  FileMenu->addAction(ExitApp);

  EditMenu = menuBar()->addMenu("&Edit");
  EditMenu->addAction(CopyAsBitmap);

  ViewMenu = menuBar()->addMenu("&View");
  ViewMenu->addAction(Parameters);

  AnimationMenu = menuBar()->addMenu("&Animation");
  AnimationMenu->addAction(MakePath1);
  AnimationMenu->addSeparator();
  AnimationMenu->addAction(LoadScript1);
  AnimationMenu->addAction(RunScript1);

  HelpMenu = menuBar()->addMenu("Help");
  HelpMenu->addAction(Contents1);
  HelpMenu->addSeparator();
  HelpMenu->addAction(About1);
}

void TViewer::updateActions() {
  // Without a map (its file could not be opened) only what needs none is offered; scripts need
  // the frame buffer.
  const bool idle = !Busy_;
  const bool map = idle && Session_.HasMap();
  const bool frames = map && Session_.Frames != nullptr;
  SavePicture->setEnabled(idle);
  SavePictureAs->setEnabled(map);
  CopyAsBitmap->setEnabled(map);
  Parameters->setEnabled(map);
  MakePath1->setEnabled(map);
  LoadScript1->setEnabled(frames);
  RunScript1->setEnabled(frames && Session_.ScriptLoaded);
  About1->setEnabled(idle);
}

template <typename TWork>
void TViewer::RunBusy(TWork&& work) {
  const bool wasBusy = Busy_;
  Busy_ = true;
  updateActions();
  work();
  Busy_ = wasBusy;
  // The window shows the picture as the work left it (drawn, or half drawn when cancelled).
  if (!Busy_) View_->ShowPicture();
  updateActions();
  if (!Busy_ && CloseRequested_) QTimer::singleShot(0, this, &QWidget::close);
}

TStartOutcome TViewer::FormCreate(const std::optional<std::string>& mapPath) {
  SetHintsShown(false);
  // The view is the whole client area, from its top-left corner.
  SetClientSize(TViewerSession::kViewSize.Width, TViewerSession::kViewSize.Height);
  TStartOutcome outcome = TStartOutcome::Quit;
  RunBusy([&] { outcome = Session_.FormCreate(mapPath); });
  return outcome;
}

void TViewer::FormDestroy() { Session_.FormDestroy(); }

void TViewer::SetClientSize(int width, int height) {
  // The view fills the client area; map texts are placed for its size.
  Session_.ViewNet.ControlSize = {width, height};
  View_->SetClientSize(QSize(width, height));
  resize(width, height + menuBar()->sizeHint().height());
}

void TViewer::closeEvent(QCloseEvent* event) {
  if (Busy_) {
    // Stop the work first; the window closes when it has ended.
    CloseRequested_ = true;
    if (CurrentStatus_) CurrentStatus_->Cancel();
    event->ignore();
    return;
  }
  FormDestroy();
  event->accept();
}

void TViewer::SavePictureClick() { Session_.SavePictureClick(); }

// Saving lets the window handle events while threads read the picture: no command may draw on it
// meanwhile.
void TViewer::SavePictureAsClick() {
  RunBusy([this] { Session_.SavePictureAsClick(); });
}

void TViewer::ExitAppClick() { close(); }

void TViewer::CopyAsBitmapClick() {
  if (!Session_.HasMap()) return;
  QGuiApplication::clipboard()->setImage(CopyOfPicture(Session_.ViewNet.CopyPicture()));
}

void TViewer::ParametersClick() {
  RunBusy([this] { Session_.ParametersClick(); });
}

// The animation commands: the path editor, loading a script into the frame buffer, and running it.
void TViewer::MakePath1Click() {
  if (Session_.HasMap()) MakePath(this, Session_.ViewNet, Dialogs_);
}

void TViewer::LoadScript1Click() {
  if (!Session_.HasMap() || !Session_.Frames || !Scripts_->LoadScript1Click(*Session_.Frames)) return;
  Session_.ScriptLoaded = true;
  updateActions();
}

void TViewer::RunScript1Click() {
  if (!Session_.HasMap() || !Session_.Frames || !Session_.ScriptLoaded) return;
  const std::optional<TScriptRun> run = Scripts_->AskRun(*Session_.Frames);
  if (!run) return;
  // The run's progress window is the one the window cancels when it is closed meanwhile.
  RunBusy([&] { Scripts_->Run(*Session_.Frames, *run, Session_.ViewNet.StatusFactory); });
}

void TViewer::Contents1Click() { Session_.ContentsClick(); }

void TViewer::About1Click() {
  TAboutBox box(this);
  box.exec();
}

}  // namespace moravane
