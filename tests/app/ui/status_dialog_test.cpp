/*
 * Checks the progress window that a long operation shows while it works. The operation writes
 * texts and a percentage to it, lets it handle waiting events with ProcessMessages, and asks
 * Continue whether to go on. Cancelling only turns Continue false; the window stays up, so the
 * operation can stop at a point of its own choosing.
 */
#include "app/ui/status_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include "app/ui/ui_test_support.h"

namespace moravane {

class TStatusDialogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void LaidOutAsDesigned() {
    QWidget owner;
    // Factory returns a callable, called at once here. The dialog has both a Qt parent and a
    // unique_ptr; status is declared after owner and so is destroyed first, which takes the dialog
    // off its parent's list before the parent goes.
    std::unique_ptr<TStatus> status = TStatusDialog::Factory(&owner)();
    // The widgets are reached through the concrete type, while the updates below go through the
    // TStatus interface that operations use.
    auto* dialog = dynamic_cast<TStatusDialog*>(status.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &owner);
    QCOMPARE(dialog->windowTitle(), QString("Status"));
    QCOMPARE(dialog->size(), QSize(283, 123));
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog->Label1->geometry(), QRect(8, 8, 257, 17));
    QCOMPARE(dialog->Label2->geometry(), QRect(8, 32, 257, 17));
    QCOMPARE(dialog->Gauge1->geometry(), QRect(24, 56, 225, 25));
    QCOMPARE(dialog->Gauge1->minimum(), 0);
    QCOMPARE(dialog->Gauge1->maximum(), 100);
    QCOMPARE(dialog->Gauge1->value(), 0);
    QCOMPARE(dialog->Button1->geometry(), QRect(64, 88, 145, 25));
    QCOMPARE(dialog->Button1->text(), QString("Cancel"));
    QVERIFY(dialog->Button1->isDefault());

    status->Show();
    status->SetCaption("Loading Status");
    status->SetLine1("Loading");
    status->SetLine2("Loading Heights");
    status->SetGauge(42);
    status->Refresh();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Loading Status"));
    QCOMPARE(dialog->Label1->text(), QString("Loading"));
    QCOMPARE(dialog->Label2->text(), QString("Loading Heights"));
    QCOMPARE(dialog->Gauge1->value(), 42);
    QVERIFY(status->Continue());
    dialog->grab().save(testing::OutputFile("status_dialog.png"));
  }

  // The work starts only once the window is on the screen and painted with its texts.
  void ShowReturnsWithTheWindowPainted() {
    TStatusDialog dialog;
    int painted = 0;
    // The watch is in place before Show, and the test runs no event loop afterwards, so any paint
    // counted happened inside Show itself.
    testing::TEventWatch watch(&dialog, QEvent::Paint, [&] { ++painted; });
    dialog.SetLine1("Calculating Projection");
    dialog.Show();
    QVERIFY(dialog.windowHandle() && dialog.windowHandle()->isExposed());
    QVERIFY(painted > 0);
  }

  // Esc, Enter, the button and the window's close box all cancel; the dialog stays open until
  // the operation that owns it ends.
  void EveryWayOfCancellingClearsContinueAndKeepsTheDialog_data() {
    // The numbers are the cases of the switch in the test.
    QTest::addColumn<int>("way");
    QTest::newRow("Esc") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Return") << 2;
    QTest::newRow("click") << 3;
    QTest::newRow("close box") << 4;
  }
  void EveryWayOfCancellingClearsContinueAndKeepsTheDialog() {
    QFETCH(int, way);
    TStatusDialog dialog;
    dialog.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.Continue());
    switch (way) {
      case 0: QTest::keyClick(&dialog, Qt::Key_Escape); break;
      // Qt has separate codes for the keypad's Enter and the main Return key, so both are tried.
      case 1: QTest::keyClick(&dialog, Qt::Key_Enter); break;
      case 2: QTest::keyClick(&dialog, Qt::Key_Return); break;
      case 3: QTest::mouseClick(dialog.Button1, Qt::LeftButton); break;
      // close normally hides a window, so this case shows that the dialog refuses it.
      case 4: dialog.close(); break;
    }
    QVERIFY(!dialog.Continue());
    QVERIFY(dialog.isVisible());
  }

  // A click on Cancel waiting in the event queue is handled at the operation's next message pass.
  void CancelIsSeenAtTheNextMessagePass() {
    TStatusDialog dialog;
    dialog.Show();
    // Queued, the click is only posted: Continue is still true on the next line and changes once
    // ProcessMessages delivers it.
    QMetaObject::invokeMethod(dialog.Button1, &QPushButton::click, Qt::QueuedConnection);
    QVERIFY(dialog.Continue());
    dialog.ProcessMessages();
    QVERIFY(!dialog.Continue());
  }

  void TheGaugeMovesOnlyByWholePercents() {
    TStatusDialog dialog;
    QSignalSpy changes(dialog.Gauge1, &QProgressBar::valueChanged);
    TGaugeTracker gauge(dialog);
    // With 250 units there are 2.5 steps to a percent, so most steps must leave the gauge alone.
    // Exactly 100 changes also means that no percent is skipped.
    for (int unit = 1; unit <= 250; ++unit) gauge.Step(unit, 250);
    QVERIFY(changes.count() <= 100);
    QCOMPARE(changes.count(), 100);  // 0 -> 1 -> ... -> 100
    QCOMPARE(dialog.Gauge1->value(), 100);
  }

};

}  // namespace moravane

QTEST_MAIN(moravane::TStatusDialogTest)
#include "status_dialog_test.moc"
