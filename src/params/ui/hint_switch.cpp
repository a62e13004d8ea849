#include "params/ui/hint_switch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace moravane {
namespace {

constexpr const char* kSwitchName = "moravaneHintSwitch";

class THintFilter : public QObject {
 public:
  explicit THintFilter(QObject* application) : QObject(application) { setObjectName(kSwitchName); }
  bool Shown = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!Shown && event->type() == QEvent::ToolTip) return true;
    return QObject::eventFilter(watched, event);
  }
};

// The application's filter, installed at the first use.
THintFilter* Filter() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  if (auto* existing = app->findChild<THintFilter*>(kSwitchName, Qt::FindDirectChildrenOnly)) return existing;
  auto* filter = new THintFilter(app);  // owned by the application
  app->installEventFilter(filter);
  return filter;
}

}  // namespace

void SetHintsShown(bool shown) {
  if (THintFilter* filter = Filter()) filter->Shown = shown;
}

bool HintsShown() {
  const THintFilter* filter = Filter();
  return filter != nullptr && filter->Shown;
}

}  // namespace moravane
