#pragma once
// Until the parameters editor is part of the program: the editor's operation as a stand-in that
// accepts the working settings as they are, as if the user pressed OK at once.

#include <QWidget>

#include "model/map_header.h"
#include "platform/dialogs.h"
#include "render/view_net.h"

namespace moravane {

bool EditParametersStandIn(QWidget* parent, TViewNet& viewNet, TMapHeader& workHeader, TDialogs& dialogs);

}  // namespace moravane
