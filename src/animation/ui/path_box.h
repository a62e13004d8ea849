#pragma once
// TPathBox: the path editor's drawing area (PathBox), laid exactly over the plan image. It shows
// the path model's box (the plan with the path drawn over it) and hands every press, move and
// release to the model, which picks, appends, drags and draws the vertices.

#include <QWidget>

#include "animation/path_model.h"

namespace moravane {

class TPathBox final : public QWidget {
  Q_OBJECT

 public:
  TPathBox(TPathModel& model, QWidget* parent = nullptr);

 Q_SIGNALS:
  // A press placed or picked a vertex (the buttons' states may have changed).
  void Pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Any button places or picks a vertex; moving with a button held drags it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TPathModel& Model_;
};

}  // namespace moravane
