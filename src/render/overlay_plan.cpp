#include "render/overlay_plan.h"

#include "gfx/canvas.h"

namespace moravane {

std::int16_t OverlayPlanScale(std::int32_t cols, std::int32_t rows) {
  const std::int32_t meanSide = ((cols - 1) + (rows - 1)) / 2;
  return static_cast<std::int16_t>(meanSide > 0 ? 800 / meanSide + 1 : 1);
}

bool DrawOverlayPlan(TBitmap& plan, const std::vector<std::unique_ptr<TGraphObject>>& objects, std::int32_t cols,
                     std::int32_t rows, std::function<bool()> keepGoing) {
  if (objects.empty()) return true;
  const std::int16_t scale = OverlayPlanScale(cols, rows);
  plan.SetSize((cols - 1) * scale, (rows - 1) * scale);
  TCanvas canvas(plan);
  canvas.SetKeepGoing(std::move(keepGoing));
  for (const auto& object : objects) {
    object->Draw(canvas, scale);
    if (canvas.Stopped()) return false;
  }
  return true;
}

}  // namespace moravane
