#include "app/ui/hint_switch.h"

#include <QCoreApplication>
#include <QEvent>

namespace moravane {
namespace {

// Swallows the tool-tip events of every widget while hints are off.
class THintFilter final : public QObject {
 public:
  explicit THintFilter(QObject* parent) : QObject(parent) { setObjectName(kName); }
  static constexpr const char* kName = "MoravaneHintSwitch";
  bool Shown = true;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!Shown && event->type() == QEvent::ToolTip) return true;
    return QObject::eventFilter(watched, event);
  }
};

THintFilter* Filter(bool create) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  // Only this file makes an object of that name.
  auto* filter = static_cast<THintFilter*>(app->findChild<QObject*>(THintFilter::kName, Qt::FindDirectChildrenOnly));
  if (!filter && create) {
    filter = new THintFilter(app);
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
  return !filter || filter->Shown;
}

}  // namespace moravane
