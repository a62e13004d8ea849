#pragma once
// TViewerSession: one run of the desktop program over one map, without its window. It holds what
// the main window works on (the view net with the map and its picture, the working copy of the
// view settings, the map file's name, the frame buffer for a loaded script) and runs what needs
// no window: start-up (choose a map, load it, edit the view, draw the first picture), the picture
// commands and the end of the run, when the view settings go back into the map file. Questions
// and messages go through TDialogs and progress through the status factory, so that tests drive
// a whole run without a person.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "animation/path_frame.h"
#include "app/view_navigator.h"
#include "gfx/geometry.h"
#include "model/map_header.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/status.h"
#include "render/view_net.h"

namespace moravane {

// How start-up (or opening the map) ended.
enum class TStartOutcome {
  Running,  // the map is loaded (and, after start-up, its view edited and drawn)
  NoMap,    // the map file could not be opened; the user was told and the window opens without a map
  Quit,     // the user cancelled, or the map was refused: the program ends
};

class TViewerSession {
 public:
  // Runs the parameters editor over the working copy. On OK it has written the controls into
  // workHeader, copied that into viewNet.Header and returns true; on Cancel it changes nothing
  // and returns false.
  using TParameterEditor = std::function<bool(TViewNet& viewNet, TMapHeader& workHeader)>;

  // The view's place in the main window is (0, 0) with this size; map texts are sized for it.
  static constexpr TSize kViewSize{800, 600};

  // The view net is made for the display; statusFactory makes the progress display of loading
  // and drawing; editParameters must be given.
  TViewerSession(const TDisplay& display, TDialogs& dialogs, TStatusFactory statusFactory,
                 TParameterEditor editParameters);

  TViewNet ViewNet;
  // Moves the view over the net's ground (see Navigate).
  const TViewNavigator Navigator{ViewNet};
  TMapHeader WorkHeader{};    // the working copy of the view settings that the editor edits
  std::string MapFileName;    // the full name of the loaded map; empty until a map has loaded
  // The frames of a loaded script (LastFrame 0 after start-up); none when there was no memory.
  std::unique_ptr<TFrameBuffer> Frames;
  bool ScriptLoaded = false;  // a script has been loaded: it may be run

  // Start-up: the view's size (also the picture's), the frame buffer, then the map (the one given, else the one the
  // user chooses), the parameters editor and the first picture. Quit when the user cancels the
  // open dialog, the loading or the editor, or the map is refused (the reason shown in an error
  // box); NoMap when the file cannot be opened at all.
  TStartOutcome FormCreate(const std::optional<std::string>& mapPath = std::nullopt);
  // Chooses the map (unless one is given) and loads it with a progress display; on success the
  // working copy is the loaded header and the view net draws with the relief of the map's
  // companion file (a damaged one is told and left alone). Running when loaded, otherwise as FormCreate.
  TStartOutcome OpenMap(const std::optional<std::string>& mapPath);
  // Opens a map in a window that has none (its file could not be opened at start-up): the map
  // chosen, the editor, the picture. A cancel or a refused map leaves the window without one;
  // a map whose editing was cancelled stays loaded and is drawn with its own view. True when a
  // map is open.
  bool OpenMapLater();
  // Runs the parameters editor; true on OK.
  bool EditParameters();
  // Draws the picture; false when the drawing was cancelled or there is no view (the camera on
  // the target), which is told. What the drawing went without (an overlay bitmap that cannot be
  // read, a font drawn in another face) is told once per run.
  bool Render();

  // --- The view moved on the picture --------------------------------------------------------
  // Makes a move of the view (camera and target) in the view net's settings and in the working
  // copy alike, so that the editor opens with the view moved to, a saved picture shows it and
  // the end of the run stores it. Nothing without a map.
  template <typename TMove>
  void Navigate(TMove&& move) {
    if (!HasMap()) return;
    move(Navigator, ViewNet.Header);
    SetPose(WorkHeader, PoseOf(ViewNet.Header));
  }
  // Sets the view to a pose (camera and target), in both copies of the settings.
  void SetView(const TViewPose& pose);
  // After a script run: the picture back at the view's size and the view at the pose (the
  // user's own, as it was before the run), to be drawn.
  void RestoreView(const TViewPose& pose);
  // The view of the last OK in the editor, or the map's own before one.
  const TViewPose& HomeView() const { return Home_; }
  // Draws the picture while the view moves: no progress window and no message (a view the
  // navigator makes always has something to see), and the sky's clouds those of the last
  // drawing. When its last picture of the whole grid took longer than LiveBudgetMs, a reduced
  // one is drawn instead, from a coarse copy of the grid (made at the first need), unless whole
  // is asked for. False when nothing was drawn.
  bool RenderLive(bool whole = false);
  // The picture the moving view drew last: the view net's, or the reduced one.
  const TBitmap& LivePicture() const;
  // Whether that picture is reduced: the whole one is still to be drawn.
  bool LiveReduced() const { return LiveReduced_; }
  // The longest a picture of the whole grid may take, in ms, for the moving view to draw whole
  // pictures: ten a second.
  double LiveBudgetMs = 100;

  // Whether a map has loaded (the picture commands need one).
  bool HasMap() const { return ViewNet.Loaded(); }

  // "&Parameters...": edit, and redraw on OK. True when the picture may have changed.
  bool ParametersClick();
  // "&Save Picture": not available; says so.
  void SavePictureClick();
  // "Save Picture &As...": saves the picture under the name chosen (the dialog adds ".bmp" to a
  // name typed without an extension).
  void SavePictureAsClick();
  // "Contents": the help's contents.
  void ContentsClick();

  // The end of the run (once; later calls do nothing): the view settings go back into the map
  // file, marked valid, with the companion file when its relief changed (both or neither),
  // unless the map never loaded, the file is gone or read-only. A refused or
  // failed write is reported; the map file is then left as it was.
  void FormDestroy();

 private:
  TDialogs& Dialogs_;
  TParameterEditor EditParameters_;
  // Tells what the last drawing went without, each once per run.
  void TellWarnings();
  // Draws the reduced picture of the view; false when there is none.
  bool RenderCoarse();

  std::set<std::string> Told_;  // the drawing's warnings shown so far
  TViewPose Home_;              // the view of the last OK (the map's own until the first)
  std::optional<std::uint32_t> LiveSeed_;  // the clouds of the last drawing, for the moving view
  // How long the moving view's last picture of the whole grid took (its own only: a drawing
  // with a progress window waits for the window).
  double WholeMs_ = 0;
  std::unique_ptr<TViewNet> Coarse_;        // the coarse copy of the grid, once needed
  bool LiveReduced_ = false;
  bool Ended_ = false;
};

}  // namespace moravane
