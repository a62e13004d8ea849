#include "render/view_net.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "gfx/code_page.h"
#include "model/codes.h"
#include "platform/file_input.h"
#include "platform/picture_file.h"
#include "projection/camera_angles.h"
#include "projection/view_transform.h"
#include "render/drawing_order.h"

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
    : Display(display),
      OverlayImage(),
      OverlayPlan(),
      Picture(display.PictureFormat(), display.SystemColours()),
      Canvas(Picture, &Display.Fonts(), Display.PixelsPerInch()) {
  SetScreenPictureSize();
  CreateBlankPalette();
}

TViewNet::~TViewNet() = default;

TSize TViewNet::ReferenceSize() const {
  if (ControlSize.Width > 0 && ControlSize.Height > 0) return ControlSize;
  return {Picture.Width(), Picture.Height()};
}

void TViewNet::CreateBlankPalette() {
  LogPalette = TLogPalette{};
  PaletteHandle = LogPalette;
}

bool TViewNet::SetPictureSize(int x, int y) {
  // The view transform holds picture sizes in 16 bits.
  if (x < 0 || y < 0 || x > 32767 || y > 32767) return false;
  return Picture.SetWidth(x) && Picture.SetHeight(y);
}

bool TViewNet::SetScreenPictureSize() {
  const TRect desktop = Display.DesktopRect();
  return SetPictureSize(desktop.Right, desktop.Bottom);
}

TResult<void> TViewNet::SavePicture(const std::string& path, TOutputOptions options) {
  // Never over the map this picture was made from.
  if (!Source.Path.empty()) options.Inputs.push_back(Source.Identity);
  return WritePictureFile(Picture, path, options);
}

void TViewNet::LoadOverlayImage() {
  std::string name = Header.OverlayBitmap.Str();
  std::string path = name;
  if (!IsReadableFile(path) && !MapDirectory.empty() && std::filesystem::path(name).is_relative()) {
    std::string beside = (std::filesystem::path(MapDirectory) / name).string();
    if (IsReadableFile(beside)) path = beside;
  }
  if (std::error_code ec; !std::filesystem::exists(path, ec)) {
    Warn(name + ": the overlay bitmap is not found");
    return;  // OverlayImage keeps what it had
  }
  TResult<TBitmap> image = ReadBmpFile(path);
  if (!image) {
    Warn(image.Error().Message());
    return;
  }
  OverlayImage = std::move(image).Value();
}

void TViewNet::DrawOverlayObjects() {
  const std::int32_t cols = Header.GridCols, rows = Header.GridRows;
  TCanvas plan(OverlayPlan, &Display.Fonts(), Display.PixelsPerInch());
  for (const auto& object : Overlays) {
    // The plan covers the whole grid with about 800 pixels along its mean side.
    OverlayScale = static_cast<std::int16_t>(800 / (((cols - 1) + (rows - 1)) / 2) + 1);
    OverlayPlan.SetWidth((cols - 1) * OverlayScale);
    OverlayPlan.SetHeight((rows - 1) * OverlayScale);
    object->Draw(plan, OverlayScale);
  }
}

void TViewNet::PaintBackground(TStatus& status) {
  switch (Header.Background) {
    case kBackgroundFractalSky: DrawFractalSky(&status); return;
    case kBackgroundBlack: Canvas.SetBrushColour(Rgb(0, 0, 0)); break;
    case kBackgroundWhite: Canvas.SetBrushColour(Rgb(255, 255, 255)); break;
    case kBackgroundSkyBlue: Canvas.SetBrushColour(PaletteRgb(178, 187, 218)); break;
    case kBackgroundMarsPink: Canvas.SetBrushColour(PaletteRgb(218, 187, 178)); break;
    default: break;  // the brush stays as it was
  }
  Canvas.FillRect(Picture.Bounds());
}

void TViewNet::Warn(std::string warning) {
  if (std::find(Warnings_.begin(), Warnings_.end(), warning) == Warnings_.end()) Warnings_.push_back(std::move(warning));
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
  SetupView(*this, static_cast<std::int16_t>(Picture.Width()), static_cast<std::int16_t>(Picture.Height()),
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
    Picture.SetPalette(OverlayImage.IsIndexed() ? OverlayImage.Palette() : ColourCubePalette());
  } else {
    BuildPalette();
    Picture.SetPalette(PaletteHandle);
  }

  if (DrawsOverlays(Header) && !Overlays.empty()) DrawOverlayObjects();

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

  // 0 for a light on the horizon, 100 for a light overhead.
  const int altitude = Header.LightAltitude;
  LightFactor = static_cast<std::int16_t>(
      Trunc(100.0L - 100.0L * std::cos(std::abs(altitude) * std::numbers::pi_v<long double> / 180.0L)));

  status.SetLine2("Drawing Surface");
  status.Refresh();

  DrawStatus_ = &status;
  DrawGauge_.emplace(status);
  DrawCounter_ = 1;
  const bool completed = VisitCells(order, Header.GridCols, Header.GridRows, CellCount, [&](std::int32_t index) {
    DrawCell(index);
    status.ProcessMessages();
    return status.Continue();
  });
  DrawStatus_ = nullptr;
  DrawGauge_.reset();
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

void TViewNet::DrawCell(std::int32_t index) {
  if (DrawGauge_ && CellCount > 0 && DrawGauge_->Step(DrawCounter_, CellCount)) DrawStatus_->Refresh();
  ++DrawCounter_;

  TGridCell* cell = GetCell(index);
  if (cell == nullptr || cell->VertexCount <= 0 || cell->Terrain < 0) return;

  if (Header.ColourScheme != kSchemeWireframe) Canvas.SetBrushColour(CellColour(*cell, index));

  if (cell->HasGap) {
    // A cell with a missing height is outlined in black. The grid pen comes back afterwards, so
    // that one gap does not change the outlines of every cell drawn after it.
    const TPen gridPen = Canvas.Pen();
    Canvas.SetPenColour(Rgb(0, 0, 0));
    FillCell(cell->Vertices, cell->VertexCount);
    Canvas.SetPenColour(gridPen.Colour);
  } else {
    FillCell(cell->Vertices, cell->VertexCount);
  }

  const bool drapeImage =
      Header.ColourScheme == kSchemeBmpOverlay || Header.ColourScheme == kSchemeVirtualSummer;
  const bool drapePlan = DrawsOverlays(Header);
  if (drapeImage || drapePlan) {
    // A drape paints with its own brush and a clear pen. Those are put back afterwards, so that
    // the cells drawn later keep their fill and the grid its outlines: otherwise one draped pixel
    // would take the outlines off the rest of the picture, and under "Wireframe" (which sets no
    // brush per cell) fill every later cell with the last draped colour.
    const TPen pen = Canvas.Pen();
    const TBrush brush = Canvas.Brush();
    const std::int32_t perRow = Header.GridCols - 1;
    const int row = (index - 1) / perRow;
    const int column = (index - 1) - perRow * row;
    if (drapeImage && cell->VertexCount >= 3) DrapeOverlayImage(cell->Vertices, cell->VertexCount, column, row);
    if (drapePlan) DrapeOverlayPlan(cell->Vertices, cell->VertexCount, column, row);
    Canvas.SetPen(pen);
    Canvas.SetBrush(brush);
  }
}

void TViewNet::FillCell(const TPoint16* vertices, int count) { Canvas.Polygon(vertices, count); }

TColour TViewNet::CellColour(TGridCell& cell, std::int32_t index) {
  switch (Header.ColourScheme) {
    case kSchemeGisFramework: return GisColour(cell, index);
    case kSchemeSummer16: return Summer16Colour(cell, index);
    case kSchemeSummer: return SummerColour(cell, index);
    case kSchemeWinter16: return Winter16Colour(cell, index);
    case kSchemeWinter: return WinterColour(cell, index);
    case kSchemeDesert: return DesertColour(cell, index);
    case kSchemePolar: return PolarColour(cell, index);
    case kSchemeContourStepped: return ContourSteppedColour(cell);
    case kSchemeContourGradual: return ContourGradualColour(cell);
    case kSchemeMono: return MonoColour(cell, index);
    case kSchemeBmpOverlay: return Rgb(255, 255, 255);
    default: return Rgb(0, 0, 0);
  }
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
