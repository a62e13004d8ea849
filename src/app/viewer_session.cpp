#include "app/viewer_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "app/coarse_net.h"
#include "model/net.h"
#include "params/relief_view.h"
#include "platform/clock.h"
#include "platform/file_input.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The full name of a file, so that the end of the run finds the same file whatever happened to
// the working folder meanwhile.
std::string FullName(const std::string& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

}  // namespace

TViewerSession::TViewerSession(const TDisplay& display, TDialogs& dialogs, TStatusFactory statusFactory,
                               TParameterEditor editParameters)
    : ViewNet(display), Dialogs_(dialogs), EditParameters_(std::move(editParameters)) {
  ViewNet.StatusFactory = std::move(statusFactory);
  // The desktop program has the machine to itself: project on every core (the picture is the
  // same on any number).
  ViewNet.ProjectionThreads = 0;
}

TStartOutcome TViewerSession::FormCreate(const std::optional<std::string>& mapPath) {
  // The picture is the size of the view, whatever the desktop's: a picture larger than the view
  // would show only its top-left part, with the target (its centre) out of sight and the map
  // texts, placed for the view, away from what they name.
  ViewNet.ControlSize = kViewSize;
  ViewNet.SetPictureSize(kViewSize.Width, kViewSize.Height);
  Frames.reset(new (std::nothrow) TFrameBuffer);
  if (Frames) Frames->LastFrame = 0;
  else Dialogs_.Message(TMessageKind::Warning, "Unable to allocate memory for animation");

  if (TStartOutcome opened = OpenMap(mapPath); opened != TStartOutcome::Running) return opened;
  if (!EditParameters()) return TStartOutcome::Quit;
  // A cancelled first drawing still opens the window; the parameters command draws again.
  Render();
  return TStartOutcome::Running;
}

TStartOutcome TViewerSession::OpenMap(const std::optional<std::string>& mapPath) {
  std::optional<std::string> chosen = mapPath;
  if (!chosen) {
    TFileDialogOptions open;
    open.Filter = "Landscape Map|*.LEM";
    open.DefaultExtension = "lem";
    chosen = Dialogs_.OpenFile(open);
    if (!chosen) return TStartOutcome::Quit;
  }
  const std::string path = FullName(*chosen);

  // A file that cannot be opened at all (missing, a folder, no permission) leaves the window
  // without a map; a file that opens but is no map ends the program.
  if (auto opened = OpenInputFile(path); !opened) {
    Dialogs_.Message(TMessageKind::Error, opened.Error().Message());
    return TStartOutcome::NoMap;
  }
  ViewNet.MapDirectory = fs::path(path).parent_path().string();
  if (TResult<void> loaded = LoadMapFile(ViewNet, path); !loaded) {
    if (!loaded.Error().IsCancelled()) Dialogs_.Message(TMessageKind::Error, loaded.Error().Message());
    return TStartOutcome::Quit;
  }
  MapFileName = path;
  WorkHeader = ViewNet.Header;
  Home_ = PoseOf(ViewNet.Header);
  Coarse_.reset();
  // The companion's relief draws from the first picture on; one that cannot be used is told and
  // the map drawn as it always was.
  if (ViewNet.Companion.IsDamaged())
    Dialogs_.Message(TMessageKind::Warning, ViewNet.Companion.Damage.Message() +
                                                "\n\nThe map is shown without it, and the file is left as it is.");
  if (TResult<void> relief = ViewNet.SetRelief(ReliefSettingsOf(ViewNet.Companion.Content)); !relief)
    Dialogs_.Message(TMessageKind::Warning, "The map's colour ramp could not be read: " + relief.Error().Message());
  ViewNet.Labels = ViewNet.Companion.Content.Labels;
  return TStartOutcome::Running;
}

bool TViewerSession::EditParameters() {
  if (!EditParameters_(ViewNet, WorkHeader)) return false;
  Home_ = PoseOf(ViewNet.Header);
  // The editor may have named another overlay bitmap.
  if (Coarse_) Coarse_->ReloadOverlay = true;
  return true;
}

void TViewerSession::SetView(const TViewPose& pose) {
  SetPose(ViewNet.Header, pose);
  SetPose(WorkHeader, pose);
}

void TViewerSession::RestoreView(const TViewPose& pose) {
  if (!HasMap()) return;
  ViewNet.SetPictureSize(kViewSize.Width, kViewSize.Height);
  SetView(pose);
}

bool TViewerSession::OpenMapLater() {
  if (HasMap()) return true;
  if (OpenMap(std::nullopt) != TStartOutcome::Running) return false;
  EditParameters();
  Render();
  return true;
}

bool TViewerSession::RenderLive(bool whole) {
  if (!HasMap()) return false;
  if (!LiveSeed_) LiveSeed_ = ViewNet.SkySeed ? *ViewNet.SkySeed : SeedFromTime(CurrentTimeOfDay());
  if (!whole && WholeMs_ > LiveBudgetMs && RenderCoarse()) {
    LiveReduced_ = true;
    return true;
  }
  const TStatusFactory status = std::exchange(ViewNet.StatusFactory, TStatusFactory{});
  const std::optional<std::uint32_t> seed = std::exchange(ViewNet.SkySeed, LiveSeed_);
  const auto start = std::chrono::steady_clock::now();
  const bool drawn = ViewNet.Render().Ok();
  WholeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ViewNet.StatusFactory = status;
  ViewNet.SkySeed = seed;
  LiveReduced_ = false;
  TellWarnings();
  return drawn;
}

bool TViewerSession::RenderCoarse() {
  if (!Coarse_) {
    // Every step-th point each way leaves step^2 times fewer cells: enough to draw the reduced
    // picture in well under the budget.
    const int step = std::max(2, static_cast<int>(std::ceil(std::sqrt(WholeMs_ / (0.4 * LiveBudgetMs)))));
    auto coarse = std::make_unique<TViewNet>(ViewNet.Display);
    if (!BuildCoarseNet(ViewNet, step, *coarse)) return false;
    coarse->ProjectionThreads = ViewNet.ProjectionThreads;
    coarse->MapDirectory = ViewNet.MapDirectory;
    Coarse_ = std::move(coarse);
  }
  TViewNet& coarse = *Coarse_;
  // The map's view settings over the coarse grid.
  const TMapHeader grid = coarse.Header;
  coarse.Header = ViewNet.Header;
  coarse.Header.GridCols = grid.GridCols, coarse.Header.GridRows = grid.GridRows;
  coarse.Header.GridXMin = grid.GridXMin, coarse.Header.GridXMax = grid.GridXMax;
  coarse.Header.GridYMin = grid.GridYMin, coarse.Header.GridYMax = grid.GridYMax;
  coarse.Header.CellSpacing = grid.CellSpacing;
  if (!(coarse.Relief() == ViewNet.Relief()) || coarse.ReliefRamp() != ViewNet.ReliefRamp())
    coarse.SetRelief(ViewNet.Relief(), ViewNet.ReliefRamp());
  coarse.ControlSize = ViewNet.ControlSize;
  if (coarse.Picture.Width() != ViewNet.Picture.Width() || coarse.Picture.Height() != ViewNet.Picture.Height())
    coarse.SetPictureSize(ViewNet.Picture.Width(), ViewNet.Picture.Height());
  coarse.SkySeed = LiveSeed_;
  return coarse.Render().Ok();
}

const TBitmap& TViewerSession::LivePicture() const { return LiveReduced_ ? Coarse_->Picture : ViewNet.Picture; }

bool TViewerSession::Render() {
  // Every drawing has clouds of its own, as ever; the moving view keeps this one's.
  LiveSeed_ = ViewNet.SkySeed ? *ViewNet.SkySeed : SeedFromTime(CurrentTimeOfDay());
  const std::optional<std::uint32_t> seed = std::exchange(ViewNet.SkySeed, LiveSeed_);
  const TResult<void> drawn = ViewNet.Render();
  LiveReduced_ = false;
  ViewNet.SkySeed = seed;
  if (!drawn && !drawn.Error().IsCancelled())
    Dialogs_.Message(TMessageKind::Warning, "The picture was not drawn: " + drawn.Error().Message());
  TellWarnings();
  return drawn.Ok();
}

void TViewerSession::TellWarnings() {
  std::string news;
  for (const std::string& warning : ViewNet.Warnings())
    if (Told_.insert(warning).second) news += (news.empty() ? "" : "\n") + warning;
  if (!news.empty()) Dialogs_.Message(TMessageKind::Warning, news);
}

bool TViewerSession::ParametersClick() {
  if (!HasMap() || !EditParameters()) return false;
  Render();
  return true;
}

void TViewerSession::SavePictureClick() { Dialogs_.Message(TMessageKind::Information, "Function not implemented"); }

void TViewerSession::SavePictureAsClick() {
  if (!HasMap()) return;
  TFileDialogOptions save;
  save.Filter = "BMP file|*.bmp";
  save.DefaultExtension = "bmp";
  const std::optional<std::string> name = Dialogs_.SaveFile(save);
  if (!name) return;
  if (TResult<void> saved = ViewNet.SavePicture(*name); !saved) Dialogs_.Message(TMessageKind::Error, saved.Error().Message());
}

void TViewerSession::ContentsClick() { Dialogs_.ShowHelp(1); }

void TViewerSession::FormDestroy() {
  if (Ended_) return;
  Ended_ = true;
  // A map that was refused, damaged or never chosen is never written; a file that is gone or
  // read-only is left alone without a word, as the user arranged it.
  if (HasMap() && Exists(MapFileName) && !IsReadOnlyFile(MapFileName)) {
    WorkHeader = ViewNet.Header;
    WorkHeader.ViewValid = kViewValidMark;
    if (TResult<void> saved = SaveViewSettings(ViewNet, MapFileName); !saved)
      Dialogs_.Message(TMessageKind::Warning,
                       "The view settings were not saved in the map file.\n\n" + saved.Error().Message());
  }
  Frames.reset();
}

}  // namespace moravane
