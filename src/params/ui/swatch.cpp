/*
 * Paints one terrain's colour inside a black outline and reports requests to select it. Show keeps
 * the colour and outline width and schedules a repaint, which paintEvent carries out later. A
 * press or an accepting key only emits Pressed with the terrain's number; the swatch never changes
 * its own outline, so the receiver has to call Show for the selection to become visible.
 */
#include "params/ui/swatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace moravane {

TSwatch::TSwatch(int terrain, QWidget* parent) : QWidget(parent), Terrain_(terrain) {
  setObjectName(QStringLiteral("Shape%1").arg(terrain));
  setFixedSize(sizeHint());
}

void TSwatch::Show(std::int32_t colour, int outlineWidth) {
  // Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The unsigned copy
  // keeps the shifts free of sign bits.
  const auto c = static_cast<std::uint32_t>(colour);
  const QColor shown(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
  if (shown == Colour_ && outlineWidth == Outline_) return;
  Colour_ = shown;
  Outline_ = outlineWidth;
  update();
}

void TSwatch::SetSelectable(bool selectable) {
  Selectable_ = selectable;
  setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.fillRect(rect().adjusted(Outline_, Outline_, -Outline_, -Outline_), Colour_);
  if (hasFocus()) {
    // A dotted frame inside the outline, in black and white so that it shows on any colour.
    const QRect inner = rect().adjusted(Outline_ + 1, Outline_ + 1, -Outline_ - 2, -Outline_ - 2);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(inner);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(inner);
  }
}

void TSwatch::mousePressEvent(QMouseEvent* event) {
  // The base handler ignores the event, so a press on an unselectable swatch travels on to the
  // parent widget.
  if (!Selectable_) return QWidget::mousePressEvent(event);
  Q_EMIT Pressed(Terrain_);
  event->accept();
}

void TSwatch::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (!Selectable_ || (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter))
    return QWidget::keyPressEvent(event);
  Q_EMIT Pressed(Terrain_);
  event->accept();
}

}  // namespace moravane
