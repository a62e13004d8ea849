#include "params/ui/location_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "gfx/ui/picture_image.h"

namespace moravane {

TLocationBox::TLocationBox(TParametersModel& model, QWidget* parent)
    : QWidget(parent), Model_(model), Picture_(kLocationBoxWidth, kLocationBoxHeight) {
  setObjectName(QStringLiteral("LocPaintBox"));
  setFixedSize(kLocationBoxWidth, kLocationBoxHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  setToolTip(QStringLiteral("Set camera (right mouse button) and target (left) positions"));
}

void TLocationBox::paintEvent(QPaintEvent*) {
  Picture_.Fill(ColourOf(palette().color(backgroundRole())));
  TCanvas canvas(Picture_);
  Model_.PaintLocationBox(canvas);
  QPainter painter(this);
  painter.drawImage(0, 0, PictureImage(Picture_));
}

void TLocationBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  Model_.LocPaintBoxMouseDown(event->button() == Qt::LeftButton ? TMouseButton::Left : TMouseButton::Right, at.x(),
                              at.y());
  repaint();
  event->accept();
}

}  // namespace moravane
