#include "params/ui/swatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace moravane {

TSwatch::TSwatch(int terrain, QWidget* parent) : QWidget(parent), Terrain_(terrain) {
  setObjectName(QStringLiteral("Shape%1").arg(terrain));
  setFixedSize(sizeHint());
}

void TSwatch::Show(std::int32_t colour, int outlineWidth) {
  const auto c = static_cast<std::uint32_t>(colour);
  const QColor shown(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
  if (shown == Colour_ && outlineWidth == Outline_) return;
  Colour_ = shown;
  Outline_ = outlineWidth;
  update();
}

void TSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.fillRect(rect().adjusted(Outline_, Outline_, -Outline_, -Outline_), Colour_);
}

void TSwatch::mousePressEvent(QMouseEvent* event) {
  Q_EMIT Pressed(Terrain_);
  event->accept();
}

}  // namespace moravane
