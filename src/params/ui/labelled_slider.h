#pragma once
// A horizontal slider on a row of a grid: its caption, the slider and the value it stands for,
// which the owner keeps up to date.

#include "params/parameters_model.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QString>

namespace moravane {

struct TLabelledSlider {
  QLabel* Caption;
  QSlider* Slider;
  QLabel* Value;
};

// Adds caption, slider (named objectName, range, page step) and value label to row of grid.
TLabelledSlider AddSlider(QGridLayout* grid, int row, const QString& caption, const QString& objectName, TIntRange range,
                          int pageStep);

}  // namespace moravane
