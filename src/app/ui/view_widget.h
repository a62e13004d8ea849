#pragma once
// TViewWidget: the main window's picture. It shows the view net's picture unscaled at its
// top-left corner on a white ground, and repaints it whenever the window needs it.
//
// It paints a copy of its own, taken when it is told that the picture is complete: a render's
// threads write the net's picture while the render lets the window handle its events, so a
// repaint meanwhile shows the last complete picture instead of reading pixels being written.
//
// The mouse and the keys on the picture ask for moves of the view, which the window makes:
// a drag with the left button orbits, with the right one (or Shift and the left) pans, the
// wheel and "+" / "-" zoom, the arrows turn and advance, Page Up / Page Down climb, Home goes
// back to the edited view.

#include <QImage>
#include <QPoint>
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
  // or saving runs on the net, since it reads every pixel. The widget is at least the picture's
  // size, so that a smaller window scrolls it.
  void ShowPicture();
  // The same with another picture (the moving view's reduced one).
  void ShowPicture(const TBitmap& picture);
  // The picture shown.
  const QImage& Shown() const { return Shown_; }

 Q_SIGNALS:
  // A drag of (dx, dy) pixels since the last one, to the right and downwards.
  void Orbited(QPoint delta);
  void Panned(QPoint delta);
  // Wheel steps (120ths of the wheel's notches) or "+" (1) and "-" (-1): > 0 nearer.
  void Zoomed(double steps);
  // Arrows: turns > 0 to the left, steps > 0 forward; Page Up (1) and Page Down (-1).
  void Turned(int turns);
  void Advanced(int steps);
  void Climbed(int climbs);
  void HomeAsked();
  // A drag has ended (the button was released).
  void DragEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class TDrag { None, Orbit, Pan };

  const TViewNet& ViewNet_;
  QImage Shown_;  // the picture shown, with its own pixels
  QSize ClientSize_{800, 600};
  TDrag Drag_ = TDrag::None;
  QPoint DragAt_;  // where the pointer was at the last step of the drag
};

}  // namespace moravane
