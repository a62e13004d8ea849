#pragma once
// TPreviewBox: the live wireframe preview of the parameters editor, 225 x 169 pixels, painted
// from the model's preview net on the dialog's own background at every repaint.

#include "gfx/bitmap.h"
#include "params/parameters_model.h"

#include <QWidget>

namespace moravane {

class TPreviewBox : public QWidget {
  Q_OBJECT

 public:
  TPreviewBox(TParametersModel& model, QWidget* parent = nullptr);

  // What the last repaint drew (for tests: the picture the user saw).
  const TBitmap& Picture() const { return Picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TParametersModel& Model_;
  TBitmap Picture_;
};

}  // namespace moravane
