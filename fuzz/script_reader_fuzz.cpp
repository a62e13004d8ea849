// Feeds arbitrary text to the animation script reader: it must stop or finish without reading out
// of bounds, with at most MaxFrames finite frames and a stop line among the lines it read; the
// frames it gives, written and read again, read the same way again and come back unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "animation/script_file.h"

namespace {

bool Finite(const moravane::TPathFrame& f) {
  return std::isfinite(f.CameraX) && std::isfinite(f.CameraY) && std::isfinite(f.CameraZ) &&
         std::isfinite(f.TargetX) && std::isfinite(f.TargetY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace moravane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto frames = std::make_unique<TFrameBuffer>();
  const TScriptEnd end = ParseScript(text, *frames);
  const int count = frames->Count();
  if (count < 0 || count > MaxFrames) std::abort();
  if (end.BadLine < 0 || end.UnreadLine < 0 || end.Truncated) std::abort();
  if (end.BadLine > 0 && end.UnreadLine > 0) std::abort();  // a bad line ends the script
  if (end.UnreadLine > 0 && count != MaxFrames) std::abort();
  if (end.BadLine > 0 && count == 0) std::abort();  // the bad line is a frame
  for (int i = 0; i < count; ++i)
    if (!Finite(frames->Frames[static_cast<std::size_t>(i)])) std::abort();
  if ((end.BadLine > 0 || end.UnreadLine > 0) == ScriptEndWarning("x.srp", end, *frames).empty()) std::abort();

  // Written, the frames keep 15 digits: read back they are the frames of that text, which the
  // writer gives again.
  const std::string written = ScriptText(frames->Frames.data(), count);
  auto again = std::make_unique<TFrameBuffer>();
  if (!(ParseScript(written, *again) == TScriptEnd{}) || again->Count() != count) std::abort();
  const std::string rewritten = ScriptText(again->Frames.data(), count);
  auto third = std::make_unique<TFrameBuffer>();
  if (!(ParseScript(rewritten, *third) == TScriptEnd{}) || third->Count() != count) std::abort();
  for (int i = 0; i < count; ++i)
    if (!(third->Frames[static_cast<std::size_t>(i)] == again->Frames[static_cast<std::size_t>(i)])) std::abort();
  return 0;
}
