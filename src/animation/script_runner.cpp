#include "animation/script_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "animation/view_net_copy.h"
#include "render/overlay_plan.h"
#include "util/thread_start.h"
#include "util/usable_cores.h"

namespace moravane {
namespace {

// Whether the run goes on; asked while a frame is drawn.
using TKeepGoing = std::function<bool()>;

// How often a frame's render asks the run whether to go on: at every look of the drawing (a flag
// that the jobs share), or at every 64th when asking lets the run's own display handle its
// messages, which the drawing's looks after every cell would make too much of.
enum class TAsking : unsigned { EveryLook = 0, Sometimes = 63 };

// The status a frame's render reports to: the net's own display (the desktop's drawing dialog),
// if it has one, and cancelled as well when the run is stopped.
class TFrameStatus final : public TStatus {
 public:
  TFrameStatus(std::unique_ptr<TStatus> own, const TKeepGoing& keepGoing, TAsking asking)
      : Own_(std::move(own)), KeepGoing_(keepGoing), Mask_(static_cast<unsigned>(asking)) {}

  void Show() override { Own_->Show(); }
  void SetCaption(std::string_view caption) override { Own_->SetCaption(caption); }
  void SetLine1(std::string_view text) override { Own_->SetLine1(text); }
  void SetLine2(std::string_view text) override { Own_->SetLine2(text); }
  void SetGauge(int percent) override { Own_->SetGauge(percent); }
  void Refresh() override { Own_->Refresh(); }
  void ProcessMessages() override {
    Own_->ProcessMessages();
    if (!Own_->Continue() || ((++Calls_ & Mask_) == 0 && !KeepGoing_())) Cancel();
  }

 private:
  std::unique_ptr<TStatus> Own_;
  const TKeepGoing& KeepGoing_;
  const unsigned Mask_;
  unsigned Calls_ = 0;
};

// Draws and saves frames on one net.
class TFrameDrawer {
 public:
  TFrameDrawer(TViewNet& net, const TFrameBuffer& script, const TScriptRun& run, TKeepGoing keepGoing, TAsking asking)
      : Net_(net), Script_(script), Run_(run), KeepGoing_(std::move(keepGoing)), OwnFactory_(net.StatusFactory) {
    Net_.StatusFactory = [this, asking]() -> std::unique_ptr<TStatus> {
      return std::make_unique<TFrameStatus>(MakeStatus(OwnFactory_), KeepGoing_, asking);
    };
  }
  ~TFrameDrawer() { Net_.StatusFactory = OwnFactory_; }
  TFrameDrawer(const TFrameDrawer&) = delete;
  TFrameDrawer& operator=(const TFrameDrawer&) = delete;

  TResult<void> Draw(int r) {
    PlaceFrame(Net_, Script_, r);
    if (TResult<void> drawn = Net_.Render(); !drawn) {
      TError why = drawn.TakeError();
      if (!why.IsCancelled()) why.Reason = "frame " + std::to_string(r) + ": " + why.Reason;
      return why;
    }
    const std::string name = FrameFileName(Run_.Prefix, r, Run_.Extension);
    const std::string path = Run_.Folder.empty() ? name : (std::filesystem::path(Run_.Folder) / name).string();
    return Net_.SavePicture(path, Run_.Output);
  }
  // What the last frame drew without (an overlay image, a font).
  const std::vector<std::string>& Warnings() const { return Net_.Warnings(); }

 private:
  TViewNet& Net_;
  const TFrameBuffer& Script_;
  const TScriptRun& Run_;
  const TKeepGoing KeepGoing_;
  const TStatusFactory OwnFactory_;
};

// Adds the warnings not yet in the list.
void Gather(std::vector<std::string>& into, const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings)
    if (std::find(into.begin(), into.end(), w) == into.end()) into.push_back(w);
}

// The progress of the run over its pictures.
class TRunProgress {
 public:
  TRunProgress(const TStatusFactory& factory, int total) : Status_(MakeStatus(factory)), Gauge_(*Status_), Total_(total) {
    Status_->Show();
    Status_->SetCaption("Animation");
    Status_->SetLine1("Rendering frames");
    Update(0);
  }
  void Update(int done) {
    Status_->SetLine2("Frame " + std::to_string(done) + " of " + std::to_string(Total_));
    Gauge_.Step(done, Total_);
    Status_->Refresh();
  }
  // Lets the display handle its events; false once it was cancelled.
  bool Continue() {
    Status_->ProcessMessages();
    return Status_->Continue();
  }

 private:
  std::unique_ptr<TStatus> Status_;
  TGaugeTracker Gauge_;
  int Total_;
};

TError Cancelled(int written) {
  return TError::Cancel("the run was stopped after " + std::to_string(written) + " pictures");
}

TRunReport RunOnNet(TViewNet& net, const TFrameBuffer& script, const TScriptRun& run, int first, int last,
                    TRunProgress& progress) {
  TRunReport report;
  // The run's own display is on this thread too: a cancel there stops a frame as it is drawn.
  TFrameDrawer drawer(net, script, run, [&progress] { return progress.Continue(); }, TAsking::Sometimes);
  for (int r = first; r <= last; ++r) {
    if (!progress.Continue()) {
      report.Outcome = Cancelled(report.Written);
      break;
    }
    TResult<void> drawn = drawer.Draw(r);
    Gather(report.Warnings, drawer.Warnings());
    if (!drawn) {
      report.Outcome = drawn.Error().IsCancelled() ? Cancelled(report.Written) : drawn.TakeError();
      break;
    }
    ++report.Written;
    report.Saved.push_back(r);
    if (run.OnFrame) run.OnFrame(r);
    progress.Update(report.Written);
  }
  return report;
}

TRunReport RunOnCopies(TViewNet& net, const TFrameBuffer& script, const TScriptRun& run, int first, int last,
                       int jobs, TRunProgress& progress) {
  const int threadsPerJob = ThreadsPerJob(jobs);

  std::atomic<int> next{first};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::condition_variable begin;  // all the jobs there are were started
  bool allStarted = false;
  std::vector<int> saved;            // frames saved since the calling thread last looked
  std::optional<TError> failure;     // the first reason a worker stopped
  std::vector<std::string> warnings;  // of every worker's frames, each once
  int running = 0;  // jobs started and not yet ended
  std::exception_ptr thrown;  // what the first job that threw threw (out of memory, mostly)

  auto fail = [&](TError error) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::move(error);
    stop = true;
  };
  const TKeepGoing keepGoing = [&stop] { return !stop.load(std::memory_order_relaxed); };
  // Draws frames on a job's own copy of the net until none is left or the run stops.
  auto drawFrames = [&](TViewNet& copy) {
    copy.ProjectionThreads = threadsPerJob;
    copy.StatusFactory = {};
    TFrameDrawer drawer(copy, script, run, keepGoing, TAsking::EveryLook);
    while (!stop) {
      const int r = next++;
      if (r > last) break;
      TResult<void> drawn = drawer.Draw(r);
      {
        std::lock_guard lock(mutex);
        Gather(warnings, drawer.Warnings());
      }
      if (!drawn) {
        fail(drawn.TakeError());
        break;
      }
      std::lock_guard lock(mutex);
      saved.push_back(r);
      changed.notify_one();
    }
  };
  auto work = [&] {
    {
      // A job's own helpers, started as it draws, must not take the threads of jobs still to
      // start: the system's threads go to the jobs first.
      std::unique_lock lock(mutex);
      begin.wait(lock, [&] { return allStarted; });
    }
    try {
      // The job's own net holds the map's records shared with the run's net: a job costs the
      // storage of its pictures alone.
      if (!stop) drawFrames(*ShareViewNet(net, net.Display));
    } catch (...) {
      // Told by the calling thread once the jobs are done: a message made here could find no
      // memory, and nothing may leave the thread.
      std::lock_guard lock(mutex);
      if (!thrown) thrown = std::current_exception();
      stop = true;
    }
    std::lock_guard lock(mutex);
    --running;
    changed.notify_one();
  };

  // The jobs share the font library, whose fonts are made here while no job takes memory beside
  // it: fontconfig does not survive running short.
  net.MakeTextFonts();
  // As many jobs as the system gives threads for; none at all, and the frames are drawn here.
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(jobs));
  for (int j = 0; j < jobs; ++j) {
    {
      std::lock_guard lock(mutex);
      ++running;
    }
    std::optional<std::thread> worker = TryStartThread(work);
    if (!worker) {
      std::lock_guard lock(mutex);
      --running;
      break;
    }
    workers.push_back(std::move(*worker));
  }
  {
    std::lock_guard lock(mutex);
    allStarted = true;
  }
  begin.notify_all();
  if (workers.empty()) return RunOnNet(net, script, run, first, last, progress);
  if (workers.size() < static_cast<std::size_t>(jobs)) {
    std::lock_guard lock(mutex);
    warnings.push_back("the system gave threads for " + std::to_string(workers.size()) + " of the " +
                       std::to_string(jobs) + " jobs asked for: the pictures are drawn on those");
  }

  TRunReport report;
  bool userCancelled = false;
  // However this thread leaves (an exception included), the jobs stop and are waited for. When the
  // loop below ends they have all ended already, and what they left may be read.
  struct TJoinAll {
    std::vector<std::thread>& Workers;
    std::atomic<bool>& Stop;
    ~TJoinAll() {
      Stop = true;
      for (std::thread& w : Workers) w.join();
    }
  };
  const TJoinAll joinAll{workers, stop};
  for (bool done = false; !done;) {
    std::vector<int> now;
    {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return !saved.empty() || running == 0; });
      now.swap(saved);
      done = running == 0;
    }
    for (int r : now) {
      ++report.Written;
      report.Saved.push_back(r);
      if (run.OnFrame) run.OnFrame(r);
      progress.Update(report.Written);
    }
    if (!done && !stop && !progress.Continue()) {
      userCancelled = true;
      stop = true;
    }
  }
  report.Warnings = std::move(warnings);
  if (thrown && (!failure || failure->IsCancelled())) {  // the others were stopped because of it
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      failure = TError::Failure("not enough memory for " + std::to_string(jobs) + " jobs; use fewer");
    } catch (const std::exception& e) {
      failure = TError::Failure(e.what());
    }
  }

  if (userCancelled || (failure && failure->IsCancelled())) report.Outcome = Cancelled(report.Written);
  else if (failure) report.Outcome = std::move(*failure);
  return report;
}

// "0-5, 7 and 9": the numbers as runs of consecutive ones.
std::string Runs(const std::vector<std::pair<int, int>>& runs) {
  std::string text;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) text += i + 1 == runs.size() ? " and " : ", ";
    const auto [from, to] = runs[i];
    text += std::to_string(from) + (to > from ? "-" + std::to_string(to) : "");
  }
  return text;
}

// Whether the runs are one number alone, which takes the singular.
bool OneFrame(const std::vector<std::pair<int, int>>& runs) { return runs.size() == 1 && runs[0].first == runs[0].second; }

}  // namespace

void PlaceFrame(TViewNet& net, const TFrameBuffer& script, int r) {
  const TPathFrame& f = script.Frames[static_cast<std::size_t>(r)];
  TMapHeader& h = net.Header;
  h.CameraX = f.CameraX;
  h.CameraY = f.CameraY;
  h.CameraZ = f.CameraZ;
  h.TargetX = f.TargetX;
  h.TargetY = f.TargetY;
  h.TargetZ = f.TargetZ.value_or(script.Frames[static_cast<std::size_t>(r) + 1].CameraZ);
  // Pen and brush carry over from one render to the next (a background or grid code the
  // renderer does not know keeps them): every frame is drawn as on a newly loaded map.
  net.Canvas.Restore(TCanvasState{});
}

std::string FramePrefixProblem(const std::string& prefix) {
  if (prefix.size() > kMaxFramePrefix)
    return "the prefix \"" + prefix + "\" is longer than " + std::to_string(kMaxFramePrefix) + " characters";
  if (prefix.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    return "the prefix \"" + prefix + "\" may not hold a path separator";
  return {};
}

std::string FrameFileName(const std::string& prefix, int frame, const std::string& extension) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", frame);
  return prefix + digits + extension;
}

std::uint64_t JobMemory(const TViewNet& net, int threads) {
  // A job shares the map's records and its relief light with the others; what it holds of its own
  // is what drawing a picture needs: the points' screen states, a mark per cell, the polygons of
  // the cells on the view's edge, the cells of each part of the picture when it draws on several
  // threads, the picture, and the overlay objects' plan when the map drapes them. A few megabytes
  // more for the sky, fonts, texts and the overlay image.
  constexpr std::uint64_t kEdgeBytesPerCell = 1, kPartBytesPerCell = 8, kOtherBytes = std::uint64_t{16} << 20;
  const std::uint64_t points = static_cast<std::uint64_t>(net.PointCount());
  const std::uint64_t cells = static_cast<std::uint64_t>(net.CellCount());
  const std::uint64_t pixelBytes = net.Picture.IsIndexed() ? 1 : 4;
  std::uint64_t bytes = points * kPointStateBytes + cells * (1 + kEdgeBytesPerCell) +
                        static_cast<std::uint64_t>(net.Picture.Width()) * net.Picture.Height() * pixelBytes +
                        kOtherBytes;
  if (ThreadsOrCores(threads) > 1) bytes += cells * kPartBytesPerCell;
  if (DrawsOverlays(net.Header) && !net.Overlays.empty()) {
    const std::uint64_t scale = static_cast<std::uint64_t>(OverlayPlanScale(net.Header.GridCols, net.Header.GridRows));
    bytes += static_cast<std::uint64_t>(std::max(net.Header.GridCols - 1, 0)) * scale *
             static_cast<std::uint64_t>(std::max(net.Header.GridRows - 1, 0)) * scale *
             static_cast<std::uint64_t>(OverlayPlanPixelBytes(net.Overlays));
  }
  return bytes;
}

int JobsForMemory(int jobs, std::uint64_t each, std::optional<std::uint64_t> available) {
  if (jobs <= 1 || !available || each == 0) return jobs;
  return static_cast<int>(std::clamp<std::uint64_t>(*available / each, 1, static_cast<std::uint64_t>(jobs)));
}

int ThreadsPerJob(int jobs) { return std::max(1, UsableCores() / std::max(jobs, 1)); }

std::uint64_t MemoryForJobs(std::uint64_t available) { return available / 4 * 3; }

int JobsForNet(const TViewNet& net, int jobs, std::optional<std::uint64_t> available) {
  if (available) available = MemoryForJobs(*available);
  // Fewer jobs draw on more threads each, which takes a little more memory a job.
  for (int fit = jobs;;) {
    const int fewer = JobsForMemory(fit, JobMemory(net, ThreadsPerJob(fit)), available);
    if (fewer == fit) return fit;
    fit = fewer;
  }
}

std::string CompleteFrames(std::vector<int> saved, int first) {
  if (saved.empty()) return "no picture is complete";
  std::sort(saved.begin(), saved.end());
  saved.erase(std::unique(saved.begin(), saved.end()), saved.end());
  std::vector<std::pair<int, int>> complete, missing;
  int next = first;  // the first frame not yet accounted for
  for (int r : saved) {
    if (r > next) missing.push_back({next, r - 1});
    if (!complete.empty() && complete.back().second == r - 1) complete.back().second = r;
    else complete.push_back({r, r});
    next = r + 1;
  }
  const bool one = OneFrame(complete);
  std::string text = (one ? "frame " : "frames ") + Runs(complete) + (one ? " is" : " are") + " complete";
  if (!missing.empty()) text += "; " + Runs(missing) + (OneFrame(missing) ? " is" : " are") + " missing";
  return text;
}

TRunReport RunScript(TViewNet& net, const TFrameBuffer& script, const TScriptRun& run, const TStatusFactory& progress) {
  TRunReport report;
  if (script.LastFrame == 0) {
    report.Outcome = TError::Failure("No valid script loaded");
    return report;
  }
  if (std::string problem = FramePrefixProblem(run.Prefix); !problem.empty()) {
    report.Outcome = TError::Failure(problem);
    return report;
  }
  const int pictures = std::min<int>(script.LastFrame, MaxFrames - 1);  // frame r + 1 gives r's target height
  const int first = std::max(run.First, 0);
  const int last = run.Last < 0 ? pictures - 1 : std::min(run.Last, pictures - 1);
  if (first > last) return report;  // an empty script, or a slice beyond it

  if (!net.SetPictureSize(run.Width, run.Height)) {
    report.Outcome = TError::Failure("a picture of " + std::to_string(run.Width) + " x " +
                                     std::to_string(run.Height) + " pixels cannot be made");
    return report;
  }
  // Every picture goes into the folder as it was when the run began, whatever its name leads to
  // later: pictures are written relative to this descriptor of it.
  TResult<TOutputFolder> folder = TOutputFolder::Open(run.Folder.empty() ? std::string(".") : run.Folder);
  if (!folder) {
    report.Outcome = folder.TakeError();
    return report;
  }
  TScriptRun into = run;
  into.Output.Folder = folder.Value().Descriptor();
  TRunProgress status(progress, last - first + 1);
  const int jobs = std::min(run.Jobs, last - first + 1);
  // Shadows and sky view depend on the light and the vertical scale, not on the camera: worked
  // out once for the whole run, before the frames' nets share them.
  if (jobs > 1)
    if (TResult<void> prepared = net.PrepareRelief(); !prepared) {
      report.Outcome = prepared.Error().IsCancelled() ? Cancelled(0) : prepared.TakeError();
      return report;
    }
  return jobs <= 1 ? RunOnNet(net, script, into, first, last, status)
                   : RunOnCopies(net, script, into, first, last, jobs, status);
}

}  // namespace moravane
