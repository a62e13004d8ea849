// The "Fractal sky" background on an 800 x 600 true-colour picture, with clouds and without, and
// its row steps one by one, against a baseline in the same run: one flat fill of the same picture.
// The sky reads or writes every pixel of the sky and the ground a few times, so a few fills' worth
// is what it should cost.
#include <benchmark/benchmark.h>

#include "model/map_header.h"
#include "model/worker_pool.h"
#include "render/fractal_sky.h"
#include "util/usable_cores.h"

namespace {

using namespace moravane;

constexpr int kWidth = 800, kHeight = 600;
const TRect kSky{0, 0, kWidth, kHeight / 2}, kGround{0, kHeight / 2, kWidth, kHeight};

void BM_FillPicture(benchmark::State& state) {
  TBitmap picture(kWidth, kHeight);
  for (auto _ : state) {
    picture.Fill(Rgb(255, 255, 255));
    benchmark::DoNotOptimize(picture.Data());
  }
}
BENCHMARK(BM_FillPicture)->Unit(benchmark::kMicrosecond);

void BM_FractalSky(benchmark::State& state) {
  TBitmap picture(kWidth, kHeight);
  TMapHeader header{};
  header.Magnification = 50;
  header.CloudDensity = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) {
    DrawFractalSky(picture, header, kWidth, kHeight, 12345u, nullptr);
    benchmark::DoNotOptimize(picture.Data());
  }
}
// 0: the plain gradients; 160: with clouds.
BENCHMARK(BM_FractalSky)->ArgName("density")->Arg(0)->Arg(160)->Unit(benchmark::kMicrosecond);

// The steps of the sky's rows on their own.
void BM_SkyRows(benchmark::State& state) {
  TBitmap picture(kWidth, kHeight);
  picture.Fill(Rgb(160, 160, 160));
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: PaintSky(picture, kSky, true, nullptr); break;
      case 1: CloudPerspective(picture, kSky, 0.3, nullptr); break;
      default: PaintGround(picture, kGround, nullptr); break;
    }
    benchmark::DoNotOptimize(picture.Data());
  }
}
// 0: PaintSky over clouds; 1: CloudPerspective; 2: PaintGround.
BENCHMARK(BM_SkyRows)->ArgName("step")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The clouds' fractal over the sky of the picture, its rows painted as a wave on the threads (1:
// one row after the other); every thread count paints the same pixels.
void BM_CloudFractal(benchmark::State& state) {
  TBitmap picture(kWidth, kHeight);
  TWorkerPool pool(static_cast<int>(state.range(0)));
  const TRowRunner wave = [&](std::int64_t count, const auto& work, const auto&) {
    return pool.ForChunks(count, 1, work, [](std::int64_t) { return true; });
  };
  for (auto _ : state) {
    picture.Fill(Rgb(160, 160, 160));
    CloudFractal(picture, kSky, 200, 32, 12345u, nullptr, state.range(0) > 1 ? wave : TRowRunner{});
    benchmark::DoNotOptimize(picture.Data());
  }
  state.counters["threads"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CloudFractal)->ArgName("threads")->Arg(1)->Arg(UsableCores())->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
