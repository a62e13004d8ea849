#include "render/overlay_plan.h"

#include <algorithm>

#include "gfx/canvas.h"

namespace moravane {
namespace {

constexpr TColour kWhite = Rgb(255, 255, 255);

// The colours a plan of the objects holds, as a true-colour plan stores them: white and each
// object's pen colour without its kind byte. None when there are more than a colour table holds.
std::vector<TColour> PlanColours(const std::vector<std::unique_ptr<TGraphObject>>& objects) {
  std::vector<TColour> colours{kWhite};
  for (const auto& object : objects) {
    const TColour c = PlainOf(object->Record.Colour);
    if (std::find(colours.begin(), colours.end(), c) != colours.end()) continue;
    if (colours.size() == TLogPalette::kEntryCount) return {};
    colours.push_back(c);
  }
  return colours;
}

// Whether an indexed plan stores every colour exactly: each is an entry of its table. Plain and
// palette-relative colours alike go to their nearest entry, which is then the colour itself.
bool HoldsExactly(const TBitmap& plan, const std::vector<TColour>& colours) {
  return !colours.empty() && std::all_of(colours.begin(), colours.end(), [&](TColour c) {
           return plan.ColourTable().Entry(plan.ColourTable().NearestSlot(c)) == c;
         });
}

// The same pixels in true colour.
void ToTrueColour(TBitmap& plan) {
  TBitmap wide(plan.Width(), plan.Height(), TPixelFormat::TrueColour);
  for (int y = 0; y < plan.Height(); ++y) {
    const std::uint8_t* from = plan.Row8(y);
    std::uint32_t* to = wide.Row32(y);
    for (int x = 0; x < plan.Width(); ++x) to[x] = BgrxOf(plan.ColourTable().Entry(from[x]));
  }
  plan = std::move(wide);
}

// A plan is mostly white with a few colours of lines on it, so a new one keeps a byte a pixel
// with just those colours in its table (68 MB rather than 270 for a grid of 8192 x 8192 points).
// The drape reads plain colours from it, which are then those of a true-colour plan.
void ChooseFormat(TBitmap& plan, const std::vector<TColour>& colours) {
  if (!plan.IsEmpty()) {
    if (plan.IsIndexed() && !HoldsExactly(plan, colours)) ToTrueColour(plan);
    return;
  }
  plan = colours.empty() ? TBitmap() : TBitmap(TPixelFormat::Indexed8);
  if (colours.empty()) return;
  TLogPalette table;  // the colours, then the last one again in the slots left over
  for (int i = 0; i < TLogPalette::kEntryCount; ++i)
    table.Entries[i] = EntryOf(colours[std::min(static_cast<std::size_t>(i), colours.size() - 1)]);
  plan.SetColourTable(table);
}

}  // namespace

std::int16_t OverlayPlanScale(std::int32_t cols, std::int32_t rows) {
  const std::int32_t meanSide = ((cols - 1) + (rows - 1)) / 2;
  return static_cast<std::int16_t>(meanSide > 0 ? 800 / meanSide + 1 : 1);
}

int OverlayPlanPixelBytes(const std::vector<std::unique_ptr<TGraphObject>>& objects) {
  return PlanColours(objects).empty() ? 4 : 1;
}

bool DrawOverlayPlan(TBitmap& plan, const std::vector<std::unique_ptr<TGraphObject>>& objects, std::int32_t cols,
                     std::int32_t rows, std::function<bool()> keepGoing) {
  if (objects.empty()) return true;
  ChooseFormat(plan, PlanColours(objects));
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
