#include "app/ui/viewer.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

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

const char* const TViewer::kNavigationHelp =
    "Drag: orbit  Right or Shift drag: move  Wheel, +/-: zoom  Arrows: turn, go  PgUp/PgDn: climb  Home: back";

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
      View_(new TViewWidget(Session_.ViewNet)),
      ViewArea_(new QScrollArea(this)),
      OpenMapButton_(new QPushButton("&Open a Map...", View_)),
      LiveDrawing_(new QTimer(this)),
      Settled_(new QTimer(this)),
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
  // The picture scrolls when the window is smaller; a larger window shows white beyond it.
  ViewArea_->setFrameShape(QFrame::NoFrame);
  ViewArea_->setWidgetResizable(true);
  ViewArea_->setWidget(View_);
  ViewArea_->setFocusProxy(View_);
  setCentralWidget(ViewArea_);
  statusBar()->setSizeGripEnabled(false);
  // The button stays in the middle of the client area, whatever its size.
  auto* middle = new QVBoxLayout(View_);
  middle->addWidget(OpenMapButton_, 0, Qt::AlignCenter);
  OpenMapButton_->hide();
  connect(OpenMapButton_, &QPushButton::clicked, this, &TViewer::OpenMapClick);

  LiveDrawing_->setSingleShot(true);
  LiveDrawing_->setInterval(0);
  connect(LiveDrawing_, &QTimer::timeout, this, [this] { DrawLive(); });
  // The view has rested since the reduced picture: the whole one.
  Settled_->setSingleShot(true);
  Settled_->setInterval(kSettleMs);
  connect(Settled_, &QTimer::timeout, this, [this] {
    if (!Busy_ && Session_.LiveReduced()) DrawLive(true);
  });
  connect(View_, &TViewWidget::Orbited, this, &TViewer::OrbitView);
  connect(View_, &TViewWidget::Panned, this, &TViewer::PanView);
  connect(View_, &TViewWidget::Zoomed, this, &TViewer::ZoomView);
  connect(View_, &TViewWidget::Turned, this, &TViewer::TurnView);
  connect(View_, &TViewWidget::Advanced, this, &TViewer::AdvanceView);
  connect(View_, &TViewWidget::Climbed, this, &TViewer::ClimbView);
  connect(View_, &TViewWidget::HomeAsked, this, &TViewer::GoHome);
  createActions();
  createMenus();
  updateActions();
}

TViewer::~TViewer() = default;

void TViewer::createActions() {
  Menu_.SavePicture = new QAction("&Save Picture", this);
  connect(Menu_.SavePicture, &QAction::triggered, this, &TViewer::SavePictureClick);
  Menu_.SavePictureAs = new QAction("Save Picture &As...", this);
  connect(Menu_.SavePictureAs, &QAction::triggered, this, &TViewer::SavePictureAsClick);
  Menu_.ExitApp = new QAction("&Exit", this);
  connect(Menu_.ExitApp, &QAction::triggered, this, &TViewer::ExitAppClick);

  Menu_.CopyAsBitmap = new QAction("&Copy", this);
  Menu_.CopyAsBitmap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  connect(Menu_.CopyAsBitmap, &QAction::triggered, this, &TViewer::CopyAsBitmapClick);

  Menu_.Parameters = new QAction("&Parameters...", this);
  Menu_.Parameters->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
  connect(Menu_.Parameters, &QAction::triggered, this, &TViewer::ParametersClick);

  Menu_.MakePath1 = new QAction("Make Path...", this);
  connect(Menu_.MakePath1, &QAction::triggered, this, &TViewer::MakePath1Click);
  Menu_.LoadScript1 = new QAction("&Load Script", this);
  connect(Menu_.LoadScript1, &QAction::triggered, this, &TViewer::LoadScript1Click);
  Menu_.RunScript1 = new QAction("&Run Script", this);
  connect(Menu_.RunScript1, &QAction::triggered, this, &TViewer::RunScript1Click);

  Menu_.Contents1 = new QAction("Contents", this);
  connect(Menu_.Contents1, &QAction::triggered, this, &TViewer::Contents1Click);
  Menu_.About1 = new QAction("About...", this);
  Menu_.About1->setMenuRole(QAction::NoRole);
  connect(Menu_.About1, &QAction::triggered, this, &TViewer::About1Click);
}

void TViewer::createMenus() {
  Menu_.File = menuBar()->addMenu("&File");
  Menu_.File->addAction(Menu_.SavePicture);
  Menu_.File->addAction(Menu_.SavePictureAs);
  Menu_.File->addSeparator();
  Menu_.File->addAction(Menu_.ExitApp);

  Menu_.Edit = menuBar()->addMenu("&Edit");
  Menu_.Edit->addAction(Menu_.CopyAsBitmap);

  Menu_.View = menuBar()->addMenu("&View");
  Menu_.View->addAction(Menu_.Parameters);

  Menu_.Animation = menuBar()->addMenu("&Animation");
  Menu_.Animation->addAction(Menu_.MakePath1);
  Menu_.Animation->addSeparator();
  Menu_.Animation->addAction(Menu_.LoadScript1);
  Menu_.Animation->addAction(Menu_.RunScript1);

  Menu_.Help = menuBar()->addMenu("Help");
  Menu_.Help->addAction(Menu_.Contents1);
  Menu_.Help->addSeparator();
  Menu_.Help->addAction(Menu_.About1);
}

void TViewer::updateActions() {
  // Without a map (its file could not be opened) only what needs none is offered; scripts need
  // the frame buffer.
  const bool idle = !Busy_;
  const bool map = idle && Session_.HasMap();
  const bool frames = map && Session_.Frames != nullptr;
  Menu_.SavePicture->setEnabled(idle);
  Menu_.SavePictureAs->setEnabled(map);
  Menu_.CopyAsBitmap->setEnabled(map);
  Menu_.Parameters->setEnabled(map);
  Menu_.MakePath1->setEnabled(map);
  Menu_.LoadScript1->setEnabled(frames);
  Menu_.RunScript1->setEnabled(frames && Session_.ScriptLoaded);
  Menu_.About1->setEnabled(idle);
  // A window without a map offers to open one.
  OpenMapButton_->setVisible(idle && !Session_.HasMap());
  OpenMapButton_->setEnabled(idle);
}

template <typename TWork>
void TViewer::RunBusy(TWork&& work) {
  // A move not drawn yet, or drawn reduced, is drawn first: the work sees the picture of the
  // view it works on.
  if (LiveDrawingDue()) {
    LiveDrawing_->stop();
    DrawLive(true);
  }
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
  View_->setFocus();
  return outcome;
}

void TViewer::FormDestroy() { Session_.FormDestroy(); }

void TViewer::SetClientSize(int width, int height) {
  // The view fills the client area; map texts are placed for its size.
  Session_.ViewNet.ControlSize = {width, height};
  ClientSize_ = QSize(width, height);
  View_->SetClientSize(ClientSize_);
  resize(width, height + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  updateActions();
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
  // The run's progress window is the one the window cancels when it is closed meanwhile. After
  // it (finished or cancelled) the window and the picture are back at their size with the user's
  // own view, which the end of the run stores.
  const TViewPose own = PoseOf(Session_.ViewNet.Header);
  const QSize client = ClientSize_;
  RunBusy([&] {
    Scripts_->Run(*Session_.Frames, *run, Session_.ViewNet.StatusFactory);
    SetClientSize(client.width(), client.height());
    Session_.RestoreView(own);
    if (!CloseRequested_) Session_.Render();
  });
}

void TViewer::Contents1Click() { Session_.ContentsClick(); }

void TViewer::About1Click() {
  TAboutBox box(this);
  box.exec();
}

void TViewer::OpenMapClick() {
  if (Busy_ || Session_.HasMap()) return;
  RunBusy([this] { Session_.OpenMapLater(); });
}

bool TViewer::LiveDrawingDue() const { return LiveDrawing_->isActive() || Session_.LiveReduced(); }

template <typename TMove>
void TViewer::MoveView(TMove&& move) {
  if (Busy_ || !Session_.HasMap()) return;
  Session_.Navigate(std::forward<TMove>(move));
  statusBar()->showMessage(kNavigationHelp, 4000);
  // One drawing of the latest view, after the input waiting now has been handled.
  if (!LiveDrawing_->isActive()) LiveDrawing_->start();
}

void TViewer::DrawLive(bool whole) {
  Session_.RenderLive(whole);
  View_->ShowPicture(Session_.LivePicture());
  if (Session_.LiveReduced()) Settled_->start();
  else Settled_->stop();
}

void TViewer::OrbitView(QPoint delta) {
  MoveView([delta](const TViewNavigator& n, TMapHeader& h) { n.Orbit(h, delta.x(), delta.y()); });
}

void TViewer::PanView(QPoint delta) {
  MoveView([delta](const TViewNavigator& n, TMapHeader& h) { n.Pan(h, delta.x(), delta.y()); });
}

void TViewer::ZoomView(double steps) {
  MoveView([steps](const TViewNavigator& n, TMapHeader& h) { n.Zoom(h, steps); });
}

void TViewer::TurnView(int turns) {
  MoveView([turns](const TViewNavigator& n, TMapHeader& h) { n.Turn(h, turns); });
}

void TViewer::AdvanceView(int steps) {
  MoveView([steps](const TViewNavigator& n, TMapHeader& h) { n.Advance(h, steps); });
}

void TViewer::ClimbView(int climbs) {
  MoveView([climbs](const TViewNavigator& n, TMapHeader& h) { n.Climb(h, climbs); });
}

void TViewer::GoHome() {
  MoveView([home = Session_.HomeView()](const TViewNavigator&, TMapHeader& h) { SetPose(h, home); });
}

}  // namespace moravane
