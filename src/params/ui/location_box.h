#pragma once
// TLocationBox: the "Positioning" box of the parameters editor (LocPaintBox), 229 x 224 pixels:
// the plan image of the map with the white target cross and the black camera cross. A left click
// places the target, any other button the camera.

#include "gfx/bitmap.h"
#include "params/parameters_model.h"

#include <QWidget>

namespace moravane {

class TLocationBox : public QWidget {
  Q_OBJECT

 public:
  TLocationBox(TParametersModel& model, QWidget* parent = nullptr);

  const TBitmap& Picture() const { return Picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TParametersModel& Model_;
  TBitmap Picture_;
};

}  // namespace moravane
