#pragma once
// TViewNet: the terrain net that draws itself. It owns an off-screen picture, the picture's
// palette, the overlay image and the plan of overlay objects, and the pipeline that makes one
// shaded perspective picture from the net and its header's view settings:
//   camera angles and view transform -> every cell projected and clipped -> a back-to-front order
//   from the camera's azimuth -> the palette of the colour scheme (or of the overlay image) ->
//   overlay objects drawn into the plan -> the background (a colour or the fractal sky) -> every
//   cell filled in order with its scheme colour and the draped bitmaps -> the texts on top.
// A progress display (TStatus, from StatusFactory) shows the stages and can cancel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "gfx/log_palette.h"
#include "gfx/region.h"
#include "util/result.h"
#include "model/net.h"
#include "platform/display.h"
#include "platform/file_output.h"
#include "platform/status.h"
#include "projection/projector.h"

namespace moravane {

class TViewNet : public TNet {
 public:
  // The viewing distance of the main view, in pixels.
  static constexpr std::int16_t kViewDistance = 500;

  // A view net for the display: an empty picture of the display's format sized to its desktop,
  // a blank palette, empty overlay bitmaps, and the overlay image due to be loaded.
  explicit TViewNet(const TDisplay& display = TDisplay::TrueColour());
  ~TViewNet() override;

  // --- What the pipeline keeps --------------------------------------------------------------
  TDisplay Display;                 // bits per pixel, reserved colours, fonts, pixels per inch
  TLogPalette LogPalette;           // filled by BuildPalette
  TLogPalette PaletteHandle;        // the palette made from LogPalette, given to the picture
  TBitmap OverlayImage;             // the file named by OverlayBitmap, draped by schemes 11 and 12
  TBitmap OverlayPlan;              // plan view of the overlay objects, draped over every cell
  std::int16_t OverlayScale = 0;    // pixels of OverlayPlan per grid step
  TBitmap Picture;                  // what every render draws into
  TCanvas Canvas;                   // Picture's canvas; its pen and brush persist between renders
  bool ReloadOverlay = true;        // load OverlayImage at the next render that needs it

  // --- Settings of this program beyond the map's ----------------------------------------------
  // The cloud seed: none takes it from the time of day at every cloud generation (new clouds
  // each render); a fixed value gives the same sky every time.
  std::optional<std::uint32_t> SkySeed;
  // Threads the projection may use, the calling one included (0: every core). Pictures do not
  // depend on it.
  int ProjectionThreads = 1;
  // Where a relative OverlayBitmap is looked for when it is not found as given (the map's folder).
  std::string MapDirectory;
  // The view component's own size, the reference size of the texts; 0 x 0 means the picture's.
  TSize ControlSize{0, 0};

  // --- The pipeline ----------------------------------------------------------------------------
  // Makes the whole picture. Fails with kind Cancelled when the user cancelled (the picture keeps
  // its previous content if cancelled while projecting, and is half drawn if cancelled while
  // drawing), and with the reason when there is no view: camera and target at the same point, or
  // a position too far for the view transform (the picture is not touched). As a Boolean it is
  // true when the picture was made.
  virtual TResult<void> Render();
  // What the last render could not do as asked and went on without, each once: an overlay image
  // that could not be read, a font drawn in another face, a text whose font could not be made.
  // Map texts and face names are given in UTF-8, file names as the file system has them.
  const std::vector<std::string>& Warnings() const { return Warnings_; }
  // Draws every text item onto the picture, with the reference size.
  virtual void DrawTexts();
  // LogPalette := version 0x300 and 256 black entries; PaletteHandle made from it.
  virtual void CreateBlankPalette();
  // Fills LogPalette for the current colour scheme and makes PaletteHandle from it.
  virtual void BuildPalette();
  // Paints the "Fractal sky" background: sky with optional clouds above, ground below.
  virtual void DrawFractalSky(TStatus* status);

  // --- Cell colours ------------------------------------------------------------------------------
  // A 16-bit shade from LightFactor to at most 255, from the cell's aspect and slope and the light.
  virtual std::int16_t CellShade(std::int32_t index);
  // The terrain's colour scaled by a shade.
  virtual TColour ShadeColour(std::int16_t terrain, std::int16_t shade, bool paletteRelative);
  // The colour of the cell's terrain: water unshaded, every other code ShadeColour.
  virtual TColour TerrainColour(std::int32_t index, std::int16_t shade, bool paletteRelative);
  virtual TColour Summer16Colour(TGridCell& cell, std::int32_t index);
  virtual TColour SummerColour(TGridCell& cell, std::int32_t index);
  virtual TColour Winter16Colour(TGridCell& cell, std::int32_t index);
  virtual TColour WinterColour(TGridCell& cell, std::int32_t index);
  virtual TColour DesertColour(TGridCell& cell, std::int32_t index);
  virtual TColour PolarColour(TGridCell& cell, std::int32_t index);
  virtual TColour ContourSteppedColour(TGridCell& cell);
  virtual TColour ContourGradualColour(TGridCell& cell);
  virtual TColour MonoColour(TGridCell& cell, std::int32_t index);
  virtual TColour GisColour(TGridCell& cell, std::int32_t index);

  // --- Draping outlines --------------------------------------------------------------------------
  // Bring an outline (at most 10 vertices are used) to 4 vertices.
  virtual void ReduceOutline(int& count, TPoint16* outline);
  virtual void CompleteTriangle(int& count, TPoint16* outline);

  // --- The picture -----------------------------------------------------------------------------
  // Writes the picture at its colour depth with its palette: PNG when the name ends in ".png"
  // (any case), a Windows bitmap otherwise.
  // Goes through the output routine; the map the net was loaded from is never replaced.
  virtual TResult<void> SavePicture(const std::string& path, TOutputOptions options = {});
  // The picture with its palette, for the clipboard.
  virtual const TBitmap& CopyPicture() const { return Picture; }
  // Sets the picture's width to x, then its height to y. False when the size is refused.
  virtual bool SetPictureSize(int x, int y);
  // The picture becomes the size of the desktop.
  virtual bool SetScreenPictureSize();
  // The viewing distance of the last SetupView (500 after a render).
  virtual std::int16_t GetViewDistance() const { return ViewDistance; }

  // --- Parts of the drawing ------------------------------------------------------------------
  // Draws the cells in the order's sequence, then the texts. False when cancelled.
  bool DrawView(int order, TStatus& status);
  // Fills, outlines and drapes one cell.
  void DrawCell(std::int32_t index);
  // The brush colour of a cell under the colour scheme.
  TColour CellColour(TGridCell& cell, std::int32_t index);
  // Fills and outlines a polygon with the canvas's pen and brush.
  void FillCell(const TPoint16* vertices, int count);
  // Paints the cell's part of OverlayImage (resp. OverlayPlan) over its polygon, white transparent.
  void DrapeOverlayImage(const TPoint16* vertices, int count, int column, int row);
  void DrapeOverlayPlan(const TPoint16* vertices, int count, int column, int row);

  // The reference size of texts: ControlSize, or the picture's size when that is 0 x 0.
  TSize ReferenceSize() const;

 private:
  void LoadOverlayImage();
  void DrawOverlayObjects();
  void PaintBackground(TStatus& status);
  // The draping of one cell from bitmap, shared by the two drapes.
  void Drape(const TBitmap& bitmap, bool overlayImage, const TPoint16* vertices, int count, int column, int row);

  // Adds a warning of this render unless it has it already.
  void Warn(std::string warning);

  TProjector Projector_;
  std::vector<std::string> Warnings_;
  TStatus* DrawStatus_ = nullptr;             // the status of the running DrawView
  std::optional<TGaugeTracker> DrawGauge_;    // its gauge, by cells visited
  std::int32_t DrawCounter_ = 1;              // cells visited so far
  TRegion DrapeRegion_;             // reused by every drape
};

}  // namespace moravane
