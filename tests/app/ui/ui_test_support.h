#pragma once
// Helpers for the desktop program's Qt tests.

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace moravane::testing {

// A file in the tests' output folder, where tests leave screenshots to look at; empty when the
// folder is not set.
inline QString OutputFile(const char* name) {
  const QString dir = QString::fromLocal8Bit(qgetenv("MORAVANE_TEST_OUTPUT"));
  if (dir.isEmpty() || !QDir().mkpath(dir)) return {};
  return QDir(dir).filePath(name);
}

// Calls seen for every event of a type that reaches a widget, while it lives.
class TEventWatch final : public QObject {
 public:
  TEventWatch(QObject* watched, QEvent::Type type, std::function<void()> seen)
      : Type_(type), Seen_(std::move(seen)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == Type_) Seen_();
    return false;
  }

 private:
  QEvent::Type Type_;
  std::function<void()> Seen_;
};

// Runs answer on the next modal dialog of the type that opens (the one the caller is about to
// open with exec(), also after other work that runs the event loop first); answer closes it, and
// a dialog it leaves open (a failed check returns early) is rejected so that the test goes on.
// Returns a flag that tells whether it ran.
template <typename TDialog>
std::shared_ptr<bool> AnswerModal(std::function<void(TDialog&)> answer) {
  auto ran = std::make_shared<bool>(false);
  auto* watch = new QTimer(QCoreApplication::instance());
  watch->setInterval(0);
  QObject::connect(watch, &QTimer::timeout, watch, [watch, answer, ran] {
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    watch->stop();
    watch->deleteLater();
    *ran = true;
    QPointer<TDialog> open(dialog);
    answer(*dialog);
    if (open && open->isVisible()) open->reject();
  });
  watch->start();
  return ran;
}

}  // namespace moravane::testing
