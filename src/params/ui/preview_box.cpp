#include "params/ui/preview_box.h"

#include <QPainter>

#include "gfx/ui/picture_image.h"

namespace moravane {

TPreviewBox::TPreviewBox(TParametersModel& model, QWidget* parent)
    : QWidget(parent), Model_(model), Picture_(kPreviewWidth, kPreviewHeight) {
  setObjectName(QStringLiteral("PreviewNet"));
  setFixedSize(kPreviewWidth, kPreviewHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewBox::paintEvent(QPaintEvent*) {
  // The wireframe has no background of its own: the dialog's shows between the cells.
  Picture_.Fill(ColourOf(palette().color(backgroundRole())));
  TCanvas canvas(Picture_);
  Model_.PaintPreview(canvas);
  QPainter painter(this);
  painter.drawImage(0, 0, PictureImage(Picture_));
}

}  // namespace moravane
