#pragma once
// `moravane-cli info`: what a map holds and how it is set to be viewed.

#include <string>

#include "model/net.h"

namespace moravane::cli {

// A readable summary of a loaded map: grid, extents, height range, every view setting by name,
// overlay objects by kind and texts.
std::string InfoText(const TNet& net, const std::string& path);
// The same as a JSON object.
std::string InfoJson(const TNet& net, const std::string& path);

}  // namespace moravane::cli
