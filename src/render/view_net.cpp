#include "render/view_net.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "gfx/code_page.h"
#include "gfx/font_engine.h"
#include "model/codes.h"
#include "platform/file_input.h"
#include "platform/picture_file.h"
#include "projection/camera_angles.h"
#include "projection/view_transform.h"
#include "render/cell_colourer.h"
#include "render/colour_ramp.h"
#include "render/drawing_order.h"
#include "render/fractal_sky.h"
#include "render/overlay_plan.h"
#include "render/palette.h"
#include "render/place_labels.h"
#include "util/usable_cores.h"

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

std::vector<std::string> TViewNet::OverlayBitmapNames() const {
  const std::string name = Header.OverlayBitmap.Str();
  if (name.empty()) return {};
  std::vector<std::string> names{name};
  if (!MapDirectory.empty() && std::filesystem::path(name).is_relative())
    names.push_back((std::filesystem::path(MapDirectory) / name).string());
  return names;
}

std::vector<TFileIdentity> TViewNet::InputFiles() const {
  std::vector<std::string> names = OverlayBitmapNames();
  if (!Source.Path.empty()) names.push_back(CompanionPathFor(Source.Path));
  if (!Relief_.ColourRamp.empty() && !TColourRamp::Bundled(Relief_.ColourRamp)) {
    names.push_back(Relief_.ColourRamp);
    names.push_back((std::filesystem::path(MapDirectory) / Relief_.ColourRamp).string());
  }
  std::vector<TFileIdentity> inputs = IdentifyInputs(names);
  if (!Source.Path.empty()) inputs.push_back(Source.Identity);
  return inputs;
}

TResult<void> TViewNet::SavePicture(const std::string& path, TOutputOptions options) {
  // Never over the map this picture was made from, nor the image it drapes.
  const std::vector<TFileIdentity> inputs = InputFiles();
  options.Inputs.insert(options.Inputs.end(), inputs.begin(), inputs.end());
  std::unique_ptr<TStatus> status = MakeStatus(StatusFactory);
  status->Show();
  status->SetCaption("Saving Picture");
  status->SetLine1("Saving Picture");
  status->SetLine2(path);
  TGaugeTracker gauge(*status);
  // The threads of the last render compress the rows.
  return WritePictureFile(Picture_, path, options, RowProgressOn(*status, gauge),
                          RenderThreads_ > 1 ? Workers().ChunkRunner() : TChunkRunner());
}

TResult<void> TViewNet::SetRelief(const TReliefSettings& settings) {
  std::shared_ptr<const TColourRamp> ramp;
  if (!settings.ColourRamp.empty()) {
    TResult<TColourRamp> loaded = LoadColourRamp(settings.ColourRamp, MapDirectory);
    if (!loaded) return loaded.TakeError();
    ramp = std::make_shared<const TColourRamp>(std::move(loaded).Value());
  }
  SetRelief(settings, std::move(ramp));
  return {};
}

void TViewNet::SetRelief(const TReliefSettings& settings, std::shared_ptr<const TColourRamp> ramp) {
  Relief_ = settings;
  ReliefRamp_ = std::move(ramp);
}

TResult<void> TViewNet::LoadFromStream(TStream& stream) {
  InvalidateRelief();
  return TNet::LoadFromStream(stream);
}

void TViewNet::AdoptReliefLayers(std::shared_ptr<const TReliefLayers> layers) {
  ReliefLayers_ = std::move(layers);
  ReliefPoints_ = Heights().data();
}

TResult<void> TViewNet::PrepareRelief(bool alsoShadows, bool alsoSkyView) {
  std::unique_ptr<TStatus> status = MakeStatus(StatusFactory);
  status->Show();
  status->SetCaption("Drawing Status");
  return PrepareRelief(Relief_.Shadows || alsoShadows, Relief_.SkyView > 0 || alsoSkyView, *status);
}

TResult<void> TViewNet::PrepareRelief(bool shadows, bool skyView, TStatus& status) {
  const TReliefGeometry geometry = ReliefGeometryOf(Header);
  if (ReliefLayers_ && ReliefPoints_ == Heights().data() && ReliefLayers_->Serve(geometry, shadows, skyView)) return {};
  if (!shadows && !skyView) return {};
  status.SetLine1("Calculating Relief Light");
  status.SetLine2(shadows && skyView ? "Shadows and Sky View" : shadows ? "Shadows" : "Sky View");
  status.Refresh();
  // What is at hand and still serves is kept; only the rest is worked out.
  auto layers = std::make_shared<TReliefLayers>();
  const bool reuse = ReliefLayers_ && ReliefPoints_ == Heights().data() && ReliefLayers_->Geometry == geometry;
  const bool haveShadows = reuse && !ReliefLayers_->Shadow.empty(), haveSky = reuse && !ReliefLayers_->SkyView.empty();
  TWorkerPool& pool = PoolOf(ThreadsOrCores(ProjectionThreads));
  if (!ComputeReliefLayers(Heights().data(), static_cast<std::size_t>(PointCount()), geometry, shadows && !haveShadows,
                           skyView && !haveSky, pool,
                           [&] {
                             status.ProcessMessages();
                             return status.Continue();
                           },
                           *layers))
    return TError::Cancel("rendering was cancelled");
  if (haveShadows) layers->Shadow = ReliefLayers_->Shadow;
  if (haveSky) layers->SkyView = ReliefLayers_->SkyView;
  ReliefLayers_ = std::move(layers);
  ReliefPoints_ = Heights().data();
  return {};
}

TResult<TCellColourer> TViewNet::CellColourer() {
  std::unique_ptr<TStatus> status = MakeStatus(StatusFactory);
  status->Show();
  status->SetCaption("Drawing Status");
  return CellColourer(*status);
}

TResult<TCellColourer> TViewNet::CellColourer(TStatus& status) {
  // The relief light and the colour ramp, where asked for (a wireframe has no colours).
  if (!Relief_.Any() || Header.ColourScheme == kSchemeWireframe) return TCellColourer(Header);
  if (TResult<void> prepared = PrepareRelief(Relief_.Shadows, Relief_.SkyView > 0, status); !prepared)
    return prepared.TakeError();
  TReliefShading shading;
  if (const TReliefLayers* layers = ReliefLayers_.get()) {  // none for a ramp alone
    shading.Shadow = Relief_.Shadows && !layers->Shadow.empty() ? layers->Shadow.data() : nullptr;
    shading.SkyView = Relief_.SkyView > 0 && !layers->SkyView.empty() ? layers->SkyView.data() : nullptr;
    shading.Owner = ReliefLayers_;
  }
  shading.Points = static_cast<std::size_t>(PointCount());
  shading.Cols = Header.GridCols;
  shading.SkyViewStrength = std::clamp(Relief_.SkyView, 0.0, 1.0);
  if (ReliefRamp_)
    shading.Ramp = std::make_shared<const TRampTable>(
        ReliefRamp_->ForHeights(Header.MinTerrainHeight, Header.MaxTerrainHeight, Relief_.SeaLevel));
  status.SetLine1("Calculating Projection");
  status.SetLine2("Calculating Transformation");
  return TCellColourer(Header, shading);
}

void TViewNet::MakeTextFonts() const {
  if (Header.DrawMapText)
    for (const auto& text : Texts) {
      TLogFont font = text->LogFont;
      font.Height = static_cast<std::int16_t>(std::clamp(Display_.PixelsPerInch() * text->PointSize / 72, -32768, 32767));
      (void)Display_.Fonts().Create(font);
    }
  for (const TMapLabel& label : Labels) (void)Display_.Fonts().Create(LabelLogFont(label, Display_.PixelsPerInch()));
}

void TViewNet::Warn(std::string warning) {
  if (std::find(Warnings_.begin(), Warnings_.end(), warning) == Warnings_.end()) Warnings_.push_back(std::move(warning));
}

void TViewNet::LoadOverlayImage() {
  // The name as given, or else beside the map: the first that is a file we can read, or else the
  // first that is there at all (so that the warning says what it is).
  const std::string name = Header.OverlayBitmap.Str();
  const std::vector<std::string> candidates = OverlayBitmapNames();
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

bool TViewNet::PaintBackground(TStatus& status) {
  switch (Header.Background) {
    case kBackgroundFractalSky:
      return DrawFractalSky(Picture_, Header, View_.VirtualWidth, View_.VirtualHeight, SkySeed, &status,
                            [&](std::int64_t count, const auto& rowWork, const auto& progress) {
                              return Workers().ForChunks(count, 1, rowWork, progress);
                            });
    case kBackgroundBlack: Canvas.SetBrushColour(Rgb(0, 0, 0)); break;
    case kBackgroundWhite: Canvas.SetBrushColour(Rgb(255, 255, 255)); break;
    case kBackgroundSkyBlue: Canvas.SetBrushColour(PaletteRgb(178, 187, 218)); break;
    case kBackgroundMarsPink: Canvas.SetBrushColour(PaletteRgb(218, 187, 178)); break;
    default: break;  // the brush stays as it was
  }
  Canvas.FillRect(Picture_.Bounds());
  return true;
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
  TBesideTask<void> fonts = StartTextFonts();
  View_ = SetupView(static_cast<std::int16_t>(Picture_.Width()), static_cast<std::int16_t>(Picture_.Height()),
                    kViewDistance, angles.Azimuth, angles.Polar, MagFactorOf(Header));

  const int threads = ThreadsOrCores(ProjectionThreads);
  RenderThreads_ = threads;
  const TParts parts = PlanParts(threads);

  // The overlay objects' plan is drawn on one thread, which may take long (wide pens of many
  // points). A render on several threads draws it beside the projection (or after it, on this
  // thread, when the system has no thread to give); every way out of the render stops it and
  // waits for it.
  std::atomic<bool> stopPlan{false};
  TBesideTask<bool> plan;
  struct TPlanStop {
    std::atomic<bool>& Stop;
    ~TPlanStop() { Stop.store(true, std::memory_order_relaxed); }  // before the task joins its thread
  };
  if (DrawsOverlays(Header) && threads > 1)
    plan = TBesideTask<bool>([this, &stopPlan] {
      return DrawOverlayPlan(OverlayPlan_, Overlays, Header.GridCols, Header.GridRows,
                             [&stopPlan] { return !stopPlan.load(std::memory_order_relaxed); });
    });
  const TPlanStop planStop{stopPlan};
  TResult<TCellColourer> made = CellColourer(*status);
  if (!made) return made.TakeError();
  const TCellColourer& colourer = made.Value();
  SetLightFactor(colourer.LightFactor());  // the net's record of the light the cells are shaded with

  // Every cell's screen polygon, the gauge moving by whole percentages.
  TProjectionOptions options;
  options.Threads = threads;
  options.OnPercent = [&](int percent) {
    status->ProcessMessages();
    if (!status->Continue()) return false;
    status->SetGauge(percent);
    status->Refresh();
    return true;
  };
  const TError cancelled = TError::Cancel("rendering was cancelled");
  CameraDistance_ = static_cast<double>(angles.Distance);
  if (!Projector_.Project(*this, View_, CameraDistance_, ZScaleOf(Header), options)) return cancelled;

  const int order = DrawingOrder(angles.Azimuth);
  SetPicturePalette(colourer);

  // Cancel works within the overlay objects: the status is looked at while they are drawn.
  if (plan.Started()) {
    while (!plan.Done(std::chrono::milliseconds(1))) {
      status->ProcessMessages();
      if (!status->Continue()) stopPlan.store(true, std::memory_order_relaxed);
    }
    if (!plan.Get()) return cancelled;
  } else if (DrawsOverlays(Header) && !DrawOverlayPlan(OverlayPlan_, Overlays, Header.GridCols, Header.GridRows, [&] {
               status->ProcessMessages();
               return status->Continue();
             })) {
    return cancelled;
  }

  const bool drawn = PaintBackground(*status) && DrawView(order, parts, colourer, *status, fonts);
  if (!KeepWorkingStorage) {
    Projector_.ReleaseWorkingStorage();
    PartCells_.Release();
    OverlayPlan_.SetSize(0, 0);
  }
  if (!drawn) return cancelled;
  return {};
}

TBesideTask<void> TViewNet::StartTextFonts() const {
  // Starting the font library takes a while (it reads its configuration and its cache of faces): it
  // does so beside the projection, making the fonts at the sizes they are drawn at. Without a
  // thread for it, the fonts are made as the texts are drawn; under a limit on memory, here, before
  // the projection's threads take any.
  TBesideTask<void> fonts;
  if ((Header.DrawMapText && !Texts.empty()) || !Labels.empty()) {
    if (TFontEngine::MayWorkBesideOthers()) fonts = TBesideTask<void>([this] { MakeTextFonts(); });
    else MakeTextFonts();
  }
  return fonts;
}

void TViewNet::SetPicturePalette(const TCellColourer& colourer) {
  if (Header.ColourScheme == kSchemeBmpOverlay && Header.OverlayBitmap.Length > 0) {
    if (ReloadOverlay) {
      LoadOverlayImage();
      ReloadOverlay = false;
    }
    Picture_.SetPalette(OverlayImage.IsIndexed() ? OverlayImage.Palette() : ColourCubePalette());
  } else {
    Palette_ = BuildPalette(Header, Display_, colourer.Ramp());
    Picture_.SetPalette(Palette_);
  }
}

TViewNet::TParts TViewNet::PlanParts(int threads) const {
  // One part on one thread (the cells drawn once each). Otherwise bands of rows cut into columns,
  // many per thread, so that the threads finish together although the cells crowd into the rows
  // about the horizon.
  TParts p;
  const int rows = std::max(Picture_.Height(), 1), columns = std::max(Picture_.Width(), 1);
  const int bands = threads <= 1 ? 1 : std::clamp(4 * threads, 1, std::min(rows, 255));
  const int strips = threads <= 1 ? 1 : std::clamp(8, 1, std::min(columns, 255));
  p.PartHeight = (rows + bands - 1) / bands;
  p.PartWidth = (columns + strips - 1) / strips;
  p.Rows = (rows + p.PartHeight - 1) / p.PartHeight;
  p.Columns = (columns + p.PartWidth - 1) / p.PartWidth;
  p.RowPart.resize(static_cast<std::size_t>(rows));
  for (int y = 0; y < rows; ++y) p.RowPart[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(y / p.PartHeight);
  p.ColumnPart.resize(static_cast<std::size_t>(columns));
  for (int x = 0; x < columns; ++x) p.ColumnPart[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x / p.PartWidth);
  // A thin outline and the drape's blocks stay within the rows and columns of the polygon's
  // vertices; a wide outline reaches half its width beyond them.
  const bool gridPen = Header.ColourScheme == kSchemeWireframe ||
                       (Header.GridColour >= kGridBlack && Header.GridColour <= kGridWhite);
  const int penWidth = gridPen ? 1 : std::clamp(Canvas.Pen().Width, 1, TCanvas::kMaxPenWidth);
  p.Margin = penWidth == 1 ? 0 : penWidth;
  return p;
}

namespace {

bool IsDrawn(const TGridCell& cell, std::span<const TPoint16> polygon) { return !polygon.empty() && cell.Terrain >= 0; }

int CountOf(std::span<const TPoint16> polygon) { return static_cast<int>(polygon.size()); }

// Whether a cell is drawn and its polygon's box, widened by margin, meets the picture: what
// TouchedParts finds of a picture in one part, without looking up the parts.
bool OnPicture(const TGridCell& cell, std::span<const TPoint16> polygon, int margin, const TRect& picture) {
  return IsDrawn(cell, polygon) && !picture.IsEmpty() &&
         BoundsOf(polygon.data(), CountOf(polygon)).Meets(picture, margin);
}

}  // namespace

TViewNet::TCellParts TViewNet::TouchedParts(const TGridCell& cell, std::span<const TPoint16> polygon,
                                            const TParts& parts) const {
  constexpr TCellParts none{1, 0, 1, 0};
  if (!IsDrawn(cell, polygon) || Picture_.IsEmpty()) return none;
  const TVertexBounds box = BoundsOf(polygon.data(), CountOf(polygon));
  if (!box.Meets(Picture_.Bounds(), parts.Margin)) return none;
  const int width = Picture_.Width(), height = Picture_.Height();
  return {parts.RowPart[static_cast<std::size_t>(std::max(box.MinY - parts.Margin, 0))],
          parts.RowPart[static_cast<std::size_t>(std::min(box.MaxY + parts.Margin, height - 1))],
          parts.ColumnPart[static_cast<std::size_t>(std::max(box.MinX - parts.Margin, 0))],
          parts.ColumnPart[static_cast<std::size_t>(std::min(box.MaxX + parts.Margin, width - 1))]};
}

bool TViewNet::DrawView(int order, const TParts& parts, const TCellColourer& colourer, TStatus& status,
                        TBesideTask<void>& fonts) {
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

  status.SetLine2("Drawing Surface");
  status.Refresh();
  DrapedImage_ = false;
  // A polygon of fewer than three vertices fills nothing and one of a single vertex draws nothing,
  // so cells that would paint nothing are left out.
  const int fewest = Canvas.Pen().Style == TPenStyle::Solid ? 2 : 3;
  const bool completed = Workers().Threads() == 1 ? DrawCells(order, parts, fewest, colourer, status)
                                                    : DrawParts(order, parts, fewest, colourer, status);
  // The overlay image brings its palette to a true-colour picture it was laid over. An indexed
  // picture keeps the palette it was drawn with, since giving it another would recolour everything
  // already painted (the sky behind "Virtual Summer").
  if (DrapedImage_ && OverlayImage.IsIndexed() && !Picture_.IsIndexed()) Picture_.SetPalette(OverlayImage.Palette());
  if (!completed) return false;

  Canvas.SetPen({Rgb(0, 0, 0), 1, TPenStyle::Solid});
  Canvas.SetBrushColour(Rgb(128, 128, 128));

  if (fonts.Started()) fonts.Get();  // what failed there (no memory) fails the render here
  LabelsSeen_.clear();
  if (!Labels.empty()) {
    status.SetLine2("Adding Labels");
    status.Refresh();
    DrawLabels(order, fewest);
  }
  if (Header.DrawMapText) {
    status.SetLine2("Adding Text");
    status.Refresh();
    DrawTexts();
  }
  return true;
}

bool TViewNet::DrawCells(int order, const TParts& parts, int fewest, const TCellColourer& colourer,
                         TStatus& status) {
  // Most cells of a large map's picture draw nothing, and by column the cells' marks lie a row
  // apart in memory: the cells are taken in groups (a stretch of numbers, or a few whole columns
  // read row after row), and the group's cells that draw something are then drawn in the order's
  // sequence. The status is looked at after every cell drawn and after every group.
  TGaugeTracker gauge(status);
  TDrape drape;
  const TCellPolygons& polygons = Projector_.Polygons();
  const std::int32_t cols = Header.GridCols, rows = Header.GridRows, count = CellCount();
  const std::int32_t perRow = cols - 1;
  const TRect picture = Picture_.Bounds();
  // The gauge follows the cells visited, drawn or not: visited is where the order has come to.
  std::int64_t nextPercent = 0;  // the gauge moves when visited reaches it
  auto look = [&](std::int64_t visited) {
    if (visited >= nextPercent) {
      if (gauge.Step(visited, count)) status.Refresh();
      // The first cell of the next percentage.
      nextPercent = count > 0 ? ((visited * 100 / count + 1) * count + 99) / 100 : INT64_MAX;
    }
    status.ProcessMessages();
    return status.Continue();
  };
  std::vector<std::uint32_t> group, sorted;
  const auto keep = [&](std::int64_t index) { group.push_back(static_cast<std::uint32_t>(index)); };
  auto drawGroup = [&](const std::vector<std::uint32_t>& cells, bool backwards, std::int64_t visitedAfter) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const std::int32_t index = static_cast<std::int32_t>(cells[backwards ? cells.size() - 1 - k : k]);
      TPoint16 buffer[kMaxCellVertices];
      const std::span<const TPoint16> polygon = polygons.Of(index, buffer);
      if (OnPicture(CellRecords()[index - 1], polygon, parts.Margin, picture))
        DrawCell(Canvas, drape, picture, colourer, index, polygon);
      if (!look(DrawingStep(order, cols, rows, count, index))) return false;
    }
    return look(visitedAfter);
  };
  if (order == 0 || order == 2) {
    constexpr std::int32_t kGroupColumns = 64;
    for (std::int32_t g = 0; g < perRow; g += kGroupColumns) {
      const std::int32_t width = std::min(kGroupColumns, perRow - g);
      // Columns first..first + width - 1, in the order's sequence: rising for order 0, falling for 2.
      const std::int32_t first = order == 0 ? 1 + g : perRow - g - width + 1;
      group.clear();
      for (std::int32_t row = 0; row <= rows - 2; ++row)
        polygons.ForCellsOf(row * perRow + first, row * perRow + first + width - 1, fewest, keep);
      sorted.resize(group.size());
      SortByColumn(order, group.data(), static_cast<std::int64_t>(group.size()), sorted.data());
      if (!drawGroup(sorted, false, std::int64_t{g + width} * std::max(rows - 1, 0))) return false;
    }
    return true;
  }
  constexpr std::int32_t kGroupCells = 65536;
  for (std::int32_t g = 0; g < count; g += kGroupCells) {
    const std::int32_t size = std::min(kGroupCells, count - g);
    // Cells first..first + size - 1: from the first cell for order 3, from the last for order 1.
    const std::int32_t first = order == 1 ? count - g - size + 1 : 1 + g;
    group.clear();
    polygons.ForCellsOf(first, first + size - 1, fewest, keep);
    if (!drawGroup(group, order == 1, std::int64_t{g} + size)) return false;
  }
  return true;
}

std::int64_t TViewNet::SortCellsIntoParts(const TParts& parts, int fewest) {
  // Counted and then placed by stretches of numbers, on all threads: each stretch's cells of a
  // part go after those of the stretches before it, so that every part lists its cells in the
  // order of their numbers.
  const int count = parts.Rows * parts.Columns;
  const std::int64_t cells = CellCount();
  const std::int64_t stretches = std::min<std::int64_t>(Workers().Threads() * 4, std::max<std::int64_t>(cells, 1));
  const std::int64_t stretch = (cells + stretches - 1) / stretches;
  PartStretches_ = stretches;
  PartStarts_.assign(static_cast<std::size_t>(stretches * count + 1), 0);
  auto at = [&](std::int64_t s, int part) -> std::int64_t& {
    return PartStarts_[static_cast<std::size_t>(part * stretches + s)];
  };
  const TCellPolygons& polygons = Projector_.Polygons();
  auto eachCell = [&](std::int64_t s, auto visit) {
    TPoint16 buffer[kMaxCellVertices];
    polygons.ForCellsOf(s * stretch + 1, std::min(cells, (s + 1) * stretch), fewest, [&](std::int64_t index) {
      const std::span<const TPoint16> polygon = polygons.Of(index, buffer);
      const TCellParts touched = TouchedParts(CellRecords()[index - 1], polygon, parts);
      for (int row = touched.FirstRow; row <= touched.LastRow; ++row)
        for (int column = touched.FirstColumn; column <= touched.LastColumn; ++column)
          visit(row * parts.Columns + column, static_cast<std::uint32_t>(index));
    });
  };
  const auto always = [](std::int64_t) { return true; };
  Workers().ForChunks(stretches, 1, [&](std::int64_t from, std::int64_t) {
    // Counted apart from the other stretches' counts, which lie next to them in memory.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(count), 0);
    eachCell(from, [&](int part, std::uint32_t) { ++counts[static_cast<std::size_t>(part)]; });
    for (int part = 0; part < count; ++part) at(from, part) = counts[static_cast<std::size_t>(part)];
  }, always);
  std::int64_t total = 0;
  for (std::int64_t& n : PartStarts_) total += std::exchange(n, total);  // counts into starts
  std::uint32_t* partCells = PartCells_.Reserve(static_cast<std::size_t>(total));
  Workers().ForChunks(stretches, 1, [&](std::int64_t from, std::int64_t) {
    std::vector<std::int64_t> next(static_cast<std::size_t>(count));
    for (int part = 0; part < count; ++part) next[static_cast<std::size_t>(part)] = at(from, part);
    eachCell(from, [&](int part, std::uint32_t index) { partCells[next[static_cast<std::size_t>(part)]++] = index; });
  }, always);
  return total;
}

void TViewNet::SortByColumn(int order, const std::uint32_t* cells, std::int64_t count, std::uint32_t* sorted) const {
  // A counting sort on the column, which keeps the cells of a column in the order of their
  // numbers, that is from the first row.
  const std::int32_t perRow = Header.GridCols - 1;
  std::vector<std::int64_t> columnStart(static_cast<std::size_t>(perRow) + 1, 0);
  auto slot = [&](std::uint32_t index) {
    const std::int32_t column = static_cast<std::int32_t>((index - 1) % perRow);
    return static_cast<std::size_t>(order == 0 ? column : perRow - 1 - column);
  };
  for (std::int64_t k = 0; k < count; ++k) ++columnStart[slot(cells[k]) + 1];
  for (std::size_t c = 1; c < columnStart.size(); ++c) columnStart[c] += columnStart[c - 1];
  for (std::int64_t k = 0; k < count; ++k) sorted[columnStart[slot(cells[k])]++] = cells[k];
}

bool TViewNet::DrawParts(int order, const TParts& parts, int fewest, const TCellColourer& colourer,
                         TStatus& status) {
  const std::int64_t total = SortCellsIntoParts(parts, fewest);
  const std::uint32_t* partCells = PartCells_.Data();
  const bool byColumn = order == 0 || order == 2;

  // Every part draws its cells in the order's sequence, on a canvas of its own that starts from
  // this one's pen and brush and changes only the part's pixels: every pixel gets the writes that
  // drawing the cells one after the other would give it, in the same order.
  const TCanvasState start = Canvas.Save();
  std::atomic<std::int64_t> drawn{0};  // cells of the parts finished
  std::atomic<bool> stopped{false};
  TGaugeTracker gauge(status);
  // The calling thread shows the progress and lets the status see Cancel after each of its cells,
  // as drawing on one thread does; the others look whether it was cancelled.
  const std::thread::id caller = std::this_thread::get_id();
  auto keepGoing = [&](std::int64_t doneInPart) {
    if (gauge.Step(drawn.load(std::memory_order_relaxed) + doneInPart, std::max<std::int64_t>(total, 1)))
      status.Refresh();
    status.ProcessMessages();
    if (!status.Continue()) stopped.store(true, std::memory_order_relaxed);
    return !stopped.load(std::memory_order_relaxed);
  };
  return Workers().ForChunks(
      parts.Rows * parts.Columns, 1,
      [&](std::int64_t part, std::int64_t) {
        const std::int64_t begin = PartStarts_[static_cast<std::size_t>(part * PartStretches_)];
        const std::int64_t end = PartStarts_[static_cast<std::size_t>((part + 1) * PartStretches_)];
        const std::uint32_t* sequence = partCells + begin;
        // Orders 0 and 2 go by column (rising for order 0, falling for order 2), each column from
        // the first row; the part's cells are sorted apart, so that only the parts being drawn
        // hold a second list at a time.
        std::vector<std::uint32_t> sorted;
        if (byColumn) {
          sorted.resize(static_cast<std::size_t>(end - begin));
          SortByColumn(order, sequence, end - begin, sorted.data());
          sequence = sorted.data();
        }
        TCanvas canvas(Picture_, &Display_.Fonts(), Display_.PixelsPerInch());
        canvas.Restore(start);
        const int row = static_cast<int>(part) / parts.Columns, column = static_cast<int>(part) % parts.Columns;
        const TRect clip{column * parts.PartWidth, row * parts.PartHeight, (column + 1) * parts.PartWidth,
                         (row + 1) * parts.PartHeight};
        canvas.SetClipRect(clip);
        TDrape drape;
        const TCellPolygons& polygons = Projector_.Polygons();
        const bool onCaller = std::this_thread::get_id() == caller;
        std::int64_t done = 0;
        for (std::int64_t k = 0; k < end - begin; ++k) {
          if (stopped.load(std::memory_order_relaxed)) return;
          // Order 1 runs the numbers backwards.
          const std::uint32_t index = order == 1 ? sequence[end - begin - 1 - k] : sequence[k];
          TPoint16 buffer[kMaxCellVertices];
          DrawCell(canvas, drape, clip, colourer, static_cast<std::int32_t>(index), polygons.Of(index, buffer));
          ++done;
          if (onCaller && !keepGoing(done)) return;
        }
        drawn.fetch_add(done, std::memory_order_relaxed);
      },
      [&](std::int64_t) { return keepGoing(0); });
}

void TViewNet::DrawCell(TCanvas& canvas, TDrape& drape, const TRect& clip, const TCellColourer& colourer,
                        std::int32_t index, std::span<const TPoint16> polygon) {
  const TGridCell& cell = CellRecords()[index - 1];
  const TPoint16* vertices = polygon.data();
  const int count = CountOf(polygon);
  if (Header.ColourScheme != kSchemeWireframe) canvas.SetBrushColour(colourer.CellColourAt(cell, FirstPointOf(index)));

  if (cell.HasGap) {
    // A cell with a missing height is outlined in black. The grid pen comes back afterwards, so
    // that one gap does not change the outlines of every cell drawn after it.
    const TPen gridPen = canvas.Pen();
    canvas.SetPenColour(Rgb(0, 0, 0));
    canvas.Polygon(vertices, count);
    canvas.SetPenColour(gridPen.Colour);
  } else {
    canvas.Polygon(vertices, count);
  }

  // The overlay image under "BMP Overlay" and "Virtual Summer", then the plan of overlay objects.
  const std::int32_t perRow = Header.GridCols - 1;
  const int row = (index - 1) / perRow;
  const int column = (index - 1) - perRow * row;
  const bool drapeImage = Header.ColourScheme == kSchemeBmpOverlay || Header.ColourScheme == kSchemeVirtualSummer;
  if (drapeImage && count >= 3 &&
      drape.DrapeCell(Picture_, OverlayImage, Header.AreaSampling != 0, Header.GridCols, Header.GridRows, vertices,
                      count, column, row, clip))
    DrapedImage_.store(true, std::memory_order_relaxed);
  if (DrawsOverlays(Header))
    drape.DrapeCell(Picture_, OverlayPlan_, false, Header.GridCols, Header.GridRows, vertices, count, column, row,
                    clip);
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

void TViewNet::DrawLabels(int order, int fewest) {
  const TProjectionFrame frame(*this, View_, CameraDistance_, ZScaleOf(Header));
  LabelsSeen_ =
      SeenLabels(*this, Projector_.Polygons(), frame, order, {Picture_.Width(), Picture_.Height()}, Labels, fewest);
  const std::vector<TLabelSight>& seen = LabelsSeen_;
  if (seen.empty()) return;
  // The fonts and texts of the labels seen, each made once.
  std::vector<std::shared_ptr<const TFont>> fonts(Labels.size());
  std::vector<std::string> texts(Labels.size());
  for (const TLabelSight& s : seen) {
    const TMapLabel& label = Labels[s.Label];
    Canvas.SetFontNotes([&](const std::string& note, bool drawn) {
      Warn(drawn ? note : "the label \"" + label.Text + "\" is not drawn: " + note);
    });
    auto font = Canvas.CreateFont(LabelLogFont(label, Display_.PixelsPerInch()));
    if (font) fonts[s.Label] = std::move(font.Value());
    bool lost = false;
    texts[s.Label] = Utf8ToCp1252(label.Text, &lost);
    if (lost)
      Warn("the label \"" + label.Text + "\" is drawn as \"" + Cp1252ToUtf8(texts[s.Label]) +
           "\": the pictures' fonts hold Western European characters only");
  }
  Canvas.SetFontNotes(nullptr);
  std::vector<TLabelSight> drawable;
  for (const TLabelSight& s : seen)
    if (fonts[s.Label]) drawable.push_back(s);
  const std::vector<TLabelLayout> layouts = ThinLabels(drawable, Labels, [&](std::size_t i) {
    return fonts[i]->TextExtent(texts[i]);
  });
  // The canvas carries its state from one picture to the next: the labels leave it as it was.
  const TCanvasGuard guard(Canvas);
  for (const TLabelLayout& layout : layouts) {
    Canvas.SetFont(fonts[layout.Label]);
    DrawLabel(Canvas, layout, texts[layout.Label], LabelColour(Labels[layout.Label]));
  }
}

}  // namespace moravane
