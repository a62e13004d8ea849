#pragma once
// The "Drawing" page of the parameters editor: colour scheme, grid colour, background and clouds,
// the overlay bitmap, the switches for overlay objects, area sampling and map text, snow cover, and
// the relief beyond the map's own settings (shadows, sky view, colour ramp).

#include "params/parameters_model.h"
#include "params/ui/labelled_slider.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace moravane {

class TDrawingPage : public QWidget {
  Q_OBJECT

 public:
  // mapDirectory: where a relative overlay bitmap name is looked for.
  TDrawingPage(TParametersModel& model, TDialogs& dialogs, std::string mapDirectory, QWidget* parent = nullptr);

  void Refresh();

 private:
  QComboBox* AddList(const QString& objectName, TChoiceList& list);
  QCheckBox* AddCheck(const QString& caption, const QString& objectName, bool& value);

  TParametersModel& Model_;
  TDialogs& Dialogs_;
  std::string MapDirectory_;
  QComboBox* Schemes_;
  QComboBox* Grid_;
  QComboBox* Background_;
  TLabelledSlider Clouds_{};
  TLabelledSlider Snow_{};
  QLineEdit* OverlayFile_;
  QCheckBox* PlotOverlay_;
  QCheckBox* AreaSample_;
  QCheckBox* PlotText_;
  QCheckBox* PlaceLabels_;
  QCheckBox* Shadows_;
  TLabelledSlider SkyView_{};
  QComboBox* ColourRamp_;
};

}  // namespace moravane
