#pragma once
// TStatusDialog: the progress window of a long operation (loading a map, drawing a picture). It
// is not modal and stays on top: the operation runs on the user-interface thread, sets the texts
// and the gauge, and between units of work lets the application handle pending events
// (ProcessMessages), which is when a click on Cancel, Esc or Enter clears Continue. Closing the
// window by its frame counts as Cancel too. The window stays until the operation destroys it.
// Show returns once the window is on the screen and painted (or after kShowWait, when the window
// system does not put it there), so that the work never starts under an unpainted window.

#include <QDialog>
#include <QPointer>

#include "platform/status.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace moravane {

class TStatusDialog final : public QDialog, public TStatus {
  Q_OBJECT

 public:
  // The client area's size and the controls' places, in pixels.
  static constexpr int kWidth = 283;
  static constexpr int kHeight = 123;
  // The longest Show waits for the window system to put the window on the screen, in ms.
  static constexpr int kShowWait = 500;

  explicit TStatusDialog(QWidget* parent = nullptr);

  void Show() override;
  void SetCaption(std::string_view caption) override;
  void SetLine1(std::string_view text) override;
  void SetLine2(std::string_view text) override;
  void SetGauge(int percent) override;
  void Refresh() override;
  void ProcessMessages() override;

  // A factory of dialogs that belong to parent (none: dialogs of their own).
  static TStatusFactory Factory(QWidget* parent);

  QLabel* Label1;         // the operation
  QLabel* Label2;         // its current stage
  QProgressBar* Gauge1;   // 0..100
  QPushButton* Button1;   // "Cancel": the default button, and the one Esc presses

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace moravane
