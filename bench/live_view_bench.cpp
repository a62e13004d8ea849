// Flying the desktop program's view: a drag across the picture of a 1025 x 1025 map at 800 x 600,
// replayed as the mouse sends it (an event every 8 ms for 2 s, 4 pixels apart) and drawn as the
// main window draws it: each drawing starts from the latest view once the events waiting have
// been taken in, and none waits in a queue. Counters: the pictures a second while dragging
// ("fps") and the time from the last event to the picture of the last view ("final_ms").
// Targets: 25 pictures a second on 15 cores, 10 on 2. The baseline is one picture of the first
// view, drawn alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/view_navigator.h"
#include "model/codes.h"
#include "model/landscape_generator.h"
#include "render/view_net.h"

namespace {

using namespace moravane;
using TClock = std::chrono::steady_clock;

constexpr int kEvents = 250;
constexpr auto kEventGap = std::chrono::milliseconds(8);
constexpr int kPixelsPerEvent = 4;

TViewNet& Net() {
  static TViewNet* net = [] {
    auto* n = new TViewNet();
    if (!GenerateLandscape(*n, {1025, 7})) std::abort();
    n->SetPictureSize(800, 600);
    n->ControlSize = {800, 600};
    n->SkySeed = 12345;
    n->Header.ColourScheme = kSchemeSummer;
    n->Header.Background = kBackgroundSkyBlue;
    n->Header.DrawOverlays = 0;
    n->Header.DrawMapText = 0;
    n->Header.GridColour = kGridNone;
    return n;
  }();
  return *net;
}

void BM_LiveDrag(benchmark::State& state) {
  TViewNet& net = Net();
  net.ProjectionThreads = static_cast<int>(state.range(0));
  const TViewNavigator navigator(net);
  const TMapHeader start = net.Header;
  double fps = 0, finalMs = 0, frames = 0;
  for (auto _ : state) {
    net.Header = start;
    int taken = 0;  // events taken into the view so far
    int drawn = 0;
    const TClock::time_point begin = TClock::now();
    const TClock::time_point lastEvent = begin + kEventGap * (kEvents - 1);
    while (true) {
      // The events that have arrived by now, all at once: the view is the latest one.
      const auto due = static_cast<int>((TClock::now() - begin) / kEventGap) + 1;
      const int arrived = std::min(due, kEvents);
      for (; taken < arrived; ++taken) navigator.Orbit(net.Header, kPixelsPerEvent, taken % 2 == 0 ? 1 : -1);
      if (!net.Render()) state.SkipWithError("render failed");
      ++drawn;
      if (taken == kEvents) break;
      // An idle window waits for the next event.
      std::this_thread::sleep_until(begin + kEventGap * taken);
    }
    const TClock::time_point end = TClock::now();
    frames = drawn;
    fps = drawn / std::chrono::duration<double>(end - begin).count();
    finalMs = std::chrono::duration<double, std::milli>(end - lastEvent).count();
  }
  state.counters["fps"] = fps;
  state.counters["final_ms"] = finalMs;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LiveDrag)->Arg(0)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineOnePicture(benchmark::State& state) {
  TViewNet& net = Net();
  net.ProjectionThreads = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!net.Render()) state.SkipWithError("render failed");
}
BENCHMARK(BM_BaselineOnePicture)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
