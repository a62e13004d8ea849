#pragma once
// TParametersModel: the parameters editor without its window. It holds what the editor's controls
// hold (slider and scroll positions, number fields as text, list entries, check boxes, swatch
// colours and names, the two crosses on the plan image), converts between them and the map
// header both ways, keeps the live wireframe preview and the plan image, and runs what each
// control does when it changes. The Qt dialog shows these values and hands every user action to
// the operation of the same name.
//
// Use: construct for the display, Open (fill the controls from the main window's working header
// and the loaded map), let the user change controls, then Accept on OK; on Cancel simply drop the
// model, which never touched the headers.
//
// A slider, scroll bar or number field reacts to every value it is given, by the program as much
// as by the user: the reactions are the only way the preview learns the stored vertical scale,
// magnification, perspective and pan, so Open runs them while it fills the controls.
//
// What holds: every slider and scroll bar holds a value inside its range (its setter pulls a value
// in, whoever gives it), the preview shows what the controls hold, and neither header changes
// before Accept.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/canvas.h"
#include "gfx/geometry.h"
#include "model/map_header.h"
#include "model/net.h"
#include "params/flat_image.h"
#include "params/plan_position.h"
#include "params/terrain_config.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "render/preview_net.h"
#include "render/view_net.h"

namespace moravane {

// The editor's geometry, on which the conversions depend.
inline constexpr int kPreviewWidth = 225;        // the wireframe preview, pixels
inline constexpr int kPreviewHeight = 169;
inline constexpr int kLocationBoxWidth = 229;    // the "Positioning" box over the plan image
inline constexpr int kLocationBoxHeight = 224;
inline constexpr std::int16_t kPlanBoxSize = 120;  // the plan image's longer side
inline constexpr int kMaxPreviewSide = 21;       // points per side of the preview, at most

// The inclusive range of a control's value.
struct TIntRange {
  int Min;
  int Max;
  constexpr int Clamp(long long v) const { return v < Min ? Min : (v > Max ? Max : static_cast<int>(v)); }
};

inline constexpr TIntRange kScaleRange{10, 250};        // "Vertical Scaling": VerticalScale x 50
inline constexpr TIntRange kMagnificationRange{10, 50};  // "Magnification"
inline constexpr TIntRange kPerspectiveRange{50, 500};  // "Perspective": Perspective x 100
inline constexpr TIntRange kCloudDensityRange{0, 255};  // "Cloud Density"
inline constexpr TIntRange kSnowLevelRange{0, 100};     // "Snow Cover"
inline constexpr TIntRange kPanXRange{-400, 400};       // horizontal pan, preview pixels
inline constexpr TIntRange kPanYRange{-300, 300};       // vertical pan
inline constexpr TIntRange kLightAltRange{0, 90};       // light altitude, degrees
inline constexpr TIntRange kLightAzRange{0, 355};       // light azimuth, degrees
inline constexpr TIntRange kHeightRange{0, 10000};      // "Camera" and "Target" heights, height steps
inline constexpr TIntRange kColourRange{0, 255};        // the red, green and blue sliders
inline constexpr TIntRange kSkyViewRange{0, 100};       // "Sky View": strength x 100

// A number field with up and down arrows: it holds text, which reads as a number within the
// field's range; a text that is no number reads as the minimum.
class TNumberField {
 public:
  explicit TNumberField(TIntRange range) : Range_(range), Text_(std::to_string(range.Min)) {}

  const std::string& Text() const { return Text_; }
  TIntRange Range() const { return Range_; }
  // The number shown, pulled into the range.
  int Value() const;
  // Shows a value pulled into the range.
  void SetValue(long long value) { Text_ = std::to_string(Range_.Clamp(value)); }
  void SetText(std::string text) { Text_ = std::move(text); }
  // The change reaction's rule: a number above the maximum becomes the maximum, one below the
  // minimum the minimum (the text changes); a text that is no number stays as it is. Returns
  // the value.
  int PullIntoRange();

 private:
  TIntRange Range_;
  std::string Text_;
};

// A drop-down list of texts with at most one selected.
struct TChoiceList {
  std::vector<std::string> Entries;
  int Selected = -1;  // none

  // The selected entry's text, or none.
  const std::string* SelectedText() const;
  // Selects the entry with this text, or none when there is no such entry.
  void Select(std::string_view text);
};

enum class TMouseButton { Left, Right, Middle };

class TParametersModel {
 public:
  // An editor for the display: its colour depth decides the background list and the plan's colours.
  explicit TParametersModel(const TDisplay& display);

  // Fills every control from the working header and the loaded map (its grid points): the
  // preview, the plan image and its crosses, the height fields, the sliders and scroll bars
  // (running their reactions), the lists, the swatches and the names; the relief controls from
  // the relief the view net draws with (offered only when the map's companion can store them).
  // The place labels check shows whether the view net draws the companion's labels (labelsShown).
  void Open(const TMapHeader& work, const TNet& map, const TReliefSettings& relief = {}, bool reliefEditable = true,
            bool labelsShown = true);
  // OK: writes the controls into the working header and copies it whole into the view net's
  // header; asks the view net to load the overlay bitmap again. With the "BMP Overlay" scheme it
  // then says when no overlay file was chosen or the chosen one is not found. The relief goes to
  // the view net and into its companion's content, which the end of the run writes back; a colour
  // ramp that cannot be read is told and the relief left as it was.
  void Accept(TMapHeader& work, TViewNet& viewNet, TDialogs& dialogs) const;

  // Called whenever the preview should be painted again.
  std::function<void()> PreviewInvalidated;

  // --- "Projection" -------------------------------------------------------------------------
  int ScaleSlider() const { return ScaleSlider_; }
  int MagSlider() const { return MagSlider_; }
  int PerspectiveSlider() const { return PerspectiveSlider_; }
  int PanXScroll() const { return PanXScroll_; }
  int PanYScroll() const { return PanYScroll_; }
  // Each sets its control (pulled into its range) and runs its change reaction: the preview's
  // VerticalScale = value / 50, Magnification = value, Perspective = value / 100, PanX = -position
  // / preview width, PanY = -position / preview height.
  void SetScaleSlider(int value);
  void SetMagSlider(int value);
  void SetPerspectiveSlider(int value);
  void SetPanXScroll(int position);
  void SetPanYScroll(int position);
  // "Defaults": vertical scaling 1.0, magnification 50, perspective 1.0.
  void SetProjDefaultsClick();

  // The light fields; a change pulls the value into the field's range and leaves the preview alone.
  const TNumberField& LightAlt() const { return LightAlt_; }
  const TNumberField& LightAz() const { return LightAz_; }
  void SetLightAltText(std::string text);
  void SetLightAzText(std::string text);
  void SetLightAlt(long long value);
  void SetLightAz(long long value);

  // The height fields ("Camera", "Target  "), in height steps; a change pulls the value into
  // 0..10000 and puts the preview's camera (target) at Trunc(value x HeightFactor).
  const TNumberField& ViewAlt() const { return ViewAlt_; }
  const TNumberField& TargetAlt() const { return TargetAlt_; }
  void SetViewAltText(std::string text);
  void SetTargetAltText(std::string text);
  void SetViewAlt(long long value);
  void SetTargetAlt(long long value);
  // Map units per height step: VerticalScale / HeightDivisor as stored when the editor opened.
  double HeightFactor() const { return HeightFactor_; }

  // The plan image and the crosses on it. A left click places the target, any other button the
  // camera; the clicked pixel becomes the cross and the preview's position (whole map units).
  void LocPaintBoxMouseDown(TMouseButton button, int x, int y);
  void SetTarget(TPoint16 pixel);
  void SetCamera(TPoint16 pixel);
  TPoint16 TargetMark() const { return TargetMark_; }
  TPoint16 CameraMark() const { return CameraMark_; }
  const TFlatImage& FlatImage() const { return FlatImage_; }
  // Paints the "Positioning" box (kLocationBoxWidth x kLocationBoxHeight, whose background the
  // caller paints): the plan image in its place, the white target cross, the black camera cross.
  void PaintLocationBox(TCanvas& canvas) const;

  // The live preview (none before Open) and its painting onto a kPreviewWidth x kPreviewHeight
  // canvas whose background the caller paints.
  const TPreviewNet* Preview() const { return Preview_.get(); }
  void PaintPreview(TCanvas& canvas);

  // --- "Drawing" ----------------------------------------------------------------------------
  // The lists: "Schemes" sorted by name without "Virtual Summer"; grid colours in code order;
  // backgrounds without "Fractal sky" on a display of 8 bits per pixel or fewer.
  TChoiceList SchemesBox;
  TChoiceList GridBox;
  TChoiceList BackgroundBox;
  // The "Cloud Density" slider; setting it pulls the value into 0..255.
  int CloudDensitySlider() const { return CloudDensitySlider_; }
  void SetCloudDensitySlider(int value) { CloudDensitySlider_ = kCloudDensityRange.Clamp(value); }
  // Whether the cloud density slider and its label can be used (not on a palette display).
  bool CloudDensityEnabled() const { return !Display_.HasPalette(); }
  // The "Snow Cover" slider, 0..100: shown, but neither filled nor stored (OK stores no snow).
  int SnowLevel() const { return SnowLevel_; }
  void SetSnowLevel(int value) { SnowLevel_ = kSnowLevelRange.Clamp(value); }
  bool PlotOverlayCheck = false;
  bool AreaSampleCheck = false;
  bool PlotText = false;
  // "Place Labels": the place names of the map's companion at their places on the terrain, for
  // the pictures of this run; offered when the map has any. OK gives the view net the labels or
  // none.
  bool PlaceLabelsCheck = false;
  bool PlaceLabelsEnabled() const { return HasLabels_; }
  // The overlay bitmap's name, as OK stores it (at most 80 characters are kept).
  std::string OverlayFile;
  // "...": the open dialog for a bitmap, starting at the current one (or in mapDirectory when
  // there is none); the chosen file becomes OverlayFile. A path longer than the header holds is
  // given relative to mapDirectory (where the renderer also looks) when that makes it short enough.
  void GetOverlayClick(TDialogs& dialogs, const std::string& mapDirectory);
  // The relief beyond the map's own settings; the live preview stays a wireframe. Cast shadows,
  // the sky view's strength (0: off), and the colour ramp: "None", the bundled ramps, and the
  // ramp file the map uses or the user chose (named from the map's folder).
  bool ShadowsCheck = false;
  int SkyViewSlider() const { return SkyViewSlider_; }
  void SetSkyViewSlider(int value) { SkyViewSlider_ = kSkyViewRange.Clamp(value); }
  TChoiceList ColourRampBox;
  // Whether the relief controls can be used: not when the map's companion could not be read,
  // since it would then not be written.
  bool ReliefEnabled() const { return ReliefEditable_; }
  // "..." beside the ramps: the open dialog for a ramp file (a GMT *.cpt or a GDAL colour-relief
  // text file), starting beside the map; the chosen file becomes an entry of the list, selected.
  void GetColourRampClick(TDialogs& dialogs, const std::string& mapDirectory);
  // The relief the controls show, over the one the editor opened with (which keeps its coast).
  TReliefSettings ReliefOfControls() const;

  // --- "Terrains" ---------------------------------------------------------------------------
  const TTerrainSwatches& Swatches() const { return Swatches_; }
  void SetUserName(int terrain, std::string name);
  // Selects a swatch for the colour sliders (the standard terrain 0 cannot be selected): its
  // outline grows to 2 pixels, the previous one's returns to 1, and the sliders show its red,
  // green and blue. Selecting leaves the colour as it is.
  void SelectShape(int terrain);
  std::optional<int> SelectedShape() const { return SelectedShape_; }
  int OutlineWidth(int terrain) const { return SelectedShape_ == terrain ? 2 : 1; }
  int RedSlide() const { return RedSlide_; }
  int GreenSlide() const { return GreenSlide_; }
  int BlueSlide() const { return BlueSlide_; }
  // Each sets its slider and gives the selected swatch (if any) the colour of all three.
  void SetRedSlide(int value);
  void SetGreenSlide(int value);
  void SetBlueSlide(int value);
  // "Load", "Save" and "Defaults" of the colour file; errors are silent. Save never writes over
  // one of options' Inputs (the map). After Load and Defaults the sliders show the selected
  // swatch's new colour.
  void LoadClick(TDialogs& dialogs);
  void SaveClick(TDialogs& dialogs, const TOutputOptions& options) const;
  void DefaultsClick();

 private:
  void BuildPreview(const TMapHeader& work, const TNet& map);
  void BuildPlan(const TMapHeader& work, const TNet& map);
  void FillLists(const TMapHeader& work);
  TPlanScale PlanScale() const;
  void InvalidatePreview();
  void ViewAltChange();
  void TargetAltChange();
  void ChangeColor();

  TDisplay Display_;
  TReliefSettings Relief_;
  bool ReliefEditable_ = true;
  bool HasLabels_ = false;
  std::unique_ptr<TPreviewNet> Preview_;
  TFlatImage FlatImage_;
  std::int16_t MapWidth_ = 0;
  std::int16_t MapHeight_ = 0;
  double HeightFactor_ = 0;

  int ScaleSlider_ = 50;
  int MagSlider_ = 50;
  int PerspectiveSlider_ = 100;
  int PanXScroll_ = 0;
  int PanYScroll_ = 0;
  int CloudDensitySlider_ = 0;
  int SnowLevel_ = 0;
  int SkyViewSlider_ = 0;
  TNumberField LightAlt_{kLightAltRange};
  TNumberField LightAz_{kLightAzRange};
  TNumberField ViewAlt_{kHeightRange};
  TNumberField TargetAlt_{kHeightRange};
  TPoint16 TargetMark_{0, 0};
  TPoint16 CameraMark_{0, 0};

  TTerrainSwatches Swatches_;
  std::optional<int> SelectedShape_;
  int RedSlide_ = 0;
  int GreenSlide_ = 0;
  int BlueSlide_ = 0;
};

// The smallest k >= 1 for which the larger of cols and rows, divided by k, is at most 21: the
// preview takes every k-th map point.
int PreviewReduction(int cols, int rows);

}  // namespace moravane
