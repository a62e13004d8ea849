#pragma once
// TViewNet: the terrain net that draws itself. One Render makes one shaded perspective picture from
// the net and its header's view settings, in this sequence:
//   camera angles and view transform -> the relief light when the settings ask for it (shadows,
//   sky view) -> every cell projected and clipped -> a back-to-front order from the camera's
//   azimuth -> the palette of the colour scheme (or of the overlay image) -> overlay objects
//   drawn into a plan -> the background (a colour or the fractal sky) -> every cell filled in
//   order with its colour (TCellColourer) and the bitmaps draped over it (TDrape) -> the place
//   labels -> the texts on top.
// A progress display (TStatus, from StatusFactory) shows the stages and can cancel.
//
// What holds besides TNet's:
// - the picture has the display's format and at most 32767 pixels each way (SetPictureSize
//   refuses more); only Render, SavePicture's status and the setters below change it;
// - the view transform, the cells' polygons and the parts of the picture are those of the last
//   render and are made anew by the next; nothing outside a render relies on them;
// - the settings below are plain values that every render reads afresh: any value is one the
//   render accepts (ProjectionThreads of 0 or less means every core);
// - the relief layers are used only with the heights, light and vertical scale they were worked
//   out for: a render works them out again when the light or the scale changed, a load drops
//   them, and whoever changes heights in place says so (InvalidateRelief).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "gfx/log_palette.h"
#include "model/net.h"
#include "model/worker_pool.h"
#include "platform/display.h"
#include "platform/file_output.h"
#include "platform/status.h"
#include "projection/projector.h"
#include "projection/scratch_array.h"
#include "projection/view_transform.h"
#include "render/cell_colourer.h"
#include "render/drape.h"
#include "render/place_labels.h"
#include "render/relief_light.h"
#include "render/relief_settings.h"
#include "util/result.h"
#include "util/thread_start.h"

namespace moravane {

class TColourRamp;

class TViewNet : public TNet {
 private:
  TDisplay Display_;
  TBitmap Picture_;

 public:
  // The viewing distance of the main view, in pixels.
  static constexpr std::int16_t kViewDistance = 500;

  // A view net for the display: an empty picture of the display's format sized to its desktop,
  // a blank palette, an empty overlay image that is due to be loaded.
  explicit TViewNet(const TDisplay& display = TDisplay::TrueColour());
  ~TViewNet() override;

  // The display the pictures are made for (bits per pixel, reserved colours, fonts, pixels per
  // inch).
  const TDisplay& Display{Display_};
  // What the last render drew (whole, or half drawn when it was cancelled while drawing).
  const TBitmap& Picture{Picture_};

  // --- Settings of this program beyond the map's ----------------------------------------------
  // The cloud seed: none takes it from the time of day at every cloud generation (new clouds
  // each render); a fixed value gives the same sky every time.
  std::optional<std::uint32_t> SkySeed;
  // Threads a render may use, the calling one included (0: every core): for the projection, the
  // sky's rows, the drawing of the cells in parts of the picture and the picture file. Pictures do
  // not depend on it.
  int ProjectionThreads = 1;
  // Where a relative OverlayBitmap is looked for when it is not found as given (the map's folder).
  std::string MapDirectory;
  // The view component's own size, the reference size of the texts; 0 x 0 means the picture's.
  TSize ControlSize{0, 0};
  // Load OverlayImage from the file OverlayBitmap names at the next render that needs it. The
  // parameters editor sets it whenever it closes with OK.
  bool ReloadOverlay = true;

  // Whether a render keeps its working storage for the next one (the grid points' screen positions,
  // the cells of each part of the picture, the overlay objects' plan), as the desktop program and
  // a film do. A process that makes one picture lets each go once it is done with it, so that
  // less memory is in use at once.
  bool KeepWorkingStorage = true;

  // Place labels (place_labels.h), drawn after the cells and before the map's texts where the
  // picture shows their places; none: the pictures of the map's own settings. Callers take them
  // from the map's companion.
  std::vector<TMapLabel> Labels;
  // The labels whose places the last render showed, before those that would overlap were left out.
  const std::vector<TLabelSight>& LabelsSeen() const { return LabelsSeen_; }

  // --- Relief light and colour ramp (all off: the pictures the map's own settings give) --------
  // Shadows, sky view and a colour ramp for the renders from now on. The ramp that settings name
  // is loaded here (a relative file name from MapDirectory); when it cannot be, nothing changes
  // and the error says why.
  TResult<void> SetRelief(const TReliefSettings& settings);
  // The same with the ramp already loaded (none: no ramp, whatever settings.ColourRamp names), so
  // that the nets of a film share one.
  void SetRelief(const TReliefSettings& settings, std::shared_ptr<const TColourRamp> ramp);
  const TReliefSettings& Relief() const { return Relief_; }
  const std::shared_ptr<const TColourRamp>& ReliefRamp() const { return ReliefRamp_; }
  // Works out the shadows and the sky view that the relief settings ask for, and also those asked
  // for here, unless the ones at hand were worked out for the same heights, light and vertical
  // scale. A render does this itself; a film does it once before it shares the net out. The
  // status from StatusFactory shows it and can cancel it (an error of kind Cancelled).
  TResult<void> PrepareRelief(bool alsoShadows = false, bool alsoSkyView = false);
  // What the last PrepareRelief (or render) worked out; none before.
  const std::shared_ptr<const TReliefLayers>& ReliefLayers() const { return ReliefLayers_; }
  // The colourer of the next render: the header's scheme, with the relief light and the colour
  // ramp when the settings ask for them (worked out first, as PrepareRelief does).
  TResult<TCellColourer> CellColourer();
  // Takes layers worked out for the same heights (those of the net this one is a copy of).
  void AdoptReliefLayers(std::shared_ptr<const TReliefLayers> layers);
  // The heights changed in place: the relief light is worked out anew at the next render.
  void InvalidateRelief() { ReliefLayers_.reset(); }
  TResult<void> LoadFromStream(TStream& stream) override;

  // --- What carries from one render to the next ------------------------------------------------
  // The image draped by "BMP Overlay" and "Virtual Summer", as last loaded.
  TBitmap OverlayImage;
  // The picture's canvas. Its pen and brush carry over: a grid colour or background that the
  // renderer does not know keeps what the last render left.
  TCanvas Canvas;

  // --- The pipeline ----------------------------------------------------------------------------
  // Makes the whole picture. Fails with kind Cancelled when the user cancelled (the picture keeps
  // its previous content if cancelled while projecting, and is half drawn if cancelled while
  // drawing), and with the reason when there is no view: camera and target at the same point, or
  // a position too far for the view transform (the picture is not touched). As a Boolean it is
  // true when the picture was made.
  TResult<void> Render();
  // Makes the fonts of the texts (when the map draws them) and of the labels at the sizes a render
  // draws them at, as a render does beside its projection: those that render later find them made
  // (the display's font library keeps them).
  void MakeTextFonts() const;
  // What the last render could not do as asked and went on without, each once: an overlay image
  // that could not be read, a font drawn in another face, a text whose font could not be made.
  // Map texts and face names are given in UTF-8, file names as the file system has them.
  const std::vector<std::string>& Warnings() const { return Warnings_; }

  // --- The picture -----------------------------------------------------------------------------
  // Writes the picture at its colour depth with its palette: PNG when the name ends in ".png"
  // (any case), a Windows bitmap otherwise. Goes through the output routine; the map the net was
  // loaded from is never replaced. A status from StatusFactory ("Saving Picture") shows the rows
  // written; a Cancel stops the saving (an error of kind Cancelled) and leaves no file behind.
  TResult<void> SavePicture(const std::string& path, TOutputOptions options = {});
  // The files a render reads that no output of it may replace: the map the net was loaded from,
  // its companion, the overlay bitmap the header names and the relief's ramp file (each as given
  // and beside the map), those of them that exist. SavePicture adds them to its options' Inputs.
  std::vector<TFileIdentity> InputFiles() const;
  // The picture with its palette, for the clipboard.
  const TBitmap& CopyPicture() const { return Picture_; }
  // Sets the picture's width to x, then its height to y. False when the size is refused.
  bool SetPictureSize(int x, int y);
  // The picture becomes the size of the desktop.
  bool SetScreenPictureSize();
  // The cells' screen polygons of the last render (none after a render that kept no working
  // storage, KeepWorkingStorage).
  const TCellPolygons& Polygons() const { return Projector_.Polygons(); }
  // The viewing distance of the last SetupView (500 after a render).
  std::int16_t GetViewDistance() const { return View_.ViewDistance; }

 private:
  void LoadOverlayImage();
  // Where the overlay bitmap is looked for: the name as given, then beside the map (a relative
  // name); none without a name.
  std::vector<std::string> OverlayBitmapNames() const;
  TResult<void> PrepareRelief(bool shadows, bool skyView, TStatus& status);
  TResult<TCellColourer> CellColourer(TStatus& status);
  // MakeTextFonts beside the render when it draws texts or labels (or at once, where that is not
  // safe); an empty task when it draws none or made them already.
  TBesideTask<void> StartTextFonts() const;
  // The picture's palette: the overlay image's under "BMP Overlay" (read again when asked), the
  // scheme's otherwise.
  void SetPicturePalette(const TCellColourer& colourer);
  // False when the status was cancelled while the fractal sky was painted.
  bool PaintBackground(TStatus& status);
  // How the picture is shared out for drawing: bands of PartHeight rows cut into parts
  // PartWidth columns wide, each drawn with every cell that can touch it. A cell touches the
  // pixels of its polygon and Margin more on each side (its outline, the drape's blocks).
  struct TParts {
    int Rows = 1, Columns = 1;
    int PartHeight = 1, PartWidth = 1;
    int Margin = 0;
    // The row of parts of each row of pixels and the column of parts of each column of pixels.
    std::vector<std::uint8_t> RowPart, ColumnPart;
  };
  // The parts a cell touches: the rows and columns of parts FirstRow..LastRow and
  // FirstColumn..LastColumn (FirstRow above LastRow: none).
  struct TCellParts {
    std::uint8_t FirstRow, LastRow, FirstColumn, LastColumn;
  };
  TParts PlanParts(int threads) const;
  // The parts a projected cell touches; none for a cell that is not drawn or lies off the picture.
  TCellParts TouchedParts(const TGridCell& cell, std::span<const TPoint16> polygon, const TParts& parts) const;
  // Draws the cells in the order's sequence, then the texts (once the fonts being made beside the
  // drawing are ready). False when cancelled.
  bool DrawView(int order, const TParts& parts, const TCellColourer& colourer, TStatus& status,
                TBesideTask<void>& fonts);
  // The cells one after the other on the picture's canvas, on the calling thread; cells of fewer
  // than fewest vertices are left out (they would paint nothing).
  bool DrawCells(int order, const TParts& parts, int fewest, const TCellColourer& colourer, TStatus& status);
  // The cells part by part on all threads: the same pixels.
  bool DrawParts(int order, const TParts& parts, int fewest, const TCellColourer& colourer, TStatus& status);
  // Lists the cells of at least fewest vertices in every part they touch, each part's in the order
  // of their numbers (PartCells_ from PartStarts_); returns how many entries there are.
  std::int64_t SortCellsIntoParts(const TParts& parts, int fewest);
  // The count cells sorted by column into sorted: rising columns for order 0, falling for order 2,
  // each column's cells in the order they were given.
  void SortByColumn(int order, const std::uint32_t* cells, std::int64_t count, std::uint32_t* sorted) const;
  // Fills (in the colourer's colour), outlines and drapes one cell, whose polygon is given, on a
  // canvas that draws one part of the picture (clip).
  void DrawCell(TCanvas& canvas, TDrape& drape, const TRect& clip, const TCellColourer& colourer, std::int32_t index,
                std::span<const TPoint16> polygon);
  // Draws every text item onto the picture, with the reference size.
  void DrawTexts();
  // Draws the labels whose places the picture just drawn in the order shows (its cells of fewer
  // than fewest vertices were left out).
  void DrawLabels(int order, int fewest);
  // The reference size of texts: ControlSize, or the picture's size when that is 0 x 0.
  TSize ReferenceSize() const;
  // Adds a warning of this render unless it has it already.
  void Warn(std::string warning);

  TLogPalette Palette_;  // the scheme's, given to the picture
  TBitmap OverlayPlan_;  // the overlay objects in plan view, draped over every cell
  std::atomic<bool> DrapedImage_{false};  // the overlay image was laid over a cell of this picture
  TViewTransform View_;  // the last render's
  double CameraDistance_ = 0;  // the last render's, from the camera to the target
  std::vector<TLabelSight> LabelsSeen_;
  TProjector Projector_;
  // The threads the last render used (0: none yet): the net's, for the parts of the picture, the
  // sky's rows and the picture file.
  int RenderThreads_ = 0;
  TWorkerPool& Workers() { return PoolOf(RenderThreads_); }
  // The cells of every part in the order of their numbers, kept from picture to picture: the
  // stretch s of part p starts at PartStarts_[p x PartStretches_ + s].
  TScratchArray<std::uint32_t> PartCells_;
  std::vector<std::int64_t> PartStarts_;
  std::int64_t PartStretches_ = 1;
  std::vector<std::string> Warnings_;
  TReliefSettings Relief_;
  std::shared_ptr<const TColourRamp> ReliefRamp_;
  std::shared_ptr<const TReliefLayers> ReliefLayers_;
  const std::int16_t* ReliefPoints_ = nullptr;  // the heights the layers were worked out from
};

}  // namespace moravane
