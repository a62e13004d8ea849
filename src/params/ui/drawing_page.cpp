/*
 * Builds a page of drawing options on top of a parameters model. Lists and check boxes write
 * straight into the model's fields, while sliders and file buttons call the model and then
 * Refresh. Refresh copies the model's state back into the widgets with their signals blocked, so
 * the model decides what is shown and a display update never counts as input. The constructor
 * wires everything first and calls Refresh last to bring in the starting values.
 */
#include "params/ui/drawing_page.h"

#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace moravane {

// The handlers made here keep references into the model passed in, so it must outlive the page.
// Whether a control is enabled is decided once, here; Refresh updates values only.
TDrawingPage::TDrawingPage(TParametersModel& model, TDialogs& dialogs, std::string mapDirectory, QWidget* parent)
    : QWidget(parent), Model_(model), Dialogs_(dialogs), MapDirectory_(std::move(mapDirectory)) {
  // The widgets are created without a parent. Adding them to a layout that is installed on a
  // widget hands them to that widget, which then deletes them.
  auto* colours = new QGroupBox(QStringLiteral("Colours"));
  auto* coloursLayout = new QFormLayout(colours);
  Schemes_ = AddList(QStringLiteral("SchemesBox"), model.SchemesBox);
  Schemes_->setToolTip(QStringLiteral("How the terrain is coloured"));
  Grid_ = AddList(QStringLiteral("GridBox"), model.GridBox);
  Grid_->setToolTip(QStringLiteral("Colour of the cells' outlines"));
  coloursLayout->addRow(QStringLiteral("Colour Scheme"), Schemes_);
  coloursLayout->addRow(QStringLiteral("Grid Colour"), Grid_);

  auto* background = new QGroupBox(QStringLiteral("Background"));
  auto* backgroundLayout = new QGridLayout(background);
  Background_ = AddList(QStringLiteral("BackgroundBox"), model.BackgroundBox);
  Background_->setToolTip(QStringLiteral("What is drawn behind the landscape"));
  auto* typeLabel = new QLabel(QStringLiteral("Type"));
  typeLabel->setBuddy(Background_);
  backgroundLayout->addWidget(typeLabel, 0, 0);
  backgroundLayout->addWidget(Background_, 0, 1, 1, 2);
  Clouds_ = AddSlider(backgroundLayout, 1, QStringLiteral("Cloud Density"), QStringLiteral("CloudDensitySlider"),
                      kCloudDensityRange, 16);
  Clouds_.Caption->setObjectName(QStringLiteral("Label20"));
  Clouds_.Slider->setToolTip(QStringLiteral("Clouds in the fractal sky, none at 0"));
  // A palette display has no fractal sky, so nothing to set the clouds of.
  Clouds_.Caption->setEnabled(model.CloudDensityEnabled());
  Clouds_.Slider->setEnabled(model.CloudDensityEnabled());
  Clouds_.Value->setEnabled(model.CloudDensityEnabled());
  // Refresh reads the value back from the model, so the number beside the slider follows each
  // move. Its own setValue is blocked and cannot start this handler again.
  connect(Clouds_.Slider, &QSlider::valueChanged, this, [this](int value) {
    Model_.SetCloudDensitySlider(value);
    Refresh();
  });

  auto* overlay = new QGroupBox(QStringLiteral("Overlay Bitmap"));
  auto* overlayLayout = new QHBoxLayout(overlay);
  OverlayFile_ = new QLineEdit;
  OverlayFile_->setObjectName(QStringLiteral("OverlayFile"));
  // The path changes through the button alone, so no handler for typed text is needed.
  OverlayFile_->setReadOnly(true);
  OverlayFile_->setToolTip(QStringLiteral("The bitmap the \"BMP Overlay\" scheme drapes over the terrain"));
  auto* choose = new QPushButton(QStringLiteral("..."));
  choose->setObjectName(QStringLiteral("GetOverlay"));
  choose->setToolTip(QStringLiteral("Select overlay bitmap"));
  choose->setProperty("helpContext", 21);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open the
  // file choice instead of accepting the dialog.
  choose->setAutoDefault(false);
  // Measured with one dot more than the caption has, plus 16 pixels for the frame, so the button
  // stays narrow but follows the font.
  choose->setFixedWidth(choose->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  connect(choose, &QPushButton::clicked, this, [this] {
    // Refresh runs whatever came of the choice, so the field shows the file name the model holds
    // afterwards.
    Model_.GetOverlayClick(Dialogs_, MapDirectory_);
    Refresh();
  });
  overlayLayout->addWidget(OverlayFile_);
  overlayLayout->addWidget(choose);

  auto* options = new QGroupBox(QStringLiteral("Options"));
  auto* optionsLayout = new QVBoxLayout(options);
  PlotOverlay_ = AddCheck(QStringLiteral("Overlay Objects"), QStringLiteral("PlotOverlayCheck"), model.PlotOverlayCheck);
  PlotOverlay_->setToolTip(QStringLiteral("Drape the map's roads, lakes and other objects over the terrain"));
  AreaSample_ = AddCheck(QStringLiteral("Area Sampling"), QStringLiteral("AreaSampleCheck"), model.AreaSampleCheck);
  AreaSample_->setToolTip(QStringLiteral("Blend neighbouring pixels of the overlay bitmap instead of taking the nearest"));
  PlotText_ = AddCheck(QStringLiteral("Plot Text"), QStringLiteral("PlotText"), model.PlotText);
  PlotText_->setToolTip(QStringLiteral("Write the map's place names"));
  PlaceLabels_ = AddCheck(QStringLiteral("Place Labels"), QStringLiteral("PlaceLabelsCheck"), model.PlaceLabelsCheck);
  PlaceLabels_->setToolTip(model.PlaceLabelsEnabled()
                               ? QStringLiteral("Write the place names of the map's companion file where their places are seen")
                               : QStringLiteral("The map's companion file has no place labels"));
  PlaceLabels_->setEnabled(model.PlaceLabelsEnabled());
  optionsLayout->addWidget(PlotOverlay_);
  optionsLayout->addWidget(AreaSample_);
  optionsLayout->addWidget(PlotText_);
  optionsLayout->addWidget(PlaceLabels_);
  optionsLayout->addStretch(1);

  auto* snow = new QGroupBox(QStringLiteral("Snow"));
  auto* snowLayout = new QGridLayout(snow);
  Snow_ = AddSlider(snowLayout, 0, QStringLiteral("Snow Cover"), QStringLiteral("SnowLevel"), kSnowLevelRange, 10);
  connect(Snow_.Slider, &QSlider::valueChanged, this, [this](int value) {
    Model_.SetSnowLevel(value);
    Refresh();
  });

  // Shadows, sky view and ramp share one group box, because disabling it disables all its children
  // in a single call.
  auto* relief = new QGroupBox(QStringLiteral("Relief"));
  relief->setObjectName(QStringLiteral("Relief"));
  auto* reliefLayout = new QGridLayout(relief);
  Shadows_ = AddCheck(QStringLiteral("Shadows"), QStringLiteral("ShadowsCheck"), model.ShadowsCheck);
  Shadows_->setToolTip(QStringLiteral("Shade the ground that the terrain hides from the light"));
  // Spans the three columns that the ramp's label, list and button take up below.
  reliefLayout->addWidget(Shadows_, 0, 0, 1, 3);
  SkyView_ = AddSlider(reliefLayout, 1, QStringLiteral("Sky View"), QStringLiteral("SkyViewSlider"), kSkyViewRange, 10);
  SkyView_.Slider->setToolTip(QStringLiteral("Darken valleys and hollows by the sky they cannot see, none at 0"));
  connect(SkyView_.Slider, &QSlider::valueChanged, this, [this](int value) {
    Model_.SetSkyViewSlider(value);
    Refresh();
  });
  ColourRamp_ = AddList(QStringLiteral("ColourRampBox"), model.ColourRampBox);
  ColourRamp_->setToolTip(QStringLiteral("Colour by height from a ramp instead of the colour scheme"));
  auto* rampLabel = new QLabel(QStringLiteral("Colour Ramp"));
  rampLabel->setBuddy(ColourRamp_);
  auto* chooseRamp = new QPushButton(QStringLiteral("..."));
  chooseRamp->setObjectName(QStringLiteral("GetColourRamp"));
  chooseRamp->setToolTip(QStringLiteral("Select a colour ramp file"));
  chooseRamp->setAutoDefault(false);
  chooseRamp->setFixedWidth(chooseRamp->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  connect(chooseRamp, &QPushButton::clicked, this, [this] {
    Model_.GetColourRampClick(Dialogs_, MapDirectory_);
    Refresh();
  });
  reliefLayout->addWidget(rampLabel, 2, 0);
  reliefLayout->addWidget(ColourRamp_, 2, 1);
  reliefLayout->addWidget(chooseRamp, 2, 2);
  // A companion file that could not be read is never written: what is set here could not be kept.
  relief->setEnabled(model.ReliefEnabled());
  if (!model.ReliefEnabled())
    relief->setToolTip(QStringLiteral("The map's companion file could not be read, so the relief cannot be stored"));

  // Installing the grid on the page makes the page the parent of the group boxes added to it.
  auto* grid = new QGridLayout(this);
  grid->addWidget(colours, 0, 0);
  grid->addWidget(background, 0, 1);
  grid->addWidget(overlay, 1, 0, 1, 2);
  grid->addWidget(options, 2, 0);
  // Top alignment keeps the snow box at its own height instead of stretching it to the row it
  // shares with the options.
  grid->addWidget(snow, 2, 1, Qt::AlignTop);
  grid->addWidget(relief, 3, 0, 1, 2);
  // Row 4 is empty and takes the spare height, so the groups stay together at the top when the
  // page grows.
  grid->setRowStretch(4, 1);
  Refresh();
}

// Ties the box to the list by reference, so the list must stay in place while the page lives. The
// entries are copied once, at creation; a list that grows later needs a rebuild like the ramp's in
// Refresh.
QComboBox* TDrawingPage::AddList(const QString& objectName, TChoiceList& list) {
  auto* box = new QComboBox;
  box->setObjectName(objectName);
  for (const std::string& entry : list.Entries) box->addItem(QString::fromStdString(entry));
  // Connected only after the entries are in: the first item added to an empty box becomes current
  // and reports index 0, which would overwrite the stored selection before Refresh could show it.
  connect(box, &QComboBox::currentIndexChanged, this, [&list](int index) { list.Selected = index; });
  return box;
}

// The box starts unchecked whatever the value is, and the value is left alone until the user
// toggles it or Refresh shows it. The reference must stay valid as long as the box does.
QCheckBox* TDrawingPage::AddCheck(const QString& caption, const QString& objectName, bool& value) {
  auto* check = new QCheckBox(caption);
  check->setObjectName(objectName);
  connect(check, &QCheckBox::toggled, this, [&value](bool on) { value = on; });
  return check;
}

// Can be called at any time after construction has made the widgets. Without the blocked signals
// the slider handlers would call back into this method, and the lists and check boxes would write
// to the model while it is being read.
void TDrawingPage::Refresh() {
  const auto showList = [](QComboBox* box, const TChoiceList& list) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(list.Selected);
  };
  showList(Schemes_, Model_.SchemesBox);
  showList(Grid_, Model_.GridBox);
  showList(Background_, Model_.BackgroundBox);
  const auto showCheck = [](QCheckBox* check, bool on) {
    const QSignalBlocker block(check);
    check->setChecked(on);
  };
  showCheck(PlotOverlay_, Model_.PlotOverlayCheck);
  showCheck(AreaSample_, Model_.AreaSampleCheck);
  showCheck(PlotText_, Model_.PlotText);
  showCheck(PlaceLabels_, Model_.PlaceLabelsCheck);
  showCheck(Shadows_, Model_.ShadowsCheck);
  {
    // A chosen ramp file is a new entry.
    const QSignalBlocker block(ColourRamp_);
    if (ColourRamp_->count() != static_cast<int>(Model_.ColourRampBox.Entries.size())) {
      // Clearing sets the current index to -1 and the first item added sets it to 0. Unblocked,
      // both would land in the model's selection, and the chosen ramp would be lost before it is
      // shown.
      ColourRamp_->clear();
      for (const std::string& entry : Model_.ColourRampBox.Entries) ColourRamp_->addItem(QString::fromStdString(entry));
    }
  }
  // Comes after the rebuild, since the selected index may belong to an entry that has only just
  // been added.
  showList(ColourRamp_, Model_.ColourRampBox);
  const auto showSlider = [](const TLabelledSlider& s, int value) {
    const QSignalBlocker block(s.Slider);
    s.Slider->setValue(value);
    // The number is taken from the model's value, not from the slider, which holds whatever it is
    // given within its own range.
    s.Value->setText(QString::number(value));
  };
  showSlider(Clouds_, Model_.CloudDensitySlider());
  showSlider(Snow_, Model_.SnowLevel());
  showSlider(SkyView_, Model_.SkyViewSlider());
  // A file name is bytes of the file system, not of the map's code page.
  OverlayFile_->setText(QFile::decodeName(QByteArray::fromStdString(Model_.OverlayFile)));
}

}  // namespace moravane
