#pragma once
// The "Projection" page of the parameters editor: camera and target on the plan image and their
// heights, the live preview with its pan scroll bars, vertical scaling, magnification,
// perspective and the light source.

#include "params/parameters_model.h"
#include "params/ui/labelled_slider.h"
#include "params/ui/location_box.h"
#include "params/ui/preview_box.h"
#include "params/ui/spin_edit.h"

#include <QScrollBar>
#include <QWidget>

namespace moravane {

class TProjectionPage : public QWidget {
  Q_OBJECT

 public:
  TProjectionPage(TParametersModel& model, QWidget* parent = nullptr);

  // Shows the model's values without running any reaction.
  void Refresh();
  TPreviewBox* Preview() const { return Preview_; }

 private:
  // A number field whose edits and steps go to the model.
  TSpinEdit* AddField(const QString& objectName, const QString& hint, void (TParametersModel::*setText)(std::string),
                      void (TParametersModel::*setValue)(long long), const TNumberField& (TParametersModel::*field)() const);
  // A slider or scroll bar whose moves go to the model.
  void Connect(QAbstractSlider* control, void (TParametersModel::*set)(int));

  TParametersModel& Model_;
  TLocationBox* Location_;
  TPreviewBox* Preview_;
  QScrollBar* PanX_;
  QScrollBar* PanY_;
  TLabelledSlider Scale_{};
  TLabelledSlider Mag_{};
  TLabelledSlider Perspective_{};
  TSpinEdit* ViewAlt_;
  TSpinEdit* TargetAlt_;
  TSpinEdit* LightAlt_;
  TSpinEdit* LightAz_;
};

}  // namespace moravane
