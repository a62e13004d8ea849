// moravane-import: the commands of moravane-cli that need GDAL, which it starts with its own
// arguments once it has checked them: `import DEM -o MAP.lem ...`, and `relief MAP.lem -o OUT.tif
// ...`, whose GeoTIFF GDAL writes; and `track SOURCE --map MAP.lem`, which make-path runs to read
// a track.

#include <CLI/CLI.hpp>
#include <exception>
#include <new>

#include "cli/commands.h"
#include "cli/import_command.h"
#include "cli/import_program/run_import.h"
#include "cli/option_numbers.h"
#include "cli/relief_command.h"
#include "import/geotiff_file.h"
#include "platform/stop_request.h"

int main(int argc, char** argv) {
  using namespace moravane;
  using namespace moravane::cli;
  LetWritesFailInsteadOfEndingTheProcess();
  CLI::App app{"Moravane: landscape maps from digital elevation models, relief rasters as GeoTIFF", "moravane-cli"};
  app.require_subcommand(1);
  TellUsageMistakesOurWay(app);
  TImportArgs importArgs;
  CLI::App* importCmd = AddImportCommand(app, importArgs);
  TReliefCommandArgs reliefArgs;
  CLI::App* reliefCmd = AddReliefCommand(app, reliefArgs);
  TTrackArgs trackArgs;
  CLI::App* trackCmd = AddTrackCommand(app, trackArgs);
  return ParseAndRun(
      app, argc, argv,
      [&] {
        if (*importCmd) return RunImport(importArgs);
        if (*trackCmd) return RunTrack(trackArgs);
        if (*reliefCmd)
          return RunRelief(reliefArgs, [](const TBitmap& layer, const TGeoreference* georeference, int threads,
                                          const TRowProgress& progress) -> TOutputWriter {
            return [&layer, georeference, threads, progress](TStream& out) {
              return WriteGeoTiff(layer, georeference, out, threads, progress);
            };
          });
        return kExitUsage;
      },
      [&]() -> std::string {
        if (!*importCmd) return {};
        return "not enough memory to import " + importArgs.Dem + " into a grid of at most " +
               std::to_string(importArgs.MaxSize) + " points a side";
      });
}
