/*
 * Turns a map header into control values plus a small private preview net, and on OK turns the
 * controls back into the header. Open builds the preview before it sets any control, because the
 * setters write straight into the preview's header and skip that step while there is no preview.
 * Accept takes most values from the controls, but camera and target from the preview's header,
 * where clicks on the plan and the height fields leave them. The lists hold texts only, so Accept
 * finds each code again by searching the string table.
 */
#include "params/parameters_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "model/codes.h"
#include "params/integer_text.h"
#include "params/propose_heights.h"
#include "params/relief_view.h"
#include "projection/camera_angles.h"
#include "render/colour_ramp.h"
#include "platform/file_input.h"
#include "util/numeric.h"

namespace moravane {
namespace {

// Entries are cut to this length when a list is filled, and StringIdOf cuts the table's text the
// same way, so a longer name still matches its own entry.
constexpr std::size_t kMaxEntryLength = 25;  // characters of a list entry
constexpr std::size_t kMaxOverlayName = 80;  // characters of OverlayBitmap
constexpr const char* kNoColourRamp = "None";

// Case-insensitive order of list entries, as a sorted list shows them.
bool Before(const std::string& a, const std::string& b) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// The number (first .. first + count - 1) of the string-table text equal to text, if any.
std::optional<int> StringIdOf(const std::string& text, int first, int count) {
  for (int id = first; id < first + count; ++id)
    if (ResourceString(id).substr(0, kMaxEntryLength) == text) return id;
  return std::nullopt;
}

// A scroll position from a stored pan: -Trunc(pan x side), kept well inside the 64-bit range
// before it is negated (the scroll bar then pulls it into its own range).
int PanPosition(const Real48& pan, int side) {
  // Whole pixels only: a pan of 0.5 over 225 pixels is 112.5, cut to 112 and returned as -112.
  // Accept turns that back into 112/225, not 0.5.
  return static_cast<int>(-Clamp<std::int64_t>(Trunc(pan.Value() * side), -1000000, 1000000));
}

// Whether the renderer would find the overlay bitmap: as named, or a relative name beside the map.
bool OverlayExists(const std::string& name, const std::string& mapDirectory) {
  // A relative name is tried from the current directory first and from the map's folder second; an
  // absolute one gets only this first look.
  if (IsReadableFile(name)) return true;
  return !mapDirectory.empty() && std::filesystem::path(name).is_relative() &&
         IsReadableFile((std::filesystem::path(mapDirectory) / name).string());
}

// Camera and target, all six coordinates.
void CopyPositions(const TMapHeader& from, TMapHeader& to) { SetCameraAndTarget(to, CameraOf(from), TargetOf(from)); }

}  // namespace

int PreviewReduction(int cols, int rows) {
  // Integer division gives the step directly: a larger side of 21 gives 21/22 + 1 = 1, 22 gives 2,
  // and 100 gives 4 + 1 = 5, which leaves 20 points. An empty grid gives 1, so the result can
  // always be divided by.
  const int larger = std::max(cols, rows);
  return larger <= 0 ? 1 : larger / (kMaxPreviewSide + 1) + 1;
}

// --- Controls ----------------------------------------------------------------------------------

int TNumberField::Value() const {
  const std::optional<std::int32_t> v = ParseInteger32(Text_);
  return v ? Range_.Clamp(*v) : Range_.Min;
}

int TNumberField::PullIntoRange() {
  const std::optional<std::int32_t> v = ParseInteger32(Text_);
  // A number already in range keeps the form it was typed in, such as "007" or "$10". Only one
  // outside is rewritten: 95 in the light altitude field becomes "90".
  if (v && (*v < Range_.Min || *v > Range_.Max)) SetValue(*v);
  return Value();
}

const std::string* TChoiceList::SelectedText() const {
  // Selected is a public field, so it is checked here against the current entries. The pointer
  // returned leads into Entries and must not be used after the list changes.
  if (Selected < 0 || Selected >= static_cast<int>(Entries.size())) return nullptr;
  return &Entries[static_cast<std::size_t>(Selected)];
}

void TChoiceList::Select(std::string_view text) {
  const auto it = std::find(Entries.begin(), Entries.end(), text);
  // The first of several equal entries wins. Text that is not in the list clears the old
  // selection, and so does empty text, even if the list had an empty entry.
  Selected = it == Entries.end() || text.empty() ? -1 : static_cast<int>(it - Entries.begin());
}

// --- Opening -----------------------------------------------------------------------------------

TParametersModel::TParametersModel(const TDisplay& display) : Display_(display), FlatImage_(display) {}

void TParametersModel::Open(const TMapHeader& work, const TNet& map, const TReliefSettings& relief,
                            bool reliefEditable, bool labelsShown) {
  MapWidth_ = work.MapWidth;
  MapHeight_ = work.MapHeight;
  BuildPreview(work, map);
  BuildPlan(work, map);

  // PlanScale uses the map size and the size of the plan image, so it can be asked only after the
  // two assignments and BuildPlan above.
  const TPlanScale scale = PlanScale();
  TargetMark_ = scale.MarkOf({work.TargetX, work.TargetY});
  CameraMark_ = scale.MarkOf({work.CameraX, work.CameraY});

  // Must be set before the height fields below, whose reactions multiply by it. It then stays
  // fixed: moving the vertical scale slider does not change what a height step is worth.
  HeightFactor_ = HeightFactorOf(work);
  // X and Y stay exactly as stored until a click on the plan replaces them. Both heights are
  // overwritten just below by whole steps times the height factor.
  CopyPositions(work, Preview_->Header);

  OverlayFile = work.OverlayBitmap.Str();

  // The height fields, whose reactions put the preview's camera and target at their heights.
  const THeightSteps steps = HeightStepsOf(work);
  SetViewAlt(steps.Camera);
  SetTargetAlt(steps.Target);

  SetLightAlt(work.LightAltitude);
  SetLightAz(work.LightAzimuth);
  AreaSampleCheck = work.AreaSampling != 0;
  // The slider counts fiftieths: a vertical scale of 1.5 shows as 75. A stored scale of 6 would be
  // 300 and is pulled in to 250, which OK then stores as 5.
  SetScaleSlider(static_cast<int>(kScaleRange.Clamp(RoundHalfEven(work.VerticalScale.Value() * 50))));
  SetMagSlider(work.Magnification);
  SetPerspectiveSlider(static_cast<int>(kPerspectiveRange.Clamp(RoundHalfEven(work.Perspective.Value() * 100))));
  SetCloudDensitySlider(work.CloudDensity);
  SetPanXScroll(PanPosition(work.PanX, kPreviewWidth));
  SetPanYScroll(PanPosition(work.PanY, kPreviewHeight));
  PlotOverlayCheck = work.DrawOverlays == 1;
  PlotText = work.DrawMapText != 0;
  HasLabels_ = !map.Companion.Content.Labels.empty();
  PlaceLabelsCheck = HasLabels_ && labelsShown;

  FillLists(work);

  Relief_ = relief;
  ReliefEditable_ = reliefEditable;
  ShadowsCheck = relief.Shadows;
  // The strength is held in hundredths, so 0.6 shows as 60; a strength outside 0 to 1 is pulled to
  // the nearer end.
  SetSkyViewSlider(static_cast<int>(std::clamp(std::lround(relief.SkyView * 100), 0L, 100L)));
  ColourRampBox = {};
  ColourRampBox.Entries.push_back(kNoColourRamp);
  for (const std::string& name : TColourRamp::BundledNames()) ColourRampBox.Entries.push_back(name);
  // A ramp that is not bundled needs its own entry, or Select would find nothing and
  // ReliefOfControls would read the missing selection as no ramp at all.
  if (!relief.ColourRamp.empty() && !TColourRamp::Bundled(relief.ColourRamp))
    ColourRampBox.Entries.push_back(relief.ColourRamp);
  ColourRampBox.Select(relief.ColourRamp.empty() ? std::string(kNoColourRamp) : relief.ColourRamp);

  for (int t = 0; t < kTerrainCount; ++t) {
    Swatches_.Colours[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(work.TerrainColours[t].Get());
    if (t >= kFirstUserTerrain) Swatches_.UserName(t) = work.TerrainNames[t].Str();
  }
}

void TParametersModel::BuildPreview(const TMapHeader& work, const TNet& map) {
  const int cols = work.GridCols, rows = work.GridRows;
  const int k = PreviewReduction(cols, rows);
  // Division drops the remainder: 103 columns with a step of 5 give 20 preview columns, and map
  // columns 101 to 103 do not appear. Both directions share one step.
  const auto previewCols = static_cast<std::int16_t>(cols > 0 ? cols / k : 0);
  const auto previewRows = static_cast<std::int16_t>(rows > 0 ? rows / k : 0);

  Preview_ = std::make_unique<TPreviewNet>();
  TMapHeader& h = Preview_->Header;
  // Vertical scale, magnification, perspective and pan are not copied here; they arrive through
  // the setters that Open calls later.
  h.GridCols = previewCols;
  h.GridRows = previewRows;
  h.MapWidth = work.MapWidth;
  h.MapHeight = work.MapHeight;
  h.HeightDivisor = work.HeightDivisor;
  h.NetScale = work.NetScale;
  h.MapUnits = work.MapUnits;
  Preview_->RebuildGrid(previewRows, previewCols, work.GridXMin.Value(), work.GridXMax.Value(),
                        work.GridYMin.Value(), work.GridYMax.Value());
  // Every k-th point of every k-th row, counted from the k-th.
  for (std::int32_t j = 1; j <= previewRows; ++j)
    for (std::int32_t i = 1; i <= previewCols; ++i) {
      // Points are numbered from 1, row after row. With k = 5 and 100 columns, preview point i =
      // 2, j = 3 reads map point 10 + 14 x 100 = 1410, which is column 10 of row 15, and stores it
      // as 2 + 2 x 20 = 42. A missing map point leaves the preview's height untouched.
      const auto source = map.GetPoint(k * i + (k * j - 1) * cols);
      if (source) Preview_->SetHeight(i + (j - 1) * previewCols, source->Z);
    }
}

void TParametersModel::BuildPlan(const TMapHeader& work, const TNet& map) {
  // The plan image is centred on the "Positioning" box.
  FlatImage_.Left = 0;
  FlatImage_.Top = 0;
  FlatImage_.Width = kLocationBoxWidth;
  FlatImage_.Height = kLocationBoxHeight;
  FlatImage_.BoxSize = kPlanBoxSize;
  const int cols = work.GridCols, rows = work.GridRows;
  FlatImage_.SizeToGrid({cols, rows});
  FlatImage_.MaxZ = work.MaxTerrainHeight;
  FlatImage_.MinZ = work.MinTerrainHeight;
  // Map columns and rows count from 1 and the plan's from 0, so the first map point is plotted at
  // (0, 0). Missing points are skipped.
  for (std::int32_t col = 1; col <= cols; ++col)
    for (std::int32_t row = 1; row <= rows; ++row)
      if (const auto p = map.GetPoint(col + (row - 1) * cols)) FlatImage_.PlotHeight({col - 1, row - 1}, p->Z);
  FlatImage_.ShowPlan();
}

void TParametersModel::FillLists(const TMapHeader& work) {
  auto entry = [](int id) { return std::string(ResourceString(id).substr(0, kMaxEntryLength)); };

  SchemesBox = {};
  // A scheme's code is its text's distance from 2001. The sort below breaks any link between code
  // and list position, so the index of an entry must not be taken for its code.
  for (int code = 0; code < kSchemeCount; ++code)
    if (code != kSchemeVirtualSummer) SchemesBox.Entries.push_back(entry(2001 + code));
  // The stable sort keeps names that differ only in case in the order of their codes.
  std::stable_sort(SchemesBox.Entries.begin(), SchemesBox.Entries.end(), Before);
  // The name is cut like the entries, since a longer one would otherwise match none of them.
  SchemesBox.Select(SchemeName(work.ColourScheme).substr(0, kMaxEntryLength));

  GridBox = {};
  for (int code = 0; code < kGridColourCount; ++code) GridBox.Entries.push_back(entry(2101 + code));
  GridBox.Select(GridColourName(work.GridColour));

  // A palette display cannot show the fractal sky: "Sky blue" stands in for it.
  const bool palette = Display_.HasPalette();
  BackgroundBox = {};
  for (int code = kFirstBackground; code < kFirstBackground + kBackgroundCount; ++code)
    if (!(palette && code == kBackgroundFractalSky)) BackgroundBox.Entries.push_back(entry(2151 + code - kFirstBackground));
  const int background = palette && work.Background == kBackgroundFractalSky ? kBackgroundSkyBlue : work.Background;
  BackgroundBox.Select(BackgroundName(background));
}

// --- OK ----------------------------------------------------------------------------------------

void TParametersModel::Accept(TMapHeader& work, TViewNet& viewNet, TDialogs& dialogs) const {
  viewNet.ReloadOverlay = true;

  for (int t = 0; t < kTerrainCount; ++t) {
    work.TerrainColours[t] = static_cast<std::uint32_t>(Swatches_.Colours[static_cast<std::size_t>(t)]);
    // A name is written only when it changed, so that an untouched one keeps its bytes.
    if (t >= kFirstUserTerrain && work.TerrainNames[t].Str() != Swatches_.UserName(t))
      work.TerrainNames[t].Set(Swatches_.UserName(t));
  }

  // A list without a selection (a stored code it does not offer) keeps the stored code.
  if (const std::string* s = SchemesBox.SelectedText())
    if (const auto id = StringIdOf(*s, 2001, kSchemeCount - 1)) work.ColourScheme = static_cast<std::uint8_t>(*id - 2001);
  // The code is the distance from the first text: id 2103 stores grid colour 2.
  if (const std::string* s = GridBox.SelectedText())
    if (const auto id = StringIdOf(*s, 2101, kGridColourCount)) work.GridColour = static_cast<std::int16_t>(*id - 2101);
  // Background codes start at kFirstBackground, so that offset is added back: id 2153 stores
  // kFirstBackground + 2.
  if (const std::string* s = BackgroundBox.SelectedText())
    if (const auto id = StringIdOf(*s, 2151, kBackgroundCount))
      work.Background = static_cast<std::int16_t>(kFirstBackground + *id - 2151);

  // Value reads text that is no number as the field's minimum, so an emptied altitude field stores
  // 0.
  work.LightAltitude = static_cast<std::int16_t>(LightAlt_.Value());
  work.LightAzimuth = static_cast<std::int16_t>(LightAz_.Value());
  // These divisions undo the conversions in Open and must keep the same factors, or each OK would
  // shift the stored settings. A scale slider at 75 stores 1.5, and a horizontal scroll position
  // of -45 stores 45/225 = 0.2.
  work.VerticalScale = Real48::From(ScaleSlider_ / 50.0L);
  work.Magnification = static_cast<std::int16_t>(MagSlider_);
  work.Perspective = Real48::From(PerspectiveSlider_ / 100.0L);
  work.CloudDensity = static_cast<std::int16_t>(CloudDensitySlider_);
  work.PanX = Real48::From(-PanXScroll_ / static_cast<long double>(kPreviewWidth));
  work.PanY = Real48::From(-PanYScroll_ / static_cast<long double>(kPreviewHeight));

  // The cut name is both the one stored and the one looked up at the end, so the messages speak of
  // what the header really holds.
  const std::string overlay = OverlayFile.substr(0, kMaxOverlayName);
  if (work.OverlayBitmap.Str() != overlay) work.OverlayBitmap.Set(overlay);

  work.AreaSampling = AreaSampleCheck ? 1 : 0;
  // Snow cover and the sample step come from no control: every OK writes these fixed values over
  // whatever the map held.
  work.SnowCover = 0;
  work.OverlaySampleStep = 3;
  work.DrawOverlays = PlotOverlayCheck ? 1 : 0;
  work.DrawMapText = PlotText ? 1 : 0;

  // Without Open there is no preview, and the positions in the header stay as they are.
  if (Preview_ != nullptr) CopyPositions(Preview_->Header, work);

  // Copied only when the header is complete; a setting written to it after this line would not
  // reach the view net.
  viewNet.Header = work;

  // Switching the labels off empties only the list to be drawn. The companion keeps its own, from
  // which a later OK can fill it again.
  viewNet.Labels = PlaceLabelsCheck ? viewNet.Companion.Content.Labels : std::vector<TMapLabel>{};

  if (ReliefEditable_) {
    const TReliefSettings relief = ReliefOfControls();
    // The view net takes the relief first and the companion stores it only on success, so an
    // unreadable ramp never gets into the companion. The header settings above are kept either
    // way.
    if (TResult<void> set = viewNet.SetRelief(relief); !set)
      dialogs.Message(TMessageKind::Error, "The colour ramp could not be read: " + set.Error().Message());
    else StoreRelief(relief, viewNet.Companion.Content);
  }

  // Only information: every value is stored whatever the user answers.
  if (work.ColourScheme == kSchemeBmpOverlay) {
    if (overlay.empty()) dialogs.Message(TMessageKind::Warning, "No overlay file was selected");
    else if (!OverlayExists(overlay, viewNet.MapDirectory)) dialogs.Message(TMessageKind::Error, "Overlay file not found");
  }
}

// --- Projection page ---------------------------------------------------------------------------

void TParametersModel::InvalidatePreview() {
  // The callback is optional. Open reaches it too, through the setters, so a handler can run
  // several times while later controls still hold their old values.
  if (PreviewInvalidated) PreviewInvalidated();
}

void TParametersModel::SetScaleSlider(int value) {
  // The slider keeps the value even before Open, when there is no preview to update. The setters
  // after this one follow the same steps: pull in, store, then update the preview and ask for a
  // repaint.
  ScaleSlider_ = kScaleRange.Clamp(value);
  if (!Preview_) return;
  Preview_->Header.VerticalScale = Real48::From(ScaleSlider_ / 50.0L);
  InvalidatePreview();
}

void TParametersModel::SetMagSlider(int value) {
  MagSlider_ = kMagnificationRange.Clamp(value);
  if (!Preview_) return;
  Preview_->Header.Magnification = static_cast<std::int16_t>(MagSlider_);
  InvalidatePreview();
}

void TParametersModel::SetPerspectiveSlider(int value) {
  PerspectiveSlider_ = kPerspectiveRange.Clamp(value);
  if (!Preview_) return;
  Preview_->Header.Perspective = Real48::From(PerspectiveSlider_ / 100.0L);
  InvalidatePreview();
}

void TParametersModel::SetPanXScroll(int position) {
  PanXScroll_ = kPanXRange.Clamp(position);
  if (!Preview_) return;
  // The sign turns round: scroll position 45 gives a pan of -45/225 = -0.2. The cast matters,
  // since dividing two integers would cut that to 0.
  Preview_->Header.PanX = Real48::From(-PanXScroll_ / static_cast<long double>(kPreviewWidth));
  InvalidatePreview();
}

void TParametersModel::SetPanYScroll(int position) {
  PanYScroll_ = kPanYRange.Clamp(position);
  if (!Preview_) return;
  Preview_->Header.PanY = Real48::From(-PanYScroll_ / static_cast<long double>(kPreviewHeight));
  InvalidatePreview();
}

void TParametersModel::SetProjDefaultsClick() {
  // Going through the setters keeps sliders and preview in step. Pan, light, camera and target are
  // left alone.
  SetScaleSlider(50);
  SetMagSlider(50);
  SetPerspectiveSlider(100);
}

void TParametersModel::SetLightAltText(std::string text) {
  LightAlt_.SetText(std::move(text));
  LightAlt_.PullIntoRange();
}
void TParametersModel::SetLightAzText(std::string text) {
  LightAz_.SetText(std::move(text));
  LightAz_.PullIntoRange();
}
void TParametersModel::SetLightAlt(long long value) { LightAlt_.SetValue(value); }
void TParametersModel::SetLightAz(long long value) { LightAz_.SetValue(value); }

void TParametersModel::SetViewAltText(std::string text) {
  ViewAlt_.SetText(std::move(text));
  ViewAltChange();
}
void TParametersModel::SetTargetAltText(std::string text) {
  TargetAlt_.SetText(std::move(text));
  TargetAltChange();
}
void TParametersModel::SetViewAlt(long long value) {
  ViewAlt_.SetValue(value);
  ViewAltChange();
}
void TParametersModel::SetTargetAlt(long long value) {
  TargetAlt_.SetValue(value);
  TargetAltChange();
}

void TParametersModel::ViewAltChange() {
  // The text is corrected even when there is no preview yet. Text that is no number stays in the
  // field but counts as 0 steps, which puts the camera at height 0.
  const int steps = ViewAlt_.PullIntoRange();
  if (!Preview_) return;
  // Heights are cut to whole map units: 101 steps at a factor of 0.5 give 50.5, stored as 50.
  Preview_->Header.CameraZ = static_cast<double>(Trunc(steps * static_cast<long double>(HeightFactor_)));
  InvalidatePreview();
}

void TParametersModel::TargetAltChange() {
  const int steps = TargetAlt_.PullIntoRange();
  if (!Preview_) return;
  Preview_->Header.TargetZ = static_cast<double>(Trunc(steps * static_cast<long double>(HeightFactor_)));
  InvalidatePreview();
}

TPlanScale TParametersModel::PlanScale() const {
  // Made afresh on each call from the current sizes, so that Open, which turns positions into
  // marks, and the clicks, which turn pixels into positions, work with one and the same scale.
  return TPlanScale(kLocationBoxWidth, kLocationBoxHeight, MapWidth_, MapHeight_, FlatImage_.Width, FlatImage_.Height);
}

void TParametersModel::LocPaintBoxMouseDown(TMouseButton button, int x, int y) {
  // Pulled into 16 bits before the cast, because 40000 would otherwise wrap to -25536 and put the
  // cross on the opposite side.
  const TPoint16 pixel{static_cast<std::int16_t>(Clamp(x, -32768, 32767)), static_cast<std::int16_t>(Clamp(y, -32768, 32767))};
  if (button == TMouseButton::Left) SetTarget(pixel);
  else SetCamera(pixel);
  InvalidatePreview();
}

void TParametersModel::SetTarget(TPoint16 pixel) {
  // The cross stays on the clicked pixel instead of being computed back from the rounded position.
  // Only X and Y change here, as the height belongs to its own field. A caller other than
  // LocPaintBoxMouseDown must ask for the repaint itself.
  TargetMark_ = pixel;
  if (!Preview_) return;
  const TPlanPosition p = PlanScale().PositionOf(pixel);
  Preview_->Header.TargetX = p.X;
  Preview_->Header.TargetY = p.Y;
}

void TParametersModel::SetCamera(TPoint16 pixel) {
  CameraMark_ = pixel;
  if (!Preview_) return;
  const TPlanPosition p = PlanScale().PositionOf(pixel);
  Preview_->Header.CameraX = p.X;
  Preview_->Header.CameraY = p.Y;
}

void TParametersModel::PaintLocationBox(TCanvas& canvas) const {
  const TFlatImage& plan = FlatImage_;
  // The picture goes first, or it would cover the crosses. The camera's comes last and so lies on
  // top where the two meet.
  canvas.StretchDraw({plan.Left, plan.Top, plan.Left + plan.Width, plan.Top + plan.Height}, plan.Picture);
  DrawTargetMark(canvas, TargetMark_);
  DrawCameraMark(canvas, CameraMark_);
}

void TParametersModel::PaintPreview(TCanvas& canvas) {
  if (Preview_) Preview_->Paint(canvas);
}

// --- Drawing page ------------------------------------------------------------------------------

void TParametersModel::GetOverlayClick(TDialogs& dialogs, const std::string& mapDirectory) {
  TFileDialogOptions options;
  options.Filter = "Bitmap|*.BMP";
  options.MustExist = true;
  // The dialog starts at the bitmap chosen before, or beside the map.
  if (OverlayFile.empty()) options.InitialPath = mapDirectory;
  else if (std::filesystem::path(OverlayFile).is_relative() && !mapDirectory.empty())
    options.InitialPath = (std::filesystem::path(mapDirectory) / OverlayFile).string();
  else options.InitialPath = OverlayFile;
  const std::optional<std::string> chosen = dialogs.OpenFile(options);
  if (!chosen) return;
  // The name is kept as chosen: file names are case-sensitive here.
  std::string name = *chosen;
  // A path that fits is kept whole. The relative form is worked out from the text of the paths
  // alone, without looking at the disk, and is empty when there is none. If it is empty or still
  // too long, the chosen path stays.
  if (name.size() > kMaxOverlayName && !mapDirectory.empty()) {
    const std::string relative = std::filesystem::path(name).lexically_relative(mapDirectory).string();
    if (!relative.empty() && relative.size() <= kMaxOverlayName) name = relative;
  }
  OverlayFile = name;
}

TReliefSettings TParametersModel::ReliefOfControls() const {
  // Starting from the relief given to Open carries along the settings that have no control. No
  // selection and "None" both become an empty ramp name, the same form in which Open receives "no
  // ramp".
  TReliefSettings relief = Relief_;
  relief.Shadows = ShadowsCheck;
  relief.SkyView = SkyViewSlider_ / 100.0;
  const std::string* ramp = ColourRampBox.SelectedText();
  relief.ColourRamp = ramp == nullptr || *ramp == kNoColourRamp ? std::string() : *ramp;
  return relief;
}

void TParametersModel::GetColourRampClick(TDialogs& dialogs, const std::string& mapDirectory) {
  TFileDialogOptions options;
  options.Filter = "Colour ramp|*.cpt *.txt *.clr|All files|*";
  options.MustExist = true;
  options.InitialPath = mapDirectory;
  const std::optional<std::string> chosen = dialogs.OpenFile(options);
  if (!chosen) return;
  const std::string name = RampNameFor(*chosen, mapDirectory);
  // A name already listed is only selected, so choosing the same file twice adds no second entry.
  if (std::find(ColourRampBox.Entries.begin(), ColourRampBox.Entries.end(), name) == ColourRampBox.Entries.end())
    ColourRampBox.Entries.push_back(name);
  ColourRampBox.Select(name);
}

// --- Terrains page -----------------------------------------------------------------------------

void TParametersModel::SetUserName(int terrain, std::string name) {
  // An index below the user terrains or past the last terrain is ignored without a message.
  if (terrain >= kFirstUserTerrain && terrain < kTerrainCount) Swatches_.UserName(terrain) = std::move(name);
}

void TParametersModel::SelectShape(int terrain) {
  if (terrain <= 0 || terrain >= kTerrainCount) return;
  SelectedShape_ = terrain;
  const auto colour = static_cast<std::uint32_t>(Swatches_.Colours[static_cast<std::size_t>(terrain)]);
  // Red is the lowest byte: 0x0080FF gives red 255, green 128, blue 0. The sliders are assigned
  // directly because their setters call ChangeColor, which would store the new red mixed with the
  // previous swatch's green and blue.
  RedSlide_ = static_cast<int>(colour & 0xFF);
  GreenSlide_ = static_cast<int>((colour >> 8) & 0xFF);
  BlueSlide_ = static_cast<int>((colour >> 16) & 0xFF);
}

void TParametersModel::SetRedSlide(int value) {
  RedSlide_ = kColourRange.Clamp(value);
  ChangeColor();
}
void TParametersModel::SetGreenSlide(int value) {
  GreenSlide_ = kColourRange.Clamp(value);
  ChangeColor();
}
void TParametersModel::SetBlueSlide(int value) {
  BlueSlide_ = kColourRange.Clamp(value);
  ChangeColor();
}

void TParametersModel::ChangeColor() {
  // Packs the bytes in the order SelectShape takes them apart: 255 + 128 x 256 + 0 = 33023. The
  // setters hold each slider within 0 to 255, so no colour spills into the next. With no swatch
  // selected the sliders move and nothing else changes.
  if (SelectedShape_)
    Swatches_.Colours[static_cast<std::size_t>(*SelectedShape_)] = RedSlide_ + GreenSlide_ * 256 + BlueSlide_ * 65536;
}

void TParametersModel::LoadClick(TDialogs& dialogs) {
  TFileDialogOptions options;
  options.Filter = "Config|*.cfg";
  options.MustExist = true;
  if (const std::optional<std::string> path = dialogs.OpenFile(options)) (void)LoadTerrainConfig(*path, Swatches_);
  // Reads the loaded colour back into the sliders. Without this the next slider move would put two
  // old colour parts into the new swatch. It also runs after a cancelled dialog, where it shows
  // the unchanged colour again.
  if (SelectedShape_) SelectShape(*SelectedShape_);
}

void TParametersModel::SaveClick(TDialogs& dialogs, const TOutputOptions& outputOptions) const {
  TFileDialogOptions options;
  options.Filter = "Config|*.cfg";
  if (const std::optional<std::string> path = dialogs.SaveFile(options))
    (void)SaveTerrainConfig(*path, Swatches_, outputOptions);
}

void TParametersModel::DefaultsClick() {
  // Replaces the whole set, user terrain names included. The map header keeps its colours and
  // names until Accept.
  Swatches_ = DefaultTerrainSwatches();
  if (SelectedShape_) SelectShape(*SelectedShape_);
}

}  // namespace moravane
