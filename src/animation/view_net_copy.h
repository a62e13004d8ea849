#pragma once
// A copy of a loaded view net for a worker that renders frames of the same film on its own core:
// the same map (header, points, cells, overlay objects, texts, where it was loaded from) and the
// same picture settings, without reading the map again.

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

}  // namespace moravane
