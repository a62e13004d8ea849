/*
 * Builds one grid row and hands back its three widgets, which end up owned by the widget the grid
 * lays out; moving the slider does not change the value label by itself.
 */
#include "params/ui/labelled_slider.h"

#include <QFontMetrics>

namespace moravane {

TLabelledSlider AddSlider(QGridLayout* grid, int row, const QString& caption, const QString& objectName, TIntRange range,
                          int pageStep) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(objectName);
  slider->setRange(range.Min, range.Max);
  slider->setPageStep(pageStep);
  slider->setMinimumWidth(150);
  auto* label = new QLabel(caption);
  label->setBuddy(slider);
  auto* value = new QLabel;
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for four digits keeps the column steady while values grow, say from 5 to 100.
  value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
  grid->addWidget(label, row, 0);
  grid->addWidget(slider, row, 1);
  grid->addWidget(value, row, 2);
  return {label, slider, value};
}

}  // namespace moravane
