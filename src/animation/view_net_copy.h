#pragma once
// Copies of a loaded view net: the same map (header, points, cells, overlay objects, texts, where
// it was loaded from) and the same picture settings, without reading the map again.

#include <functional>
#include <memory>

#include "render/view_net.h"

namespace moravane {

// The copy draws the same pictures as the original. Its progress display is the caller's to set.
std::unique_ptr<TViewNet> CopyViewNet(const TViewNet& source);
// The same for another display (a 256-colour one for a true-colour net, say): the same map and
// settings, pictures in that display's format. keepGoing, when given, is asked between stretches
// of the points and cells (a large map's take a second or more); false stops the copy, and there
// is then no copy (null).
std::unique_ptr<TViewNet> CopyViewNet(const TViewNet& source, const TDisplay& display,
                                      const std::function<bool()>& keepGoing = {});
// A net for one job of a film: the same settings as a copy, with the source's points and cells
// shared rather than copied (T3DObject::ShareGrid), so that it costs only what drawing its pictures
// needs. Neither net may change the map's records while the other draws.
std::unique_ptr<TViewNet> ShareViewNet(const TViewNet& source, const TDisplay& display);

}  // namespace moravane
