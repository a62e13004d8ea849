#include "app/ui/view_widget.h"

#include <QPainter>
#include <QPaintEvent>

#include "gfx/ui/picture_image.h"

namespace moravane {

TViewWidget::TViewWidget(const TViewNet& viewNet, QWidget* parent) : QWidget(parent), ViewNet_(viewNet) {
  setObjectName("ViewNet");
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
}

void TViewWidget::SetClientSize(QSize size) {
  ClientSize_ = size;
  updateGeometry();
}

void TViewWidget::ShowPicture() {
  Shown_ = CopyOfPicture(ViewNet_.Picture);
  update();
}

void TViewWidget::paintEvent(QPaintEvent* event) {
  if (Shown_.isNull()) return;
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(0, 0, Shown_);
}

}  // namespace moravane
