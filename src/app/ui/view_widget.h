#pragma once
// TViewWidget: the main window's client area. It shows the view net's picture unscaled at its
// top-left corner on a white ground, and repaints it whenever the window needs it.

#include <QSize>
#include <QWidget>

#include "render/view_net.h"

namespace moravane {

class TViewWidget final : public QWidget {
  Q_OBJECT

 public:
  TViewWidget(const TViewNet& viewNet, QWidget* parent = nullptr);

  // The size the client area asks for (800 x 600 until set).
  void SetClientSize(QSize size);
  QSize sizeHint() const override { return ClientSize_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TViewNet& ViewNet_;
  QSize ClientSize_{800, 600};
};

}  // namespace moravane
