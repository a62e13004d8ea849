#pragma once
// The plan of overlay objects: a bitmap that covers the whole grid in plan view, into which every
// render draws the map's overlay objects before they are draped over the cells.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/bitmap.h"
#include "model/graph_object.h"

namespace moravane {

// Pixels of the plan per grid step, about 800 along the grid's mean side:
// 800 div (((cols - 1) + (rows - 1)) div 2) + 1.
std::int16_t OverlayPlanScale(std::int32_t cols, std::int32_t rows);

// The bytes a pixel of a new plan of the objects takes: 1 when their colours fit a colour table
// (as they do but on a map of more than 255 pen colours), else 4.
int OverlayPlanPixelBytes(const std::vector<std::unique_ptr<TGraphObject>>& objects);

// Draws the objects, in their order, on plan at OverlayPlanScale, sizing the plan to
// (cols - 1) x (rows - 1) grid steps first. The plan is not cleared: a new plan starts white, and
// a render draws the same objects over what the last one left. Without objects the plan is left
// as it is (a new one stays empty). keepGoing, when given, is asked every millisecond or so of
// drawing (within an object too); false when it said no and the drawing stopped.
bool DrawOverlayPlan(TBitmap& plan, const std::vector<std::unique_ptr<TGraphObject>>& objects, std::int32_t cols,
                     std::int32_t rows, std::function<bool()> keepGoing = {});

}  // namespace moravane
