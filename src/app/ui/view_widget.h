#pragma once
// TViewWidget: the main window's client area. It shows the view net's picture unscaled at its
// top-left corner on a white ground, and repaints it whenever the window needs it.
//
// It paints a copy of its own, taken when it is told that the picture is complete: a render's
// threads write the net's picture while the render lets the window handle its events, so a
// repaint meanwhile shows the last complete picture instead of reading pixels being written.

#include <QImage>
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

  // Shows the net's picture as it is now (nothing until the first call). Only while no render
  // or saving runs on the net, since it reads every pixel.
  void ShowPicture();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TViewNet& ViewNet_;
  QImage Shown_;  // the picture shown, with its own pixels
  QSize ClientSize_{800, 600};
};

}  // namespace moravane
