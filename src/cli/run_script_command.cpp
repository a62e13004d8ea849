#include "cli/run_script_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

#include "animation/film_file.h"
#include "animation/script_file.h"
#include "animation/script_runner.h"
#include "cli/commands.h"
#include "cli/option_numbers.h"
#include "cli/terminal_status.h"
#include "cli/terminal_text.h"
#include "model/codes.h"
#include "platform/available_memory.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "util/usable_cores.h"

namespace moravane::cli {
namespace {

namespace fs = std::filesystem;

// "A:B" or "A:": pictures A to B (to the last when B is left out).
bool ParseFrames(const std::string& text, int& first, int& last) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::optional<int> a = WholeNumberOf(text.substr(0, colon), 0, 9999);
  if (!a) return false;
  first = *a;
  if (colon + 1 == text.size()) {
    last = -1;
    return true;
  }
  const std::optional<int> b = WholeNumberOf(text.substr(colon + 1), 0, 9999);
  if (!b) return false;
  last = *b;
  return first <= last;
}

// The program's full name when it is an executable file on PATH; empty when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (IsReadableFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A name that ffmpeg reads as a plain file and as nothing else (an option, another protocol's
// address): "file:" and the absolute path.
std::string FfmpegFile(const std::string& path) { return "file:" + fs::absolute(path).lexically_normal().string(); }

// The last line ffmpeg printed, for our message.
std::string LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t start = text.find_last_of("\r\n");
  return EscapeControls(start == std::string::npos ? text : text.substr(start + 1));
}

// ffmpeg makes hundreds of our pictures a second; a minute and a second a picture leave room for
// a slow machine and still end an ffmpeg that hangs.
std::chrono::seconds FilmTimeout(int pictures) { return std::chrono::seconds(60 + pictures); }

// What ffmpeg makes of the pictures: the film's encoding by its format. An MP4 film is H.264
// and a WebM film VP9, both in 4:2:0 colour, which needs even sides. A GIF film has one palette
// for the whole film, made from every picture by a first run of ffmpeg, and is dithered in a
// fixed pattern, which stays still from picture to picture where the picture does.
std::vector<std::string> EncodingArguments(TFilmFormat format) {
  switch (format) {
    case TFilmFormat::Gif:
      return {"-lavfi", "[0:v][1:v]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle", "-loop", "0", "-f",
              "gif"};
    case TFilmFormat::WebM:
      return {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf",
              "31", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1", "-f", "webm"};
    case TFilmFormat::Mp4: break;
  }
  return {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart",
          "-f", "mp4"};
}

// Runs ffmpeg to its end; what it said last (" (ffmpeg: ...)", or nothing) when it ended well.
TResult<std::string> RunFfmpeg(const std::vector<std::string>& args, int pictures, const std::string& film) {
  TChildOptions child;
  child.Timeout = FilmTimeout(pictures);
  child.KeepGoing = [] { return !TInterruptGuard::Interrupted(); };
  TResult<TChildEnd> ran = RunChildProcess(args, child);
  if (!ran) return ran.TakeError().InFile(film);
  const TChildEnd& end = ran.Value();
  if (end.Stopped) return TError::Cancel("stopped; no film made", film);
  const std::string said = LastLine(end.Errors).empty() ? "" : " (ffmpeg: " + LastLine(end.Errors) + ")";
  if (end.TimedOut)
    return TError::Failure("ffmpeg took more than " + std::to_string(FilmTimeout(pictures).count()) + " s for " +
                               std::to_string(pictures) + " pictures and was stopped; no film made" + said,
                           film);
  if (end.ExitStatus != 0)
    return TError::Failure("ffmpeg could not make the film (" +
                               (end.Signal ? "signal " + std::to_string(end.Signal)
                                           : "exit status " + std::to_string(end.ExitStatus)) +
                               ")" + said,
                           film);
  return said;
}

// The pictures first..first + count - 1 assembled into a film of the format its name asks for, at
// fps pictures a second. ffmpeg writes it beside the film's name in a folder of our own, and it
// is put in place only once it is checked to hold every picture: a film ffmpeg could not finish
// (a full disk while it writes the index, which it reports but still ends with status 0) never
// replaces a good one.
TResult<void> MakeFilm(const std::string& ffmpeg, const TScriptRun& run, int count, int fps, const std::string& film,
                       const TOutputOptions& options) {
  const TFilmFormat format = FilmFormatFor(film);
  std::string pattern;  // a literal % is %% to ffmpeg's numbered-picture reader
  for (char c : FfmpegFile((fs::path(run.Folder.empty() ? "." : run.Folder) / run.Prefix).string()))
    pattern += c == '%' ? std::string("%%") : std::string(1, c);
  pattern += "%03d" + run.Extension;
  // ffmpeg with the pictures as its first input and any other inputs after them: files only, both
  // ways; the pictures as a numbered sequence, never as a pattern of names.
  const auto command = [&](const std::vector<std::string>& inputs, const std::vector<std::string>& output, int frames,
                           const std::string& file) {
    std::vector<std::string> args{ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  "-protocol_whitelist", "file", "-f", "image2", "-pattern_type", "sequence",
                                  "-framerate", std::to_string(fps), "-start_number", std::to_string(run.First),
                                  "-i", pattern};
    for (const std::string& input : inputs) args.insert(args.end(), {"-protocol_whitelist", "file", "-i", FfmpegFile(input)});
    args.insert(args.end(), {"-protocol_whitelist", "file"});
    args.insert(args.end(), output.begin(), output.end());
    args.insert(args.end(), {"-frames:v", std::to_string(frames), FfmpegFile(file)});
    return args;
  };
  return MakeOutputFile(
      film,
      [&](const std::string& made) -> TResult<void> {
        std::vector<std::string> inputs;
        if (format == TFilmFormat::Gif) {
          // The palette lies in the private folder with the film, and goes with it.
          const std::string palette = (fs::path(made).parent_path() / "palette.png").string();
          TResult<std::string> ran = RunFfmpeg(
              command({}, {"-vf", "palettegen", "-f", "image2", "-update", "1"}, 1, palette), count, film);
          if (!ran) return ran.TakeError();
          if (!fs::exists(palette)) return TError::Failure("ffmpeg ended without making the film's palette" + ran.Value(), film);
          inputs.push_back(palette);
        }
        TResult<std::string> ran = RunFfmpeg(command(inputs, EncodingArguments(format), count, made), count, film);
        if (!ran) return ran.TakeError();
        const std::string& said = ran.Value();
        if (!fs::exists(made)) return TError::Failure("ffmpeg ended without making the film" + said, film);
        if (TResult<void> checked = CheckFilmFile(made, count, format); !checked)
          return TError::Failure("the film ffmpeg made " + checked.Error().Reason + "; it was not put in place" + said,
                                 film);
        return {};
      },
      options);
}

// "2.6 GB", "180 MB".
std::string Bytes(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 1000000000) std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  else std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// Fewer jobs than asked for when the memory the system can give holds fewer; says so.
int JobsThatFit(const TViewNet& net, int jobs, bool quiet) {
  const std::optional<std::uint64_t> available = AvailableMemory();
  const int fit = JobsForNet(net, jobs, available);
  if (fit < jobs && !quiet)
    std::cout << "Using " << fit << (fit == 1 ? " job" : " jobs") << ", not " << jobs << ": each needs "
              << Bytes(JobMemory(net, ThreadsPerJob(fit))) << " and " << Bytes(*available)
              << " are free, of which the jobs take " << Bytes(MemoryForJobs(*available)) << "\n";
  return fit;
}

}  // namespace

CLI::App* AddRunScriptCommand(CLI::App& app, TRunScriptArgs& a) {
  CLI::App* cmd = app.add_subcommand("run-script", "Render an animation script's frames into a folder of pictures");
  cmd->add_option("map", a.Map, "Landscape map file (*.lem)")->required();
  cmd->add_option("script", a.Script, "Animation script (*.srp)")->required();
  cmd->add_option("--out", a.Out, "Folder for the pictures (made if missing); nothing is written outside it")
      ->required();
  cmd->add_option("--prefix", a.Prefix, "Start of every picture's name, up to 5 characters");
  cmd->add_option("--size", a.Size, "Picture size")->check(CLI::IsMember({"275x200", "415x300", "550x400"}))
      ->capture_default_str();
  cmd->add_option("--frames", a.Frames, "Only pictures A to B (\"A:B\", or \"A:\" to the end), as in a whole run");
  cmd->add_option("--jobs", a.Jobs, "Pictures drawn at once (0: one per core)")->check(WholeNumberIn(0, 256))
      ->capture_default_str();
  AddReliefOptions(*cmd, a.Relief);
  cmd->add_flag("--no-labels", a.NoLabels, "Leave out the place labels of the map's companion file");
  cmd->add_option("--seed", a.Seed, "Seed of the fractal sky (default: one from the clock for the whole run)")
      ->check(WholeNumberIn(0, std::numeric_limits<std::uint32_t>::max()));
  cmd->add_option("--format", a.Format, "Picture format")->check(CLI::IsMember({"bmp", "png"}))->capture_default_str();
  CLI::Option* video = cmd->add_option(
      "--video", a.Video, "Also assemble the pictures into a film (needs ffmpeg): FILM.gif, FILM.webm, or else MP4");
  cmd->add_option("--fps", a.Fps, "Pictures a second of the film")
      ->check(WholeNumberIn(1, 120))
      ->capture_default_str()
      ->needs(video);
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar and no report");
  return cmd;
}

int RunRunScript(const TRunScriptArgs& a) {
  const TReportAwayFromOutputs reportAway({a.Video.value_or("")});
  if (std::string problem = FramePrefixProblem(a.Prefix); !problem.empty()) return Fail("--prefix: " + problem, kExitUsage);
  TScriptRun run;
  run.Prefix = a.Prefix;
  run.Extension = "." + a.Format;
  run.Width = std::stoi(a.Size.substr(0, 3));
  run.Height = std::stoi(a.Size.substr(4));
  if (a.Frames && !ParseFrames(*a.Frames, run.First, run.Last))
    return Fail("--frames: expected A:B with A <= B (or A:), got \"" + *a.Frames + "\"", kExitUsage);
  std::string ffmpeg;
  if (a.Video && (ffmpeg = FindProgram("ffmpeg")).empty())
    return Fail("--video needs ffmpeg, which is not installed (on Debian: apt-get install ffmpeg); nothing rendered");
  // A film that could not be put in place is refused before any picture is drawn: before the map
  // is read, and again once the map has said what else the run reads (its overlay image, its
  // companion, a ramp file).
  const auto filmRefused = [&](const std::vector<TFileIdentity>& inputs) -> std::optional<int> {
    if (!a.Video) return std::nullopt;
    if (TResult<void> ok = CheckOutputFiles({*a.Video}, {inputs}); !ok)
      return Fail("--video " + ok.Error().Message() + "; nothing rendered");
    return std::nullopt;
  };
  if (const auto refused = filmRefused(IdentifyInputs({a.Map, a.Script}))) return *refused;

  TInterruptGuard interrupt;  // from the loads to the end of the film
  auto script = std::make_unique<TFrameBuffer>();
  TResult<TScriptEnd> read = LoadScriptFile(a.Script, *script);
  if (!read) return Fail(read.Error());
  if (const std::string warning = ScriptEndWarning(a.Script, read.Value(), *script); !warning.empty())
    Fail("warning: " + warning);
  if (script->LastFrame < 0) return Fail(a.Script + ": the script holds no frames; nothing rendered");
  if (script->LastFrame == 0) return Fail(a.Script + ": No valid script loaded (one frame makes no picture)");
  const int pictures = script->LastFrame;
  if (run.First >= pictures)
    return Fail("--frames " + *a.Frames + ": the script has " + std::to_string(pictures) + " pictures, 0 to " +
                    std::to_string(pictures - 1),
                kExitUsage);
  const int last = run.Last < 0 ? pictures - 1 : std::min(run.Last, pictures - 1);

  TViewNet net;
  if (TResult<void> loaded = LoadMapForCommand(net, a.Map, a.Quiet); !loaded) return ExitStatusOf(loaded.Error());
  // Shadows and sky view depend on the light and the heights, not the camera: the frames share
  // what this net works out once.
  if (int set = SetReliefOfRun(net, a.Map, a.Relief); set != kExitOk) return set;
  if (!a.NoLabels) net.Labels = net.Companion.Content.Labels;
  // No picture may replace the map, the script, the overlay image or what the relief reads.
  run.Output.Inputs = net.InputFiles();
  for (const TFileIdentity& id : IdentifyInputs({a.Script})) run.Output.Inputs.push_back(id);
  if (const auto refused = filmRefused(run.Output.Inputs)) return *refused;

  net.ProjectionThreads = 0;
  net.StatusFactory = TTerminalStatus::Factory(true);  // a frame's own drawing shows nothing; Ctrl+C stops it
  net.SkySeed = a.Seed ? *a.Seed : SeedFromTime(CurrentTimeOfDay());
  if (!a.Seed && !a.Quiet && net.Header.Background == kBackgroundFractalSky)
    std::cout << "The sky's seed is " << *net.SkySeed << ": give --seed " << *net.SkySeed
              << " to render other slices of the same film\n";

  std::error_code made;
  fs::create_directories(a.Out, made);
  if (made) return Fail(a.Out + ": cannot make the folder: " + made.message());
  run.Folder = a.Out;
  run.Jobs = std::min(ThreadsOrCores(a.Jobs), last - run.First + 1);
  if (a.Jobs == 0) run.Jobs = JobsThatFit(net, run.Jobs, a.Quiet);

  const TRunReport report =
      WithMemory([&] { return "draw pictures of " + a.Size + " pixels of " + GridText(net.Header); },
                 [&] { return RunScript(net, *script, run, TTerminalStatus::Factory(a.Quiet)); });
  for (const std::string& warning : report.Warnings) Fail("warning: " + EscapeControls(warning));
  const std::string written =
      (report.Written == 1 ? std::string("1 picture") : std::to_string(report.Written) + " pictures") + " in " + a.Out;
  if (!report.Outcome) {
    const std::string which = CompleteFrames(report.Saved, run.First);
    if (report.Outcome.Error().IsCancelled()) return Fail(TError::Cancel("stopped after " + written + ": " + which));
    return Fail(report.Outcome.Error().Message() + " (" + written + ": " + which + ")");
  }
  if (a.Video && TInterruptGuard::Interrupted()) return Fail(TError::Cancel("stopped after " + written + "; no film made"));
  if (!a.Quiet)
    std::cout << "Wrote " << written << ": " << FrameFileName(a.Prefix, run.First, run.Extension) << " to "
              << FrameFileName(a.Prefix, last, run.Extension) << "\n";

  if (a.Video) {
    TOutputOptions options;
    options.Inputs = run.Output.Inputs;
    if (TResult<void> film = MakeFilm(ffmpeg, run, last - run.First + 1, a.Fps, *a.Video, options); !film) return Fail(film.Error());
    if (!a.Quiet) std::cout << "Wrote " << *a.Video << " (" << FilmFormatName(FilmFormatFor(*a.Video)) << ")\n";
  }
  return kExitOk;
}

}  // namespace moravane::cli
