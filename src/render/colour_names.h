#pragma once
// Colours by name, as colour palette tables and colour-relief files give them ("white",
// "darkorange3", "gray80").

#include <optional>
#include <string_view>

#include "render/colour_tables.h"

namespace moravane {

// The colour of a name, in any case and with any spaces ("Dark Orange" is "darkorange"); none
// for a name the table does not know.
std::optional<TRgb> ColourByName(std::string_view name);

}  // namespace moravane
