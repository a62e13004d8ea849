#pragma once
// The "Projection" page of the parameters editor: camera and target on the plan image and their
// heights, the live preview with its pan scroll bars, vertical scaling, magnification,
// perspective and the light source.

#include <functional>

#include "params/parameters_model.h"
#include "params/ui/labelled_slider.h"
#include "params/ui/location_box.h"
#include "params/ui/preview_box.h"
#include "params/ui/spin_edit.h"

#include <QLabel>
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
  // A number field whose edits (setText) and steps (setValue, from the value of field) go to the model.
  TSpinEdit* AddField(const QString& objectName, const QString& hint, std::function<void(std::string)> setText,
                      std::function<void(long long)> setValue, std::function<const TNumberField&()> field);
  // A slider or scroll bar whose moves go to the model.
  void Connect(QAbstractSlider* control, std::function<void(int)> set);

  TParametersModel& Model_;
  TLocationBox* Location_;
  TPreviewBox* Preview_;
  QScrollBar* PanX_;
  QScrollBar* PanY_;
  QLabel* PanValue_;  // the bars' positions
  TLabelledSlider Scale_{};
  TLabelledSlider Mag_{};
  TLabelledSlider Perspective_{};
  TSpinEdit* ViewAlt_;
  TSpinEdit* TargetAlt_;
  TSpinEdit* LightAlt_;
  TSpinEdit* LightAz_;
};

}  // namespace moravane
