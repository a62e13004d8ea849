#pragma once
// TViewer: the main window. It owns the session (the view net with the map and its picture, the
// working settings, the frame buffer), shows the picture in its client area, offers the menu
// commands and, when it closes, has the view settings written back into the map.
//
// Long work (loading, drawing) shows a progress window and keeps the window system alive; while
// it runs the menu commands are disabled, and closing the window cancels the work and closes
// the window after it.

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "app/viewer_session.h"

class QAction;
class QMenu;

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

  // The menu, in display order.
  QMenu* FileMenu;
  QAction* SavePicture;
  QAction* SavePictureAs;
  QAction* ExitApp;
  QMenu* EditMenu;
  QAction* CopyAsBitmap;
  QMenu* ViewMenu;
  QAction* Parameters;
  QMenu* AnimationMenu;
  QAction* MakePath1;
  QAction* LoadScript1;
  QAction* RunScript1;
  QMenu* HelpMenu;
  QAction* Contents1;
  QAction* About1;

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

  TDialogs& Dialogs_;
  TViewerSession Session_;
  TViewWidget* View_;
  std::unique_ptr<TScriptCommands> Scripts_;  // "&Load Script" and "&Run Script"
  QPointer<TStatusDialog> CurrentStatus_;  // the progress window of the work running now
  bool Busy_ = false;
  bool CloseRequested_ = false;
};

}  // namespace moravane
