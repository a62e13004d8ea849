/*
 * Keeps the switch in a single event filter owned by the application object and found again by its
 * name. Setting and asking both go through that filter, so all windows share one flag.
 */
#include "params/ui/hint_switch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace moravane {
namespace {

class THintFilter final : public QObject {
 public:
  static constexpr const char* kName = "MoravaneHintSwitch";
  explicit THintFilter(QObject* application) : QObject(application) { setObjectName(kName); }
  bool Shown = true;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning true ends delivery here, so the widget under the mouse never receives the tool tip
    // event.
    if (!Shown && event->type() == QEvent::ToolTip) return true;
    return QObject::eventFilter(watched, event);
  }
};

// The application's filter, installed when hints are first switched.
THintFilter* Filter(bool create) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  auto* filter = app->findChild<THintFilter*>(THintFilter::kName, Qt::FindDirectChildrenOnly);
  if (filter == nullptr && create) {
    filter = new THintFilter(app);  // owned by the application
    app->installEventFilter(filter);
  }
  return filter;
}

}  // namespace

void SetHintsShown(bool shown) {
  if (THintFilter* filter = Filter(true)) filter->Shown = shown;
}

bool HintsShown() {
  const THintFilter* filter = Filter(false);
  // Asking installs nothing: with no filter there is nothing to hold hints back.
  return filter == nullptr || filter->Shown;
}

}  // namespace moravane
