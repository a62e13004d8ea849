/*
 * Makes flight paths and renders films from them for Python. A script, from a file or an array,
 * becomes a frame buffer; its range of pictures is checked, and then the film is either drawn
 * lazily, one picture per request, or written into a folder by parallel jobs. Both ways work on a
 * private copy of the map taken under the map's lock. Long work runs with the GIL released, and
 * its errors and warnings are carried out and raised once the GIL is held again.
 */
#include "py_film.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "animation/path_model.h"
#include "animation/script_file.h"
#include "animation/script_runner.h"
#include "animation/view_net_copy.h"
#include "model/codes.h"
#include "model/companion.h"
#include "params/view_settings.h"
#include "platform/available_memory.h"
#include "platform/clock.h"
#include "platform/file_output.h"
#include "platform/picture_file.h"
#include "py_arrays.h"
#include "py_errors.h"
#include "py_interrupt.h"
#include "py_map.h"
#include "py_values.h"
#include "util/usable_cores.h"

namespace moravane::python {
namespace py = pybind11;
namespace fs = std::filesystem;
namespace {

constexpr const char* kSpeeds[] = {"Very Slow", "Slow", "Moderate", "Fast", "Very Fast"};

// The frames of a script as film() takes it: a script file, or an array of frames (camera x, y, z,
// target x, y), one a row.
struct TScript {
  std::unique_ptr<TFrameBuffer> Frames = std::make_unique<TFrameBuffer>();
  std::string Path;  // the file, if it came from one
};

// Accepts a path or an array and gives back a buffer of at least two frames, or raises. A script
// file's failure is an OSError, a bad array a ValueError.
TScript ScriptOf(const py::object& script) {
  TScript s;
  if (py::isinstance<py::str>(script) || py::hasattr(script, "__fspath__")) {
    s.Path = py::module_::import("os").attr("fspath")(script).cast<std::string>();
    TResult<TScriptEnd> read = LoadScriptFile(s.Path, *s.Frames);
    if (!read) RaiseFileError(read.Error());
    if (const std::string warning = ScriptEndWarning(s.Path, read.Value(), *s.Frames); !warning.empty()) Warn(warning);
  } else {
    py::array a = py::module_::import("numpy").attr("asarray")(script, "float64");
    if (a.ndim() != 2 || a.shape(1) != 5)
      RaiseValueError("script: expected a script file or frames of camera x, y, z and target x, y (n x 5), got an "
                      "array of shape " + Repr(a.attr("shape")));
    // Checked before the copy, because the buffer has a fixed capacity.
    if (a.shape(0) > MaxFrames)
      RaiseValueError("script: " + std::to_string(a.shape(0)) + " frames; a script holds at most " +
                      std::to_string(MaxFrames));
    const auto rows = a.unchecked<double, 2>();
    for (py::ssize_t r = 0; r < rows.shape(0); ++r)
      s.Frames->Frames[static_cast<std::size_t>(r)] = {rows(r, 0), rows(r, 1), rows(r, 2), rows(r, 3), rows(r, 4)};
    // LastFrame is an index, not a count: an array of 0 rows gives -1 and one of a single row
    // gives 0, which the two checks below refuse.
    s.Frames->LastFrame = static_cast<std::int16_t>(a.shape(0) - 1);
  }
  if (s.Frames->LastFrame < 0) RaiseValueError("script: the script holds no frames; nothing rendered");
  // A picture takes its camera height from the frame after its own, so n frames make n - 1
  // pictures.
  if (s.Frames->LastFrame == 0) RaiseValueError("script: No valid script loaded (one frame makes no picture)");
  return s;
}

// The frames of a script as an n x 5 array.
py::array_t<double> FramesArray(const TFrameBuffer& frames) {
  py::array_t<double> a({frames.Count(), 5});
  auto rows = a.mutable_unchecked<2>();
  for (int r = 0; r < frames.Count(); ++r) {
    const TPathFrame& f = frames.Frames[static_cast<std::size_t>(r)];
    rows(r, 0) = f.CameraX, rows(r, 1) = f.CameraY, rows(r, 2) = f.CameraZ, rows(r, 3) = f.TargetX,
           rows(r, 4) = f.TargetY;
  }
  return a;
}

// Checks the arguments, generates the path under the map's lock and returns its frames, writing
// the script and the plan on the way if asked. The returned frames are parsed back from the
// script's text, so they carry the same rounding as a film made from the file.
py::array_t<double> MakePath(TPyMap& map, const py::object& waypoints, const std::optional<fs::path>& output,
                             bool pixels, int box, const std::string& speed, int height, int minHeight,
                             const std::optional<fs::path>& plan) {
  // A string is a sequence to Python too, and without the second test its characters would be
  // taken for vertices.
  if (!py::isinstance<py::sequence>(waypoints) || py::isinstance<py::str>(waypoints))
    RaiseValueError("waypoints: expected a sequence of (x, y) vertices, got " + Repr(waypoints));
  std::vector<TPathPoint> points;
  for (const py::object vertex : py::reinterpret_borrow<py::sequence>(waypoints)) {
    const std::vector<double> xy = Numbers(vertex, 2, "waypoints");
    points.push_back({xy[0], xy[1]});
  }
  CheckSetting(CheckRange("box", box, 16, 4096));
  CheckSetting(CheckRange("height", height, 0, 9999));
  CheckSetting(CheckRange("min_height", minHeight, 0, 9999));
  if (std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) == std::end(kSpeeds))
    RaiseValueError("speed: unknown value \"" + speed +
                    "\"; use one of \"Very Slow\", \"Slow\", \"Moderate\", \"Fast\", \"Very Fast\"");

  TResult<std::vector<TWaypoint>> placed = TError{};
  TResult<void> saved;
  TFrameBuffer frames;
  {
    py::gil_scoped_release release;
    // The GIL is let go before the lock is waited for. In the other order this thread could hold
    // the GIL while waiting for a thread that has the lock and needs the GIL, and neither would go
    // on.
    std::lock_guard lock(map.Lock());
    TPathModel path;
    path.Open(map.Net(), box);
    // Depends on the model being open, since the waypoints are placed within its path box. A
    // refusal skips the generation and the writing, and is raised below once the GIL is back.
    placed = BoxWaypoints(points, pixels, map.Net().Header, path.PathBox());
    if (placed) {
      path.Height = height;
      path.MinHeight = minHeight;
      path.Speed = speed;
      path.PlaceWaypoints(placed.Value());
      path.GenerateClick();
      // The frames as the script file holds them, so that a film of them is that of the file.
      const std::vector<double> heights = path.SmoothHeights();
      ParseScript(ScriptText(path.Frames.Frames.data(), path.Frames.Count(), heights.data()), frames);
      // The script and the plan are one result, both written or neither, never over the map.
      std::vector<TOutputMember> members;
      if (output) members.push_back({output->string(), path.ScriptWriter()});
      if (plan) members.push_back({plan->string(), PictureWriter(path.Box(), plan->string())});
      TOutputOptions options;
      options.Inputs = IdentifyInputs({map.Net().Source.Path});
      // With neither output nor plan nothing is written, and saved keeps its initial success.
      if (!members.empty()) saved = WriteOutputFiles(members, options);
    }
  }
  if (!placed) RaiseValueError("waypoints: " + placed.Error().Reason);
  if (!saved) RaiseFileError(saved.Error());
  return FramesArray(frames);
}

// The pictures first..last of a script (last -1: to the end) as the film gives them.
struct TFrameRange {
  int First = 0, Last = 0;
};

// Pictures are numbered from 0 and LastFrame is their count: 100 frames give LastFrame 99 and
// pictures 0 to 98. So first may be 98 but not 99, and a last of 500 is cut to 98. A first out of
// range is an error, while a last beyond the end is not.
TFrameRange RangeOf(const TFrameBuffer& frames, int first, std::optional<int> last) {
  const int pictures = frames.LastFrame;
  if (first < 0 || first >= pictures)
    RaiseValueError("first: the script has " + std::to_string(pictures) + " pictures, 0 to " +
                    std::to_string(pictures - 1) + "; got " + std::to_string(first));
  if (last && *last < first) RaiseValueError("last: " + std::to_string(*last) + " comes before first");
  return {first, last ? std::min(*last, pictures - 1) : pictures - 1};
}

// Yields the pictures of a film one at a time, each drawn on the calling thread's cores with the GIL
// released, on a copy of the map taken when the film began (later changes to the map do not reach it).
class TFilmFrames {
 public:
  TFilmFrames(TPyMap& map, TScript script, const TRenderOptions& o, TFrameRange range)
      : Script_(std::move(script)), Options_(o), Next_(range.First), Last_(range.Last) {
    py::gil_scoped_release release;
    std::lock_guard lock(map.Lock());
    Net_ = CopyViewNet(map.Net(), o.Indexed ? TDisplay::Palette256() : map.Net().Display);
    Net_->Threads = Net_->ProjectionThreads = o.Threads;
    // Chosen once for the film, so all its pictures share one sky even when the seed comes from
    // the clock.
    Net_->SkySeed = o.Seed ? *o.Seed : SeedFromTime(CurrentTimeOfDay());
    // The outcome is kept for Next() to report, because no Python exception may be raised here
    // without the GIL.
    Sized_ = Net_->SetPictureSize(o.Width, o.Height);
  }

  // Counts down as pictures are taken: a range of 0 to 9 gives 10 at first, 7 after three pictures
  // and 0 at the end, when Next_ is one past Last_.
  int Remaining() const { return Last_ - Next_ + 1; }

  py::object Next() {
    // Another thread may ask for the next picture while this one draws without the GIL.
    py::gil_scoped_release unlocked;
    // The order of these three guards matters. The mutex is waited for without the GIL, which is
    // taken again only once the mutex is held; on leaving, they undo in reverse, so the GIL is
    // dropped before the mutex is unlocked. No thread thus waits for this mutex while holding the
    // GIL.
    std::unique_lock lock(*Lock_);
    py::gil_scoped_acquire locked;
    if (Next_ > Last_) throw py::stop_iteration();
    if (!Sized_) RaiseValueError("size: a picture of " + std::to_string(Options_.Width) + " x " +
                                 std::to_string(Options_.Height) + " pixels is too large");
    // Advanced before the drawing, so a picture that fails or is interrupted is not tried again:
    // the following call goes on with the next one.
    const int r = Next_++;
    py::array_t<std::uint8_t> rgb, indexes, palette;
    if (Options_.Indexed) {
      // The arrays are made here because creating them needs the GIL; the block below only writes
      // into their memory.
      indexes = py::array_t<std::uint8_t>({Options_.Height, Options_.Width});
      palette = py::array_t<std::uint8_t>({256, 3});
    } else {
      rgb = RgbArray(Options_.Width, Options_.Height);
    }
    TInterruptGuard interrupt;
    TResult<void> rendered;
    std::vector<std::string> warnings;
    {
      py::gil_scoped_release release;
      Net_->StatusFactory = interrupt.Statuses();
      // Reads frame r + 1 as well for the camera height. It exists, as RangeOf keeps Last_ below
      // LastFrame.
      PlaceFrame(*Net_, *Script_.Frames, r);
      rendered = Net_->Render();
      // The factory belongs to this call's interrupt guard, while Net_ lives on to the next call,
      // so it must not be left behind.
      Net_->StatusFactory = {};
      warnings = Net_->Warnings();
      // After a failure or an interrupt the arrays stay unfilled; the code below has to raise
      // before they could be returned.
      if (rendered && !interrupt.Interrupted()) {
        if (Options_.Indexed) FillIndexed(Net_->Picture, indexes, palette);
        else FillRgb(Net_->Picture, rgb, &Net_->PoolOf(ThreadsOrCores(Options_.Threads)));
      }
    }
    interrupt.Close();
    for (const std::string& warning : warnings) Warn(warning);
    if (!rendered) {
      TError why = rendered.TakeError();
      // The frame number is put in front of the reason, so the caller can tell which picture of a
      // long film failed.
      why.Reason = "frame " + std::to_string(r) + ": " + why.Reason;
      RaiseMapError(why);
    }
    if (Options_.Indexed) return py::make_tuple(indexes, palette);
    return rgb;
  }

 private:
  TScript Script_;
  TRenderOptions Options_;
  std::unique_ptr<TViewNet> Net_;
  // Held by pointer because a std::mutex cannot be moved, and a TFilmFrames is moved into its
  // Python object.
  std::unique_ptr<std::mutex> Lock_ = std::make_unique<std::mutex>();
  bool Sized_ = false;
  int Next_, Last_;
};

// Writes the pictures into a folder as `moravane-cli run-script` does, and gives their names.
std::vector<std::string> WriteFilm(TPyMap& map, TScript script, const TRenderOptions& o, TFrameRange range,
                                   const fs::path& out, const std::string& prefix, const std::string& format,
                                   int jobs) {
  // The name, format and job count are checked before the folder is made, so a bad argument leaves
  // nothing behind on the disk.
  if (std::string problem = FramePrefixProblem(prefix); !problem.empty()) RaiseValueError("prefix: " + problem);
  if (format != "bmp" && format != "png")
    RaiseValueError("format: unknown value \"" + format + "\"; use one of \"bmp\", \"png\"");
  CheckSetting(CheckRange("jobs", jobs, 0, 256));
  std::error_code made;
  // The error_code form reports a failure without a C++ exception, so it can be raised as OSError;
  // a folder that is already there is no error.
  fs::create_directories(out, made);
  if (made) RaiseFileError(TError::Failure("cannot make the folder: " + made.message(), out.string()));

  TScriptRun run;
  run.Folder = out.string();
  run.Prefix = prefix;
  run.Extension = "." + format;
  run.Width = o.Width;
  run.Height = o.Height;
  run.First = range.First;
  run.Last = range.Last;
  // Never more jobs than pictures: with 8 cores and pictures 5 to 7 it is min(8, 3) = 3.
  run.Jobs = std::min(ThreadsOrCores(jobs), range.Last - range.First + 1);
  TInterruptGuard interrupt;
  TRunReport report;
  {
    py::gil_scoped_release release;
    std::unique_ptr<TViewNet> net;
    {
      // The lock covers just the copying, so other threads can use the map while the film, which
      // may take long, is written.
      std::lock_guard lock(map.Lock());
      net = CopyViewNet(map.Net(), o.Indexed ? TDisplay::Palette256() : map.Net().Display);
    }
    net->ProjectionThreads = 0;
    net->SkySeed = o.Seed ? *o.Seed : SeedFromTime(CurrentTimeOfDay());
    // As many jobs as the memory holds, as the command line runs them.
    if (jobs == 0) run.Jobs = JobsForNet(*net, run.Jobs, AvailableMemory());
    // No picture may replace what the film reads: the map, its overlay bitmap, its companion and
    // colour ramp, the script.
    run.Output.Inputs = net->InputFiles();
    // The script is added by hand, since the map's copy knows its own files but not the script
    // driving it.
    for (const TFileIdentity& id : IdentifyInputs({script.Path})) run.Output.Inputs.push_back(id);
    report = RunScript(*net, *script.Frames, run, interrupt.Statuses());
  }
  interrupt.Close();
  for (const std::string& warning : report.Warnings) Warn(warning);
  if (!report.Outcome) {
    const TError& why = report.Outcome.Error();
    // An error that names a file becomes an OSError; one without a file, such as a view that
    // cannot be drawn, becomes a MapError.
    if (why.File.empty()) RaiseMapError(why);
    RaiseFileError(why);
  }
  std::vector<std::string> written;
  // Reached only when the run succeeded, so the names are rebuilt from the range by the same
  // prefix, number and extension instead of being collected from the jobs.
  for (int r = range.First; r <= range.Last; ++r)
    written.push_back((out / FrameFileName(prefix, r, run.Extension)).string());
  return written;
}

}  // namespace

void BindFilm(py::module_& m) {
  m.def("make_path", &MakePath, py::arg("map"), py::arg("waypoints"), py::arg("output") = py::none(),
        py::kw_only(), py::arg("pixels") = false, py::arg("box") = 321, py::arg("speed") = "Moderate",
        py::arg("height") = 100, py::arg("min_height") = 0, py::arg("plan") = py::none(),
        R"(A flight over the map, generated as the desktop program's path editor and moravane-cli
make-path generate it, as an n x 5 array of frames (camera x, y, z, target x, y).

waypoints: 4 to 32 vertices (x, y) in map coordinates, or pixels of the editor's plan box
    of box pixels a side with pixels=True; they are the control points of a smooth curve.
output: also write the animation script (*.srp).
speed: "Very Slow", "Slow", "Moderate", "Fast" or "Very Fast": 50 to 10 frames a vertex.
height: height steps above the ground (min_height at least).
plan: also write the plan with the path drawn on it (*.png or *.bmp).)");

  // A Film is its own iterator, so it can be gone through once: a second loop goes on where the
  // first stopped, and yields nothing if that one reached the end.
  py::class_<TFilmFrames>(m, "Film", "The pictures of a film, one at a time (see film()).")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &TFilmFrames::Next)
      .def("__len__", &TFilmFrames::Remaining);

  m.def(
      "film",
      [](TPyMap& map, const py::object& script, const std::optional<fs::path>& out, const py::object& size,
         int first, std::optional<int> last, std::optional<std::uint32_t> seed, int threads, int jobs,
         const std::string& prefix, const std::string& format, const std::string& display) -> py::object {
        // Options, script and range are checked for both kinds of film before the map is locked or
        // a folder made.
        const TRenderOptions o = RenderOptions(size, threads, seed, display);
        TScript frames = ScriptOf(script);
        const TFrameRange range = RangeOf(*frames.Frames, first, last);
        // Returns before any picture is drawn; rendering errors appear while the Film is iterated,
        // not from this call.
        if (!out) return py::cast(TFilmFrames(map, std::move(frames), o, range));
        return py::cast(WriteFilm(map, std::move(frames), o, range, *out, prefix, format, jobs));
      },
      py::arg("map"), py::arg("script"), py::arg("out") = py::none(), py::kw_only(),
      py::arg("size") = py::make_tuple(275, 200), py::arg("first") = 0, py::arg("last") = py::none(),
      py::arg("seed") = py::none(), py::arg("threads") = 0, py::arg("jobs") = 0, py::arg("prefix") = "",
      py::arg("format") = "bmp", py::arg("display") = "true-colour",
      R"(The pictures of a flight over the map, as moravane-cli run-script draws them: one per frame
of the script but the last, picture r with frame r's camera looking at frame r's target
at frame r + 1's camera height.

script: an animation script file (*.srp), or frames as make_path gives them.
out: None yields the pictures as arrays, as render() gives them (a Film: iterate it);
    a folder writes them there as prefix + three-digit number + .bmp or .png (format),
    jobs pictures at once (0: one per core), and returns their names.
first, last: only pictures first to last (last None: to the end), the same pictures as
    in a whole film when the sky's seed is the same.
threads: threads to draw each yielded picture on (0: every core); a film written into a
    folder shares the cores among its jobs.
seed: the fractal sky's seed for the whole film; None takes one from the clock.
Ctrl+C stops it after the pictures already made (KeyboardInterrupt).)");
}

}  // namespace moravane::python
