// The "Fractal sky" background on an 800 x 600 true-colour picture, with clouds and without, against
// a baseline in the same run: one flat fill of the same picture. The sky reads or writes every
// pixel of the sky and the ground a few times, so a few fills' worth is what it should cost.
#include <benchmark/benchmark.h>

#include "render/view_net.h"

namespace {

using namespace moravane;

void Prepare(TViewNet& net, int density) {
  net.SetPictureSize(800, 600);
  net.Header.Magnification = 50;
  net.Header.CloudDensity = static_cast<std::int16_t>(density);
  net.VirtualWidth = 800;
  net.VirtualHeight = 600;
  net.SkySeed = 12345;
}

void BM_FillPicture(benchmark::State& state) {
  TViewNet net;
  Prepare(net, 0);
  for (auto _ : state) {
    net.Picture.Fill(Rgb(255, 255, 255));
    benchmark::DoNotOptimize(net.Picture.Data());
  }
}
BENCHMARK(BM_FillPicture)->Unit(benchmark::kMicrosecond);

void BM_FractalSky(benchmark::State& state) {
  TViewNet net;
  Prepare(net, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    net.DrawFractalSky(nullptr);
    benchmark::DoNotOptimize(net.Picture.Data());
  }
}
// 0: the plain gradients; 160: with clouds.
BENCHMARK(BM_FractalSky)->ArgName("density")->Arg(0)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace
