#include "app/ui/program_icon.h"

// The icon is a resource of this static library; a program linking it must register the
// resource itself (Q_INIT_RESOURCE names a function outside every namespace).
static void InitProgramResources() { Q_INIT_RESOURCE(moravane); }

namespace moravane {

QIcon ProgramIcon() {
  InitProgramResources();
  return QIcon(QStringLiteral(":/moravane/moravane.png"));
}

}  // namespace moravane
