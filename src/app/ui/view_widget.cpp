/*
 * Turns pointer, wheel and key input into signals that ask for view moves, and paints a stored
 * image. Input never touches the image: it changes only when a caller hands over a picture through
 * ShowPicture. Press, move and release share one drag state, so the mode chosen at the press holds
 * until the drag ends.
 */
#include "app/ui/view_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include "gfx/ui/picture_image.h"

namespace moravane {

TViewWidget::TViewWidget(const TViewNet& viewNet, QWidget* parent) : QWidget(parent), ViewNet_(viewNet) {
  setObjectName("ViewNet");
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  // Without the automatic fill, the white Window colour would not be painted before paintEvent.
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TViewWidget::SetClientSize(QSize size) {
  ClientSize_ = size;
  updateGeometry();
}

void TViewWidget::ShowPicture() { ShowPicture(ViewNet_.Picture); }

void TViewWidget::ShowPicture(const TBitmap& picture) {
  Shown_ = CopyOfPicture(picture);
  // The minimum follows each new picture, so a smaller one lowers it again.
  setMinimumSize(Shown_.size());
  update();
}

void TViewWidget::paintEvent(QPaintEvent* event) {
  if (Shown_.isNull()) return;
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(0, 0, Shown_);
}

void TViewWidget::mousePressEvent(QMouseEvent* event) {
  if (Drag_ != TDrag::None) return;  // a second button while dragging changes nothing
  if (event->button() == Qt::LeftButton)
    Drag_ = event->modifiers() & Qt::ShiftModifier ? TDrag::Pan : TDrag::Orbit;
  else if (event->button() == Qt::RightButton)
    Drag_ = TDrag::Pan;
  else
    return QWidget::mousePressEvent(event);
  DragAt_ = event->position().toPoint();
  event->accept();
}

void TViewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (Drag_ == TDrag::None) return QWidget::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  // Measured from the previous step, not the press: x positions 10, 14, 20 give 4, then 6.
  const QPoint delta = at - DragAt_;
  DragAt_ = at;
  if (delta.isNull()) return;
  if (Drag_ == TDrag::Orbit) Q_EMIT Orbited(delta);
  else Q_EMIT Panned(delta);
}

void TViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  // buttons() holds what is still down after this release, so the drag goes on until both left and
  // right are up.
  if (Drag_ == TDrag::None || event->buttons() & (Qt::LeftButton | Qt::RightButton))
    return QWidget::mouseReleaseEvent(event);
  Drag_ = TDrag::None;
  Q_EMIT DragEnded();
}

void TViewWidget::wheelEvent(QWheelEvent* event) {
  const int eighths = event->angleDelta().y();
  if (eighths == 0) return QWidget::wheelEvent(event);
  // Fractions are kept for fine wheels: 120 gives 1.0, 30 gives 0.25.
  Q_EMIT Zoomed(eighths / 120.0);
  event->accept();
}

void TViewWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: Q_EMIT Turned(1); break;
    case Qt::Key_Right: Q_EMIT Turned(-1); break;
    case Qt::Key_Up: Q_EMIT Advanced(1); break;
    case Qt::Key_Down: Q_EMIT Advanced(-1); break;
    case Qt::Key_PageUp: Q_EMIT Climbed(1); break;
    case Qt::Key_PageDown: Q_EMIT Climbed(-1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: Q_EMIT Zoomed(1); break;
    case Qt::Key_Minus: Q_EMIT Zoomed(-1); break;
    case Qt::Key_Home: Q_EMIT HomeAsked(); break;
    // The base class ignores unhandled keys, which lets them reach the parent widget.
    default: return QWidget::keyPressEvent(event);
  }
  event->accept();
}

}  // namespace moravane
