#include "render/view_net.h"

#include <algorithm>
#include <filesystem>

#include "gfx/code_page.h"
#include "model/codes.h"
#include "platform/file_input.h"
#include "platform/picture_file.h"
#include "projection/camera_angles.h"
#include "projection/view_transform.h"
#include "render/cell_colourer.h"
#include "render/drawing_order.h"
#include "render/fractal_sky.h"
#include "render/overlay_plan.h"
#include "render/palette.h"

namespace moravane {
namespace {

// A palette for an overlay image that has none of its own (a true-colour file): a 6 x 6 x 6
// colour cube after the display's reserved colours, so that the draped image keeps its hues on
// a palette display instead of matching a black palette.
TLogPalette ColourCubePalette() {
  TLogPalette p;
  int i = 10;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.Entries[i++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                                                    static_cast<std::uint8_t>(b * 51), 0};
  return p;
}

}  // namespace

TViewNet::TViewNet(const TDisplay& display)
    : Display_(display),
      Picture_(display.PictureFormat(), display.SystemColours()),
      Canvas(Picture_, &Display_.Fonts(), Display_.PixelsPerInch()) {
  SetScreenPictureSize();
}

TViewNet::~TViewNet() = default;

TSize TViewNet::ReferenceSize() const {
  if (ControlSize.Width > 0 && ControlSize.Height > 0) return ControlSize;
  return {Picture_.Width(), Picture_.Height()};
}

bool TViewNet::SetPictureSize(int x, int y) {
  // The view transform holds picture sizes in 16 bits.
  if (x < 0 || y < 0 || x > 32767 || y > 32767) return false;
  return Picture_.SetWidth(x) && Picture_.SetHeight(y);
}

bool TViewNet::SetScreenPictureSize() {
  const TRect desktop = Display_.DesktopRect();
  return SetPictureSize(desktop.Right, desktop.Bottom);
}

TResult<void> TViewNet::SavePicture(const std::string& path, TOutputOptions options) {
  // Never over the map this picture was made from.
  if (!Source.Path.empty()) options.Inputs.push_back(Source.Identity);
  std::unique_ptr<TStatus> status = MakeStatus(StatusFactory);
  status->Show();
  status->SetCaption("Saving Picture");
  status->SetLine1("Saving Picture");
  status->SetLine2(path);
  TGaugeTracker gauge(*status);
  return WritePictureFile(Picture_, path, options, [&](int done, int rows) {
    status->ProcessMessages();
    if (!status->Continue()) return false;
    if (gauge.Step(done, rows)) status->Refresh();
    return true;
  });
}

void TViewNet::Warn(std::string warning) {
  if (std::find(Warnings_.begin(), Warnings_.end(), warning) == Warnings_.end()) Warnings_.push_back(std::move(warning));
}

void TViewNet::LoadOverlayImage() {
  // The name as given, or else beside the map: the first that is a file we can read, or else the
  // first that is there at all (so that the warning says what it is).
  const std::string name = Header.OverlayBitmap.Str();
  std::vector<std::string> candidates{name};
  if (!MapDirectory.empty() && std::filesystem::path(name).is_relative())
    candidates.push_back((std::filesystem::path(MapDirectory) / name).string());
  auto there = [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
  };
  auto pick = std::find_if(candidates.begin(), candidates.end(), IsReadableFile);
  if (pick == candidates.end()) pick = std::find_if(candidates.begin(), candidates.end(), there);
  if (pick == candidates.end()) {
    Warn(name + ": the overlay bitmap is not found");
    return;  // OverlayImage keeps what it had
  }
  const std::string& path = *pick;
  TResult<TBitmap> image = ReadBmpFile(path);
  if (!image) {
    Warn(image.Error().Message());
    return;
  }
  OverlayImage = std::move(image).Value();
}

void TViewNet::PaintBackground(TStatus& status) {
  switch (Header.Background) {
    case kBackgroundFractalSky:
      DrawFractalSky(Picture_, Header, VirtualWidth, VirtualHeight, SkySeed, &status);
      return;
    case kBackgroundBlack: Canvas.SetBrushColour(Rgb(0, 0, 0)); break;
    case kBackgroundWhite: Canvas.SetBrushColour(Rgb(255, 255, 255)); break;
    case kBackgroundSkyBlue: Canvas.SetBrushColour(PaletteRgb(178, 187, 218)); break;
    case kBackgroundMarsPink: Canvas.SetBrushColour(PaletteRgb(218, 187, 178)); break;
    default: break;  // the brush stays as it was
  }
  Canvas.FillRect(Picture_.Bounds());
}

TResult<void> TViewNet::Render() {
  Warnings_.clear();
  std::unique_ptr<TStatus> status = MakeStatus(StatusFactory);
  status->Show();
  status->SetCaption("Drawing Status");
  status->SetLine1("Calculating Projection");
  status->SetLine2("Initialization");
  status->SetGauge(0);
  status->Refresh();

  // Camera and target; nothing to see when they coincide or lie beyond the transform's reach.
  TResult<TCameraAngles> view = ViewAngles(CameraOf(Header), TargetOf(Header));
  if (!view) return view.TakeError();
  const TCameraAngles angles = view.Value();

  status->SetLine2("Calculating Transformation");
  SetupView(*this, static_cast<std::int16_t>(Picture_.Width()), static_cast<std::int16_t>(Picture_.Height()),
            kViewDistance, angles.Azimuth, angles.Polar, MagFactorOf(Header));

  // Every cell's screen polygon, the gauge moving by whole percentages.
  TProjectionOptions options;
  options.Threads = ProjectionThreads;
  options.OnPercent = [&](int percent) {
    status->ProcessMessages();
    if (!status->Continue()) return false;
    status->SetGauge(percent);
    status->Refresh();
    return true;
  };
  const TError cancelled = TError::Cancel("rendering was cancelled");
  if (!Projector_.Project(*this, static_cast<double>(angles.Distance), ZScaleOf(Header), options)) return cancelled;

  const int order = DrawingOrder(angles.Azimuth);

  // The picture's palette: the overlay image's under "BMP Overlay", the scheme's otherwise.
  if (Header.ColourScheme == kSchemeBmpOverlay && Header.OverlayBitmap.Length > 0) {
    if (ReloadOverlay) {
      LoadOverlayImage();
      ReloadOverlay = false;
    }
    Picture_.SetPalette(OverlayImage.IsIndexed() ? OverlayImage.Palette() : ColourCubePalette());
  } else {
    Palette_ = BuildPalette(Header, Display_);
    Picture_.SetPalette(Palette_);
  }

  // The overlay objects may take long (wide pens of many points); Cancel works within them.
  if (DrawsOverlays(Header) && !DrawOverlayPlan(OverlayPlan_, Overlays, Header.GridCols, Header.GridRows, [&] {
        status->ProcessMessages();
        return status->Continue();
      }))
    return cancelled;

  PaintBackground(*status);

  if (!DrawView(order, *status)) return cancelled;
  return {};
}

bool TViewNet::DrawView(int order, TStatus& status) {
  status.SetLine1("Drawing View");
  status.SetLine2("Initialization");
  status.SetGauge(0);
  status.Refresh();

  // The grid pen; "Wireframe" is always white cells outlined in black.
  if (Header.ColourScheme == kSchemeWireframe) {
    Canvas.SetBrushColour(Rgb(255, 255, 255));
    Canvas.SetPen({Rgb(0, 0, 0), 1, TPenStyle::Solid});
  } else {
    switch (Header.GridColour) {
      case kGridBlack: Canvas.SetPen({Rgb(0, 0, 0), 1, TPenStyle::Solid}); break;
      case kGridGrey: Canvas.SetPen({Rgb(200, 200, 200), 1, TPenStyle::Solid}); break;
      case kGridNone: Canvas.SetPenStyle(TPenStyle::Clear); break;
      case kGridWhite: Canvas.SetPen({Rgb(255, 255, 255), 1, TPenStyle::Solid}); break;
      default: break;  // the pen stays as it was
    }
  }

  const TCellColourer colourer(Header);
  LightFactor = colourer.LightFactor();

  status.SetLine2("Drawing Surface");
  status.Refresh();

  // The gauge follows the cells visited, drawn or not.
  TGaugeTracker gauge(status);
  std::int32_t visited = 0;
  DrapedImage_ = false;
  const bool completed = VisitCells(order, Header.GridCols, Header.GridRows, CellCount, [&](std::int32_t index) {
    if (gauge.Step(++visited, CellCount)) status.Refresh();
    DrawCell(colourer, index);
    status.ProcessMessages();
    return status.Continue();
  });
  // The overlay image brings its palette to a true-colour picture it was laid over. An indexed
  // picture keeps the palette it was drawn with, since giving it another would recolour everything
  // already painted (the sky behind "Virtual Summer").
  if (DrapedImage_ && OverlayImage.IsIndexed() && !Picture_.IsIndexed()) Picture_.SetPalette(OverlayImage.Palette());
  if (!completed) return false;

  Canvas.SetPen({Rgb(0, 0, 0), 1, TPenStyle::Solid});
  Canvas.SetBrushColour(Rgb(128, 128, 128));

  if (Header.DrawMapText) {
    status.SetLine2("Adding Text");
    status.Refresh();
    DrawTexts();
  }
  return true;
}

void TViewNet::DrawCell(const TCellColourer& colourer, std::int32_t index) {
  const TGridCell* cell = GetCell(index);
  if (cell == nullptr || cell->VertexCount <= 0 || cell->Terrain < 0) return;

  if (Header.ColourScheme != kSchemeWireframe) Canvas.SetBrushColour(colourer.CellColour(*cell));

  if (cell->HasGap) {
    // A cell with a missing height is outlined in black. The grid pen comes back afterwards, so
    // that one gap does not change the outlines of every cell drawn after it.
    const TPen gridPen = Canvas.Pen();
    Canvas.SetPenColour(Rgb(0, 0, 0));
    Canvas.Polygon(cell->Vertices, cell->VertexCount);
    Canvas.SetPenColour(gridPen.Colour);
  } else {
    Canvas.Polygon(cell->Vertices, cell->VertexCount);
  }

  // The overlay image under "BMP Overlay" and "Virtual Summer", then the plan of overlay objects.
  const std::int32_t perRow = Header.GridCols - 1;
  const int row = (index - 1) / perRow;
  const int column = (index - 1) - perRow * row;
  const bool drapeImage = Header.ColourScheme == kSchemeBmpOverlay || Header.ColourScheme == kSchemeVirtualSummer;
  if (drapeImage && cell->VertexCount >= 3)
    DrapedImage_ |= Drape_.DrapeCell(Picture_, OverlayImage, Header.AreaSampling != 0, Header.GridCols,
                                     Header.GridRows, cell->Vertices, cell->VertexCount, column, row, Picture_.Bounds());
  if (DrawsOverlays(Header))
    Drape_.DrapeCell(Picture_, OverlayPlan_, false, Header.GridCols, Header.GridRows, cell->Vertices,
                     cell->VertexCount, column, row, Picture_.Bounds());
}

void TViewNet::DrawTexts() {
  const TSize reference = ReferenceSize();
  for (const auto& text : Texts) {
    // A font drawn in another face is a warning about the font; one not made at all is about the
    // text it leaves out.
    Canvas.SetFontNotes([&](const std::string& note, bool drawn) {
      Warn(drawn ? note : "the text \"" + Cp1252ToUtf8(text->Text) + "\" is not drawn: " + note);
    });
    text->Draw(Canvas, reference.Width, reference.Height);
  }
  Canvas.SetFontNotes(nullptr);
}

}  // namespace moravane
