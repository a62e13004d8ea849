#pragma once
// TViewer: the main window. It owns the session (the view net with the map and its picture, the
// working settings, the frame buffer), shows the picture in its client area, offers the menu
// commands and, when it closes, has the view settings written back into the map.
//
// Long work (loading, drawing) shows a progress window and keeps the window system alive; while
// it runs the menu commands are disabled, and closing the window cancels the work and closes
// the window after it.
//
// The picture can be flown over with the mouse and the keys (TViewWidget says which): each move
// changes the view at once, and the picture is drawn anew on this thread as soon as the window
// has handled the input that arrived meanwhile, so that a drawing is always of the latest view
// and none waits in a queue; it lets no events in while it draws, so no repaint reads the picture
// being drawn. The status bar says how to move while the view moves.
//
// What holds: the window alone enables the menu's commands (updateActions): none while long work
// runs, those that need a map only with one, running a script only once one is loaded; a move of
// the view while work runs changes nothing; the picture shown is the session's, drawn on this
// thread only.

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <memory>
#include <optional>
#include <string>

#include "app/viewer_session.h"

class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;

namespace moravane {

class TScriptCommands;
class TStatusDialog;
class TViewWidget;

class TViewer final : public QMainWindow {
  Q_OBJECT

 public:
  // dialogs: how the window asks and tells (the Qt dialogs, scripted ones in tests). editor: the
  // parameters editor; none runs the program's own dialog.
  TViewer(const TDisplay& display, TDialogs& dialogs, TViewerSession::TParameterEditor editor = {},
          QWidget* parent = nullptr);
  ~TViewer() override;

  // Start-up, before the window is shown: hints off, the view at (0, 0) in 800 x 600, then the
  // session's start-up (the map given, or the one chosen). Running or NoMap: show the window;
  // Quit: the program ends (FormDestroy still writes back a map that loaded).
  TStartOutcome FormCreate(const std::optional<std::string>& mapPath = std::nullopt);
  // The end of the run; also called when the window closes. Only the first call acts.
  void FormDestroy();

  TViewerSession& Session() { return Session_; }
  // Sets the client area (the view, the picture's part of the window) to the size in pixels; map
  // texts are placed for that size from the next drawing on.
  void SetClientSize(int width, int height);
  TViewWidget* View() const { return View_; }
  // The picture's scrolled place in the client area.
  QScrollArea* ViewArea() const { return ViewArea_; }
  // The button a window without a map offers to open one.
  QPushButton* OpenMapButton() const { return OpenMapButton_; }
  // Whether a drawing of the moved view is due, or the whole picture after a reduced one.
  bool LiveDrawingDue() const;
  // How long the view rests before a reduced picture is followed by the whole one, in ms.
  static constexpr int kSettleMs = 150;

  // What the status bar says while the view moves.
  static const char* const kNavigationHelp;

  // The menu's entries in display order, made by the constructor: callers (the tests) trigger
  // and look at them; the window alone enables them (updateActions).
  struct TMenu {
    QMenu* File;
    QAction* SavePicture;
    QAction* SavePictureAs;
    QAction* ExitApp;
    QMenu* Edit;
    QAction* CopyAsBitmap;
    QMenu* View;
    QAction* Parameters;
    QMenu* Animation;
    QAction* MakePath1;
    QAction* LoadScript1;
    QAction* RunScript1;
    QMenu* Help;
    QAction* Contents1;
    QAction* About1;
  };
  const TMenu& Menu() const { return Menu_; }

 public Q_SLOTS:
  void SavePictureClick();
  void SavePictureAsClick();
  void ExitAppClick();
  void CopyAsBitmapClick();
  void ParametersClick();
  void MakePath1Click();
  void LoadScript1Click();
  void RunScript1Click();
  void Contents1Click();
  void About1Click();
  // Opens a map in a window that has none.
  void OpenMapClick();

  // The moves of the view on the picture.
  void OrbitView(QPoint delta);
  void PanView(QPoint delta);
  void ZoomView(double steps);
  void TurnView(int turns);
  void AdvanceView(int steps);
  void ClimbView(int climbs);
  void GoHome();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createActions();
  void createMenus();
  void updateActions();
  // Runs long work with the commands disabled, then shows the picture as the work left it; a
  // close asked for meanwhile follows it.
  template <typename TWork>
  void RunBusy(TWork&& work);
  // Makes a move of the view and has the picture drawn anew; nothing while work runs.
  template <typename TMove>
  void MoveView(TMove&& move);
  // Draws the moved view and shows it; whole: the whole picture, also after a reduced one.
  void DrawLive(bool whole = false);

  TMenu Menu_{};
  TDialogs& Dialogs_;
  TViewerSession Session_;
  TViewWidget* View_;
  QScrollArea* ViewArea_;
  QPushButton* OpenMapButton_;
  QTimer* LiveDrawing_;  // due when the view has moved since the last drawing
  QTimer* Settled_;      // due when a reduced picture is shown
  QSize ClientSize_;     // the client area asked for last
  std::unique_ptr<TScriptCommands> Scripts_;  // "&Load Script" and "&Run Script"
  QPointer<TStatusDialog> CurrentStatus_;  // the progress window of the work running now
  bool Busy_ = false;
  bool CloseRequested_ = false;
};

}  // namespace moravane
