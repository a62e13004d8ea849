#include "cli/render_command.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "cli/commands.h"
#include "cli/option_numbers.h"
#include "cli/shading_options.h"
#include "cli/terminal_status.h"
#include "cli/terminal_text.h"
#include "params/propose_heights.h"
#include "params/relief_view.h"
#include "params/view_settings.h"
#include "platform/file_input.h"
#include "render/view_net.h"

namespace moravane::cli {
namespace {

void ApplyOverrides(const TRenderArgs& a, TMapHeader& h) {
  ApplyShadingOptions(a.Shading, h);
  if (a.Background) UsageCheck(SetBackground(h, "--background", *a.Background));
  if (a.GridColour) UsageCheck(SetGridColour(h, "--grid", *a.GridColour));
  if (a.Camera) {
    auto v = Numbers("--camera", *a.Camera, 3);
    UsageCheck(SetCamera(h, "--camera", {v[0], v[1], v[2]}));
  }
  if (a.Target) {
    auto v = Numbers("--target", *a.Target, 3);
    UsageCheck(SetTarget(h, "--target", {v[0], v[1], v[2]}));
  }
  if (a.Pan) {
    auto v = Numbers("--pan", *a.Pan, 2);
    UsageCheck(SetPan(h, "--pan", v[0], v[1]));
  }
  if (a.Perspective) UsageCheck(SetPerspective(h, "--perspective", *a.Perspective));
  if (a.Magnification) UsageCheck(SetMagnification(h, "--magnification", *a.Magnification));
  if (a.Clouds) UsageCheck(SetClouds(h, "--clouds", *a.Clouds));
  if (a.OverlayBitmap) UsageCheck(SetOverlayBitmap(h, "--overlay-bitmap", *a.OverlayBitmap));
  if (a.Overlays) h.DrawOverlays = *a.Overlays ? 1 : 0;
  if (a.Text) h.DrawMapText = *a.Text ? 1 : 0;
  if (a.AreaSampling) h.AreaSampling = *a.AreaSampling ? 1 : 0;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::optional<int> w = WholeNumberOf(text.substr(0, x), 1, kMaxPictureSide);
  const std::optional<int> h = WholeNumberOf(text.substr(x + 1), 1, kMaxPictureSide);
  if (!w || !h) return false;
  width = *w, height = *h;
  return true;
}

}  // namespace

CLI::App* AddRenderCommand(CLI::App& app, TRenderArgs& a) {
  CLI::App* cmd = app.add_subcommand("render", "Render one picture of a map (BMP, or PNG when the name ends in .png)");
  cmd->add_option("map", a.Map, "Landscape map file (*.lem)")->required();
  cmd->add_option("-o,--output", a.Output, "Picture to write (*.bmp or *.png)")->required();
  cmd->add_option("--size", a.Size, "Picture size WxH")->capture_default_str();
  AddShadingOptions(*cmd, a.Shading);
  cmd->add_option("--background", a.Background, "\"Black\", \"White\", \"Fractal sky\", \"Sky blue\" or \"Mars pink\"");
  cmd->add_option("--grid", a.GridColour, "Grid colour: \"Black\", \"Grey\", \"None\" or \"White\"");
  cmd->add_option("--camera", a.Camera, "Camera position X,Y,Z in map units");
  cmd->add_option("--target", a.Target, "Target position X,Y,Z in map units");
  cmd->add_option("--perspective", a.Perspective, "Perspective 0.5..5")->check(NumberIn(0.5L, 5));
  cmd->add_option("--magnification", a.Magnification, "Magnification 10..50")->check(WholeNumberIn(10, 50));
  cmd->add_option("--pan", a.Pan, "Pan X,Y as fractions of the picture's width and height");
  cmd->add_option("--clouds", a.Clouds, "Cloud density 0..255 (0: no clouds)")->check(WholeNumberIn(0, 255));
  cmd->add_option("--overlay-bitmap", a.OverlayBitmap, "Bitmap draped by the \"BMP Overlay\" scheme");
  // A switch left off the command line keeps the map's setting; "--no-..." turns it off.
  auto onOff = [cmd](const std::string& names, std::optional<bool>& value, const std::string& help) {
    cmd->add_flag_function(names, [&value](std::int64_t count) { value = count > 0; }, help);
  };
  onOff("--overlays,!--no-overlays", a.Overlays, "Drape the map's overlay objects (or not)");
  onOff("--text,!--no-text", a.Text, "Write the map's texts (or not)");
  onOff("--area-sampling,!--no-area-sampling", a.AreaSampling, "Sample the overlay bitmap by area (or not)");
  AddReliefOptions(*cmd, a.Relief);
  cmd->add_flag("--no-labels", a.NoLabels, "Leave out the place labels of the map's companion file");
  cmd->add_flag("--save-view", a.SaveView,
                "Store this run's view settings (the map's and the relief) in the map and its companion file");
  cmd->add_option("--seed", a.Seed, "Fixed seed of the fractal sky's clouds (default: the time of day)")
      ->check(WholeNumberIn(0, std::numeric_limits<std::uint32_t>::max()));
  cmd->add_option("--display", a.Display, "Display to render for: true-colour or 8bit (indexed pictures)")
      ->check(CLI::IsMember({"true-colour", "8bit"}))
      ->capture_default_str();
  cmd->add_option("--threads", a.Threads, "Threads for loading and drawing (0: every core)")->check(WholeNumberIn(0, 256));
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar");
  return cmd;
}

int RunRender(const TRenderArgs& a) {
  const TReportAwayFromOutputs reportAway({a.Output});
  int width = 0, height = 0;
  if (!ParseSize(a.Size, width, height))
    return Fail("--size: expected WxH with sides 1.." + std::to_string(kMaxPictureSide) + ", got \"" + a.Size + "\"",
                kExitUsage);

  // The process makes one picture: large blocks freed go back to the system at once, instead of
  // being kept by the allocator for blocks to come that never do.
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  TViewNet net(a.Display == "8bit" ? TDisplay::Palette256() : TDisplay::TrueColour());
  TInterruptGuard interrupt;  // from the load to the end of the save
  net.Threads = a.Threads;    // the load keeps to --threads as the picture does
  net.ProjectionThreads = a.Threads;
  // The font library is started by the render, beside the projection, and only when the map has
  // texts or labels to draw: most maps have none, and its start takes a core for some milliseconds.
  const TResult<void> loaded = LoadMapForCommand(net, a.Map, a.Quiet);
  if (!loaded) return ExitStatusOf(loaded.Error());

  if (int set = SetReliefOfRun(net, a.Map, a.Relief, [&a](TMapHeader& h) { ApplyOverrides(a, h); }); set != kExitOk)
    return set;
  // Whether the view may be stored is known before the work: the map and its companion are
  // written together or not at all.
  if (a.SaveView && IsReadOnlyFile(a.Map))
    return Fail(TError::Failure("is read-only; the view cannot be saved in it (nothing rendered)", a.Map));
  if (a.SaveView && net.Companion.IsDamaged())
    return Fail("the view cannot be saved: " + EscapeControls(CompanionPathFor(a.Map)) +
                " could not be read and is left as it is; mend or remove it (nothing rendered)");
  if (!a.NoLabels) net.Labels = net.Companion.Content.Labels;
  ProposeHeights(net.Header);
  net.SkySeed = a.Seed;
  net.KeepWorkingStorage = false;  // one picture: each stage's storage goes once it is done
  const std::string picture = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (!WithMemory([&] { return "make " + picture; }, [&] { return net.SetPictureSize(width, height); }))
    return Fail(picture + " is too large", kExitUsage);

  TResult<void> rendered =
      WithMemory([&] { return "draw " + picture + " of " + GridText(net.Header); }, [&] { return net.Render(); });
  for (const std::string& warning : net.Warnings()) Fail("warning: " + EscapeControls(warning));
  if (!rendered) {
    TError why = rendered.TakeError();
    why.Reason += "; no picture written";
    return Fail(why);
  }
  // A Ctrl+C after drawing's last check still stops the command before anything is written.
  if (TInterruptGuard::Interrupted()) return Fail(TError::Cancel("rendering was cancelled; no picture written"));
  // The picture's bytes reach the disk before it replaces anything, but the rename's folder entry
  // is left to the system: a crash of the system soon after the run leaves the picture there was
  // before (none when there was none; the new one whole beside it under a temporary name) or the
  // new one, never a part of either. The map is only read, and the command makes the picture again
  // in a moment, which waiting for the folder to reach the disk on every render does not repay.
  TOutputOptions output;
  output.DurableRename = false;
  const TResult<void> saved =
      WithMemory([&] { return "write " + picture; }, [&] { return net.SavePicture(a.Output, output); });
  if (!saved) return Fail(saved.Error());  // names the file
  if (!a.Quiet)
    std::cout << "Wrote " << a.Output << " (" << width << " x " << height << ", "
              << (net.Picture.IsIndexed() ? "256 colours" : "true colour") << ")\n";
  if (a.SaveView) {
    StoreRelief(net.Relief(), net.Companion.Content);
    const bool companion = net.Companion.Changed();
    if (TResult<void> stored = SaveViewSettings(net, a.Map); !stored) return Fail(stored.Error());
    if (!a.Quiet)
      std::cout << "Saved the view in " << EscapeControls(a.Map)
                << (companion ? " and " + EscapeControls(CompanionPathFor(a.Map)) : std::string()) << "\n";
  }
  return CommandDone(kExitOk);
}

}  // namespace moravane::cli
