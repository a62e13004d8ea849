#include "animation/ui/path_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "gfx/ui/picture_image.h"

namespace moravane {

TPathBox::TPathBox(TPathModel& model, QWidget* parent) : QWidget(parent), Model_(model) {
  setObjectName(QStringLiteral("PathBox"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
}

void TPathBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, PictureImage(Model_.Box()));
}

void TPathBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  Model_.PathBoxMouseDown(at.x(), at.y());
  update();
  event->accept();
  Q_EMIT Pressed();
}

void TPathBox::mouseMoveEvent(QMouseEvent* event) {
  // Moves come only with a button held (the box does not track the mouse otherwise); beyond the
  // box's edges they still come here, and the model keeps the vertex on the edge.
  const QPoint at = event->position().toPoint();
  Model_.PathBoxMouseMove(at.x(), at.y());
  update();
  event->accept();
}

void TPathBox::mouseReleaseEvent(QMouseEvent* event) {
  // The drag ends with the last button let go.
  if (event->buttons() == Qt::NoButton) Model_.PathBoxMouseUp();
  event->accept();
}

}  // namespace moravane
