#include "cli/relief_command.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/option_numbers.h"
#include "cli/terminal_status.h"
#include "cli/terminal_text.h"
#include "platform/picture_file.h"
#include "render/relief_layers.h"
#include "render/view_net.h"
#include "util/usable_cores.h"
#include "util/text.h"

namespace moravane::cli {
namespace {

struct TLayerName {
  const char* Name;  // on the command line
  TReliefLayer Layer;
};
constexpr TLayerName kLayers[] = {{"colour", TReliefLayer::Colour},
                                  {"shade", TReliefLayer::Shade},
                                  {"shadow", TReliefLayer::Shadow},
                                  {"sky-view", TReliefLayer::SkyView}};

// A file beside the PNG named after it: OUT.png -> OUT.pgw, OUT.PNG -> OUT.PGW.
std::string SideFileOf(const std::string& png, std::string extension) {
  if (png.ends_with(".PNG"))
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return png.substr(0, png.size() - 4) + extension;
}

std::string Shortest(double v) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, end);
}

TOutputWriter TextWriter(std::string text) {
  return [text = std::move(text)](TStream& out) -> TResult<void> {
    if (!out.Write(text.data(), text.size())) return TError::Failure("could not be written");
    return {};
  };
}

// Why the raster has no georeference, naming the companion where it would be.
std::string WhyNoGeoreference(const TCompanionFile& companion, const std::string& companionPath) {
  const std::string shown = EscapeControls(companionPath);
  switch (companion.State) {
    case TCompanionFile::TState::Absent: return "the map has no companion file " + shown;
    case TCompanionFile::TState::Damaged: return shown + " could not be read";
    case TCompanionFile::TState::Read: break;
  }
  return shown + " holds none";
}

}  // namespace

CLI::App* AddReliefCommand(CLI::App& app, TReliefCommandArgs& a) {
  CLI::App* cmd = app.add_subcommand(
      "relief", "Write the relief as a raster of one pixel per grid point (GeoTIFF, or PNG with a world file)");
  cmd->add_option("map", a.Map, "Landscape map file (*.lem)")->required();
  cmd->add_option("-o,--output", a.Output, "Raster to write: *.tif (GeoTIFF) or *.png")->required();
  std::vector<std::string> layers;
  for (const TLayerName& l : kLayers) layers.emplace_back(l.Name);
  cmd->add_option("--layer", a.Layer,
                  "colour (as the picture colours the ground seen from above), shade (the shading as grey), "
                  "shadow (255 in shadow, 0 lit) or sky-view (the sky seen, 0..255)")
      ->check(CLI::IsMember(layers))
      ->capture_default_str();
  AddShadingOptions(*cmd, a.Shading);
  AddReliefOptions(*cmd, a.Relief);
  cmd->add_option("--threads", a.Threads, "Threads for loading and the relief light (0: every core)")
      ->check(WholeNumberIn(0, 256));
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar and no report");
  return cmd;
}

bool IsGeoTiffName(const std::string& path) { return EndsWithIgnoringCase(path, ".tif") || EndsWithIgnoringCase(path, ".tiff"); }

std::string WorldFileText(const TGeoreference& g) {
  // A world file gives x and y of a pixel's centre: x = C + A column + B row, y = F + D column +
  // E row, in the order A, D, B, E, C, F.
  const std::array<double, 6>& t = g.Transform;
  std::string text;
  for (double v : {t[1], t[4], t[2], t[5], t[0], t[3]}) text += Shortest(v) + "\n";
  return text;
}

namespace {

// The files of a run: the raster, and beside a PNG its world file and .prj when the georeference
// asks for them.
struct TReliefFiles {
  std::string Raster;
  bool Tiff = false;
  const TGeoreference* Georeference = nullptr;  // none: the raster has none
  std::string WorldFile, SystemFile;            // beside a PNG, whether written or not
  std::string Companion;                        // where the georeference comes from

  bool WithSystem() const { return Georeference != nullptr && !Georeference->Wkt.empty(); }
  std::vector<std::string> Written() const {
    std::vector<std::string> paths{Raster};
    if (!Tiff && Georeference) paths.push_back(WorldFile);
    if (!Tiff && WithSystem()) paths.push_back(SystemFile);
    return paths;
  }
};

TReliefFiles ReliefFilesOf(const std::string& output, const TViewNet& net, const std::string& mapPath) {
  TReliefFiles files;
  files.Raster = output;
  files.Tiff = IsGeoTiffName(output);
  if (net.Companion.State == TCompanionFile::TState::Read && net.Companion.Content.Georeference)
    files.Georeference = &*net.Companion.Content.Georeference;
  if (!files.Tiff) {
    files.WorldFile = SideFileOf(output, ".pgw");
    files.SystemFile = SideFileOf(output, ".prj");
  }
  files.Companion = CompanionPathFor(mapPath);
  return files;
}

// Writes the files as one batch, with the rows' progress on the net's status.
TResult<void> WriteReliefFiles(const TReliefFiles& files, const TBitmap& raster, TViewNet& net, int threads,
                               TOutputOptions outputs, const TGeoTiffWriter& geoTiff) {
  std::unique_ptr<TStatus> status = MakeStatus(net.StatusFactory);
  status->Show();
  status->SetCaption("Writing");
  status->SetLine1("Writing");
  status->SetLine2(files.Raster);
  status->Refresh();
  TGaugeTracker gauge(*status);
  const TRowProgress progress = RowProgressOn(*status, gauge);
  outputs.Status = status.get();
  std::vector<TOutputMember> members;
  if (files.Tiff) {
    members.push_back({files.Raster, geoTiff(raster, files.Georeference, threads, progress)});
  } else {
    const TChunkRunner runner = threads > 1 ? net.PoolOf(threads).ChunkRunner() : TChunkRunner();
    members.push_back({files.Raster, PictureWriter(raster, files.Raster, progress, runner)});
    if (files.Georeference) members.push_back({files.WorldFile, TextWriter(WorldFileText(*files.Georeference))});
    if (files.WithSystem()) members.push_back({files.SystemFile, TextWriter(files.Georeference->Wkt)});
  }
  return WriteOutputFiles(members, outputs);
}

// What was written and what it carries; side files of an earlier raster under this name, which
// would misplace this one in a GIS, are warned of.
void Report(const TReliefFiles& files, const TBitmap& raster, const TViewNet& net, const std::string& layer,
            bool quiet) {
  const std::vector<std::string> written = files.Written();
  for (const std::string& side : {files.WorldFile, files.SystemFile}) {
    struct stat st {};
    if (!side.empty() && std::find(written.begin(), written.end(), side) == written.end() &&
        ::lstat(side.c_str(), &st) == 0)
      Fail("warning: " + EscapeControls(side) + " is left as it was; it does not describe the new raster");
  }
  if (quiet) return;
  std::cout << "Wrote " << EscapeControls(files.Raster) << " (" << raster.Width() << " x " << raster.Height()
            << " points, " << layer << ")";
  if (!files.Georeference)
    std::cout << " without a georeference: " << WhyNoGeoreference(net.Companion, files.Companion);
  else if (files.Tiff)
    std::cout << " with the " << (files.WithSystem() ? "reference system and " : "") << "georeference of "
              << EscapeControls(files.Companion);
  else
    std::cout << ", its world file " << EscapeControls(files.WorldFile)
              << (files.WithSystem() ? " and its reference system " + EscapeControls(files.SystemFile) : std::string());
  if (files.Georeference && !files.WithSystem()) std::cout << " (the georeference names no reference system)";
  std::cout << "\n";
}

}  // namespace

int RunRelief(const TReliefCommandArgs& a, const TGeoTiffWriter& geoTiff) {
  const bool tiff = IsGeoTiffName(a.Output);
  if (!tiff && !IsPngName(a.Output))
    return Fail("-o: a relief raster is a GeoTIFF (.tif, .tiff) or a PNG (.png), not \"" + EscapeControls(a.Output) +
                    "\"",
                kExitUsage);
  if (tiff && !geoTiff) return Fail("GeoTIFF is written by the import program moravane-import, which is not running");
  TReliefLayer layer = TReliefLayer::Colour;
  for (const TLayerName& l : kLayers)
    if (a.Layer == l.Name) layer = l.Layer;

  // The raster's name is looked at before the map is read.
  TOutputOptions outputs;
  outputs.Inputs = IdentifyInputs({a.Map});
  if (TResult<void> checked = CheckOutputFiles({a.Output}, outputs); !checked) return Fail(checked.Error());

  TViewNet net;
  TInterruptGuard interrupt;  // from the load to the end of the writing
  net.Threads = a.Threads;
  net.ProjectionThreads = a.Threads;
  if (TResult<void> loaded = LoadMapForCommand(net, a.Map, a.Quiet); !loaded) return ExitStatusOf(loaded.Error());
  if (int set = SetReliefOfRun(net, a.Map, a.Relief, [&a](TMapHeader& h) { ApplyShadingOptions(a.Shading, h); });
      set != kExitOk)
    return set;

  // Every name is checked before the work; none may be a file the run reads.
  const TReliefFiles files = ReliefFilesOf(a.Output, net, a.Map);
  outputs.Inputs = net.InputFiles();
  if (TResult<void> checked = CheckOutputFiles(files.Written(), outputs); !checked) return Fail(checked.Error());

  TResult<TBitmap> made = MakeReliefLayer(net, layer);
  if (made && TInterruptGuard::Interrupted()) made = TError::Cancel("");
  if (!made) {
    if (made.Error().IsCancelled()) return Fail(TError::Cancel("making the relief raster was cancelled; nothing written"));
    TError why = made.TakeError();
    why.Reason += "; nothing written";
    return Fail(why);
  }
  const TBitmap& raster = made.Value();
  if (TResult<void> written = WriteReliefFiles(files, raster, net, ThreadsOrCores(a.Threads), outputs, geoTiff);
      !written) {
    if (written.Error().IsCancelled()) return Fail(TError::Cancel("writing the relief raster was cancelled; nothing written"));
    TError why = written.TakeError().InFile(a.Output);
    why.Reason += "; nothing written";
    return Fail(why);
  }
  Report(files, raster, net, a.Layer, a.Quiet);
  return CommandDone(kExitOk);
}

}  // namespace moravane::cli
