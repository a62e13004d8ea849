#pragma once
// TLocationBox: the "Positioning" box of the parameters editor (LocPaintBox), 229 x 224 pixels:
// the plan image of the map with the white target cross and the black camera cross. A left click
// places the target, any other button the camera. With the keyboard focus, the arrows move the
// selected cross (the one placed last, the target at first) a pixel at a time (ten with Shift),
// and Space selects the other one; a dotted square shows which is selected.

#include "gfx/bitmap.h"
#include "params/parameters_model.h"

#include <QWidget>

namespace moravane {

class TLocationBox : public QWidget {
  Q_OBJECT

 public:
  TLocationBox(TParametersModel& model, QWidget* parent = nullptr);

  const TBitmap& Picture() const { return Picture_; }
  // Whether the arrows move the camera's cross (else the target's).
  bool CameraSelected() const { return CameraSelected_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Places the cross as a click there would.
  void Place(bool camera, int x, int y);

  TParametersModel& Model_;
  TBitmap Picture_;
  bool CameraSelected_ = false;
};

}  // namespace moravane
