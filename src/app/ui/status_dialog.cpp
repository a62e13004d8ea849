#include "app/ui/status_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace moravane {
namespace {

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TStatusDialog::TStatusDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Label1(new QLabel(this)),
      Label2(new QLabel(this)),
      Gauge1(new QProgressBar(this)),
      Button1(new QPushButton("Cancel", this)) {
  setObjectName("Status");
  setWindowTitle("Status");
  setModal(false);
  setFixedSize(kWidth, kHeight);

  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 8, 257, 17);
  Label2->setObjectName("Label2");
  Label2->setGeometry(8, 32, 257, 17);

  Gauge1->setObjectName("Gauge1");
  Gauge1->setGeometry(24, 56, 225, 25);
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  Gauge1->setAlignment(Qt::AlignCenter);
  QPalette blue = Gauge1->palette();
  blue.setColor(QPalette::Highlight, QColor(0, 0, 255));
  Gauge1->setPalette(blue);

  Button1->setObjectName("Button1");
  Button1->setGeometry(64, 88, 145, 25);
  Button1->setDefault(true);
  Button1->setFocus();
  connect(Button1, &QPushButton::clicked, this, [this] { Cancel(); });
}

void TStatusDialog::Show() {
  show();
  // The window is on the screen once the window system has mapped it, a round trip away; input
  // waits for the work's first message pass.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  giveUp.start(kShowWait);
  while (!(windowHandle() && windowHandle()->isExposed()) && giveUp.isActive())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  repaint();
}

void TStatusDialog::SetCaption(std::string_view caption) { setWindowTitle(Text(caption)); }
void TStatusDialog::SetLine1(std::string_view text) { Label1->setText(Text(text)); }
void TStatusDialog::SetLine2(std::string_view text) { Label2->setText(Text(text)); }
void TStatusDialog::SetGauge(int percent) { Gauge1->setValue(percent); }

void TStatusDialog::Refresh() {
  // A window shown a moment ago is drawn only once the window system has mapped it; input waits
  // for the next message pass.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
}

void TStatusDialog::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

TStatusFactory TStatusDialog::Factory(QWidget* parent) {
  return [owner = QPointer<QWidget>(parent)]() -> std::unique_ptr<TStatus> {
    return std::make_unique<TStatusDialog>(owner.data());
  };
}

// Esc: the same as Cancel; the window stays until the operation ends.
void TStatusDialog::reject() { Cancel(); }

void TStatusDialog::closeEvent(QCloseEvent* event) {
  Cancel();
  event->ignore();
}

}  // namespace moravane
