#pragma once
// The program's icon (the picture installed for the desktop, built into the program).

#include <QIcon>

namespace moravane {

QIcon ProgramIcon();

}  // namespace moravane
