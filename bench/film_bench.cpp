// A whole film as run-script makes it: the 720 pictures of a flight at 550 x 400 under "Summer"
// with the fractal sky, over a generated map of 257 x 257 and of 1025 x 1025 points, each picture
// written as a BMP file. The map is loaded once; the film runs on one core (one job, one thread)
// and then on every core (a job per core), in the same run, so that the speed-up is a ratio of
// two measurements made side by side.
//
// Targets on a machine of 15 cores: a speed-up of at least 0.8 x the cores; the 257 x 257 film in
// under 2 s and the 1025 x 1025 film in under 10 s on all cores; the peak memory of the
// 1025 x 1025 film on all cores under 1.5 GB (peak_MB, the process's high-water mark from the
// loaded map to the end of the film).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "animation/path_model.h"
#include "animation/script_runner.h"
#include "animation/view_net_copy.h"
#include "model/codes.h"
#include "model/landscape_generator.h"

namespace {

using namespace moravane;
namespace fs = std::filesystem;

struct TFilm {
  TViewNet Net;
  TFrameBuffer Script;
  std::string Folder;
};

// A map of size x size points written to a file and loaded from it, and a flight of 721 frames
// around its middle, made as the path editor makes one.
std::unique_ptr<TFilm> MakeFilm(int size) {
  auto film = std::make_unique<TFilm>();
  film->Folder = (fs::temp_directory_path() / ("moravane-film-bench-" + std::to_string(getpid()))).string();
  fs::create_directories(film->Folder);
  const std::string map = film->Folder + "/map.lem";
  {
    TNet generated;
    if (!GenerateLandscape(generated, {size, 7}) || !WriteMapFile(generated, map)) return nullptr;
  }
  if (!LoadMapFile(film->Net, map)) return nullptr;
  fs::remove(map);
  TMapHeader& h = film->Net.Header;
  h.ColourScheme = kSchemeSummer;
  h.Background = kBackgroundFractalSky;
  h.CloudDensity = 160;
  film->Net.SkySeed = 1;

  TPathModel path;
  path.Open(film->Net);
  std::vector<TWaypoint> circle;
  for (int i = 0; i < 19; ++i) {  // 16 intervals of 50 steps: more than 721 frames
    const double a = 2 * std::acos(-1.0) * i / 16;
    circle.push_back({static_cast<std::int16_t>(std::lround(160 + 110 * std::cos(a))),
                      static_cast<std::int16_t>(std::lround(160 + 110 * std::sin(a)))});
  }
  path.PlaceWaypoints(circle);
  path.Speed = "Very Slow";
  path.Height = 300;
  path.GenerateClick();
  film->Script = path.Frames;
  const std::vector<double> heights = path.SmoothHeights();
  for (std::size_t i = 0; i < heights.size(); ++i) film->Script.Frames[i].CameraZ = heights[i];
  return film;
}

// The process's peak resident memory since the last reset, in megabytes.
void ResetPeakMemory() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd >= 0) {
    (void)!write(fd, "5", 1);
    close(fd);
  }
}
double PeakMemoryMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// Seconds for the whole film, or a negative value when it failed.
double RunFilm(TFilm& film, int jobs) {
  TScriptRun run;
  run.Folder = film.Folder + "/frames";
  run.Prefix = "fly";
  run.Width = 550;
  run.Height = 400;
  run.Jobs = jobs;
  film.Net.ProjectionThreads = 1;
  fs::create_directories(run.Folder);
  const auto start = std::chrono::steady_clock::now();
  const TRunReport report = RunScript(film.Net, film.Script, run);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove_all(run.Folder);
  return report.Outcome && report.Written == MaxFrames - 1 ? seconds : -1;
}

void BM_Film(benchmark::State& state) {
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::unique_ptr<TFilm> film = MakeFilm(static_cast<int>(state.range(0)));
  if (!film) {
    state.SkipWithError("cannot make the map");
    return;
  }
  for (auto _ : state) {
    const double one = RunFilm(*film, 1);
    ResetPeakMemory();
    const double all = RunFilm(*film, cores);
    const double peak = PeakMemoryMB();
    if (one < 0 || all < 0) {
      state.SkipWithError("the film failed");
      break;
    }
    state.SetIterationTime(all);
    state.counters["one_core_s"] = one;
    state.counters["all_cores_s"] = all;
    state.counters["cores"] = cores;
    state.counters["speedup"] = one / all;
    state.counters["speedup_per_core"] = one / all / cores;  // target: at least 0.8
    state.counters["peak_MB"] = peak;
  }
  fs::remove_all(film->Folder);
}
BENCHMARK(BM_Film)->Arg(257)->Arg(1025)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// What a worker's own net of the 1025 x 1025 map costs: a copy of the loaded net, against reading
// the map again from bytes already in memory (the baseline).
void BM_WorkerNet(benchmark::State& state) {
  TNet generated;
  if (!GenerateLandscape(generated, {1025, 7})) return state.SkipWithError("cannot make the map");
  TMemoryStream bytes;
  if (!WriteMap(generated, bytes)) return state.SkipWithError("cannot write the map");
  TViewNet source;
  bytes.Rewind();
  if (!source.LoadFromStream(bytes)) return state.SkipWithError("cannot load the map");
  for (auto _ : state) {
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(CopyViewNet(source));
    } else {
      TViewNet loaded;
      bytes.Rewind();
      if (!loaded.LoadFromStream(bytes)) state.SkipWithError("cannot load the map");
    }
  }
  state.SetLabel(state.range(0) == 0 ? "copy" : "load from memory");
}
BENCHMARK(BM_WorkerNet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
