/*
 * Draws the plan image into an off-screen picture and turns clicks and keys into cross positions.
 * Mouse and keyboard both end in Place, which passes a button press to the model, so the two
 * routes follow the same rules. The cross positions stay in the model; the widget itself only
 * remembers which cross is selected.
 */
#include "params/ui/location_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "gfx/ui/picture_image.h"

namespace moravane {

TLocationBox::TLocationBox(TParametersModel& model, QWidget* parent)
    : QWidget(parent), Model_(model), Picture_(kLocationBoxWidth, kLocationBoxHeight) {
  setObjectName(QStringLiteral("LocPaintBox"));
  setFixedSize(kLocationBoxWidth, kLocationBoxHeight);
  // Qt then skips erasing the background, so paintEvent must cover the whole widget, as its
  // full-size picture does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(QStringLiteral("Set camera (right mouse button) and target (left) positions"));
}

void TLocationBox::paintEvent(QPaintEvent*) {
  Picture_.Fill(ColourOf(palette().color(backgroundRole())));
  TCanvas canvas(Picture_);
  Model_.PaintLocationBox(canvas);
  QPainter painter(this);
  painter.drawImage(0, 0, PictureImage(Picture_));
  if (hasFocus()) {
    const TPoint16 mark = CameraSelected_ ? Model_.CameraMark() : Model_.TargetMark();
    // A one-pixel outline reaches 7 pixels each way: a mark at x 50 gives edges at 43 and 57.
    const QRect around(mark.X - 7, mark.Y - 7, 14, 14);
    painter.setPen(QPen(Qt::white, 1));
    // White goes under the black dots so that the square shows on dark and light ground alike.
    painter.drawRect(around);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(around);
  }
}

void TLocationBox::Place(bool camera, int x, int y) {
  CameraSelected_ = camera;
  Model_.LocPaintBoxMouseDown(camera ? TMouseButton::Right : TMouseButton::Left, x, y);
  repaint();
}

void TLocationBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  Place(event->button() != Qt::LeftButton, at.x(), at.y());
  event->accept();
}

void TLocationBox::keyPressEvent(QKeyEvent* event) {
  const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
  int dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Space:
      CameraSelected_ = !CameraSelected_;
      update();
      return event->accept();
    default: return QWidget::keyPressEvent(event);
  }
  // A cross moved by the keys stays in the box, where a click could have put it.
  const TPoint16 mark = CameraSelected_ ? Model_.CameraMark() : Model_.TargetMark();
  // With a width of 229, Shift+Right from x 225 asks for 235 and gets 228.
  Place(CameraSelected_, std::clamp(mark.X + dx, 0, width() - 1), std::clamp(mark.Y + dy, 0, height() - 1));
  event->accept();
}

}  // namespace moravane
