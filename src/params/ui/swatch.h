#pragma once
// TSwatch: one terrain colour of the "Terrains" page (Shape0..Shape23): a rectangle in the
// terrain's colour with a black outline, 2 pixels wide while it is the swatch being edited.
// Pressing a mouse button on it, or Space or Enter while it has the keyboard focus, asks for it
// to be selected; a swatch that can be selected takes the focus with Tab (see SetSelectable).

#include <QWidget>

namespace moravane {

class TSwatch : public QWidget {
  Q_OBJECT

 public:
  TSwatch(int terrain, QWidget* parent = nullptr);

  int Terrain() const { return Terrain_; }
  // The colour shown (a 0x00BBGGRR value; only red, green and blue are shown) and the outline.
  void Show(std::int32_t colour, int outlineWidth);
  QColor Colour() const { return Colour_; }
  int OutlineWidth() const { return Outline_; }
  // Whether it can be selected: only then does it take the focus and ask.
  void SetSelectable(bool selectable);

  QSize sizeHint() const override { return {28, 18}; }

 Q_SIGNALS:
  void Pressed(int terrain);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int Terrain_;
  QColor Colour_;
  int Outline_ = 1;
  bool Selectable_ = false;
};

}  // namespace moravane
