// How the cost grows with the map and with the picture, the table of the README's performance
// section:
// - generated maps of 257 x 257 to 8192 x 8192 points, loaded from the bytes of their map file
//   (as the page cache holds them), then drawn at 800 x 600 under "Summer" on white on one thread
//   and on every core, with the memory that load and picture take together (bytes_per_point: the
//   growth of the resident set from before the load to after the picture, all that the picture
//   made still held, as a film and the desktop program hold it);
// - a 1025 x 1025 map drawn at 275 x 200 to 3840 x 2160 on every core and on one thread.
// Each series is fitted to a straight line, time = fixed + per cell (or per pixel) x count, told
// after the table with the largest deviation of a measurement from it (fitted to the relative
// deviations, so that small maps count as much as large ones). Every figure is the
// fastest of three repetitions: on a shared machine the mean mostly measures the others.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/codes.h"
#include "model/landscape_generator.h"
#include "render/view_net.h"

namespace {

using namespace moravane;

const int kMapSides[] = {257, 513, 1025, 2049, 4097, 8192};
struct TPictureSize {
  int Width, Height;
};
const TPictureSize kPictureSizes[] = {{275, 200}, {550, 400}, {800, 600}, {1920, 1080}, {3840, 2160}};
constexpr int kPictureSeriesSide = 1025;

// Bytes the process holds in memory now.
double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The map file of one size, made once and kept while benchmarks of that size run (the sizes are
// run one after the other), and a net loaded from it for the pictures.
class TMapOfSide {
 public:
  static TMapOfSide& Get(int side) {
    static std::unique_ptr<TMapOfSide> held;
    if (!held || held->Side_ != side) {
      held.reset();  // the last size's memory goes first
      held.reset(new TMapOfSide(side));
    }
    return *held;
  }
  const std::vector<std::uint8_t>& Bytes() const { return File_.Bytes(); }
  // The loaded net, drawn at the size; bytesPerPoint is what load and the first picture took.
  TViewNet& Net(const TPictureSize& size, int threads) {
    if (!Net_) {
      const double before = ResidentBytes();
      Net_ = std::make_unique<TViewNet>();
      TMemoryStream stream(File_.Bytes());
      if (!Net_->LoadFromStream(stream)) std::abort();
      Configure(*Net_, size, threads);
      if (!Net_->Render()) std::abort();
      BytesPerPoint_ = (ResidentBytes() - before) / Net_->PointCount();
    }
    Configure(*Net_, size, threads);
    return *Net_;
  }
  double BytesPerPoint() const { return BytesPerPoint_; }

 private:
  explicit TMapOfSide(int side) : Side_(side) {
    TNet generated;
    if (!GenerateLandscape(generated, {side, 7}) || !WriteMap(generated, File_)) std::abort();
  }
  static void Configure(TViewNet& net, const TPictureSize& size, int threads) {
    net.Header.ColourScheme = kSchemeSummer;
    net.Header.Background = kBackgroundWhite;
    net.Header.DrawOverlays = 0;
    net.Header.DrawMapText = 0;
    net.Header.GridColour = kGridNone;
    net.ProjectionThreads = threads;
    if (!net.SetPictureSize(size.Width, size.Height)) std::abort();
  }

  int Side_;
  TMemoryStream File_;
  std::unique_ptr<TViewNet> Net_;
  double BytesPerPoint_ = 0;
};

void BM_Load(benchmark::State& state, int side) {
  TMapOfSide& map = TMapOfSide::Get(side);
  for (auto _ : state) {
    state.PauseTiming();
    TMemoryStream stream(map.Bytes());
    state.ResumeTiming();
    TNet net;
    if (TResult<void> loaded = net.LoadFromStream(stream); !loaded) state.SkipWithError(loaded.Error().Message().c_str());
  }
  state.counters["cells"] = static_cast<double>(side - 1) * (side - 1);
}

void BM_Picture(benchmark::State& state, int side, TPictureSize size, int threads) {
  TViewNet& net = TMapOfSide::Get(side).Net(size, threads);
  for (auto _ : state)
    if (!net.Render()) state.SkipWithError("render failed");
  state.counters["cells"] = static_cast<double>(net.CellCount());
  state.counters["pixels"] = static_cast<double>(size.Width) * size.Height;
  state.counters["bytes_per_point"] = TMapOfSide::Get(side).BytesPerPoint();
}

// Prints the table as the console does, then a straight line fitted to each series: the runs of
// one name before its last "/", against their counter "cells" or "pixels".
class TFitReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> fastest;
    for (const Run& run : runs)
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")) fastest.push_back(run);
    ConsoleReporter::ReportRuns(fastest);
    for (const Run& run : fastest) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const std::string series = name.substr(0, name.rfind('/'));
      const auto count = run.counters.find(series.rfind("picture_size", 0) == 0 ? "pixels" : "cells");
      if (count == run.counters.end()) continue;
      Series_[series].push_back({count->second, run.GetAdjustedRealTime()});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nFitted growth, time = fixed + slope x count (the fastest of the repetitions):\n");
    for (const auto& [series, points] : Series_) {
      if (points.size() < 2) continue;
      // Least squares of the relative deviations (each measurement weighed by 1 / time^2), so that
      // the small maps count as much as the large ones.
      double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (const auto& [x, y] : points) {
        const double w = 1 / (y * y);
        n += w, sx += w * x, sy += w * y, sxx += w * x * x, sxy += w * x * y;
      }
      const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), fixed = (sy - slope * sx) / n;
      double worst = 0;
      for (const auto& [x, y] : points) worst = std::max(worst, std::abs(fixed + slope * x - y) / y);
      const bool pixels = series.rfind("picture_size", 0) == 0;
      std::printf("  %-26s %9.2f ms + %7.2f ns per %s   (largest deviation %.0f %%)\n", series.c_str(), fixed,
                  slope * 1e6, pixels ? "pixel" : "cell ", worst * 100);
    }
  }

 private:
  std::map<std::string, std::vector<std::pair<double, double>>> Series_;  // (count, ms)
};

template <typename... TArgs>
void Register(const std::string& name, void (*function)(benchmark::State&, TArgs...), TArgs... args) {
  benchmark::RegisterBenchmark(name.c_str(), function, args...)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(3)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ReportAggregatesOnly();
}

}  // namespace

int main(int argc, char** argv) {
  // Every large block straight from the system and back to it when freed, so that the resident
  // set grows by what a map and its picture take, not by what an earlier size left behind.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
  // One size after the other, so that each map is made once.
  for (int side : kMapSides) {
    const std::string s = "/" + std::to_string(side);
    Register("load" + s, BM_Load, side);
    // All cores first: the memory is measured at the first picture, and all cores need the most.
    Register("picture_all_cores" + s, BM_Picture, side, TPictureSize{800, 600}, 0);
    Register("picture_one_thread" + s, BM_Picture, side, TPictureSize{800, 600}, 1);
  }
  for (int threads : {0, 1})
    for (const TPictureSize& size : kPictureSizes)
      Register(std::string(threads == 0 ? "picture_size_all_cores/" : "picture_size_one_thread/") +
                   std::to_string(size.Width) + "x" + std::to_string(size.Height),
               BM_Picture, kPictureSeriesSide, size, threads);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TFitReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
