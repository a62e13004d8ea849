#pragma once
// EditParameters: runs the modal "Projection Parameters" dialog over the main window's working
// header. On OK it writes the controls back into workHeader, copies it whole into viewNet.Header
// and returns true (then, with the "BMP Overlay" scheme, it says when the overlay bitmap is
// missing); on Cancel it changes nothing and returns false. The display facts come from
// viewNet.Display, the map's points from viewNet.

#include "model/map_header.h"
#include "platform/dialogs.h"
#include "render/view_net.h"

#include <QWidget>

namespace moravane {

bool EditParameters(QWidget* parent, TViewNet& viewNet, TMapHeader& workHeader, TDialogs& dialogs);

}  // namespace moravane
