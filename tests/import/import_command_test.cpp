// The import as a user runs it: moravane-cli import, its files, its messages and exit statuses.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "cli/cli_fixture.h"
#include "import/raster_fixture.h"
#include "import/terrain_table.h"
#include "model/net.h"
#include "platform/picture_file.h"
#include "support/map_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

using testing::Cli;
using testing::OutputFile;
using testing::TRasterRecipe;
using testing::WriteRaster;

std::string Hill(const std::string& name) {
  TRasterRecipe r;
  r.Width = 30, r.Height = 20;
  r.Value = [](int, int x, int y) { return 300 - (x - 15) * (x - 15) - (y - 10) * (y - 10); };
  return WriteRaster(OutputFile(name), r);
}

TEST(ImportCommand, WritesAMapThatLoadsWithItsOverlayBesideIt) {
  const std::string dem = Hill("cli-hill.tif");
  TRasterRecipe photo;
  photo.Width = 60, photo.Height = 40, photo.Bands = 3, photo.Type = "Byte";
  photo.Reference.clear();
  photo.WithGeoTransform = false;
  photo.Value = [](int b, int x, int) { return b == 2 ? 4.0 * x : 90.0; };
  const std::string image = WriteRaster(OutputFile("cli-photo.png"), photo);
  const std::string map = OutputFile("cli-hill.lem");
  std::filesystem::remove(map);
  auto run = Cli({"import", dem, "-o", map, "--overlay", image, "--max-size", "16"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_NE(run.Out.find("16 x 11 points"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("taken to cover the same area"), std::string::npos) << run.Out;

  TNet net;
  ASSERT_TRUE(LoadMapFile(net, map).Ok());
  EXPECT_EQ(net.Header.GridCols, 16);
  EXPECT_EQ(net.Header.OverlayBitmap.Str(), "cli-hill.bmp");
  auto overlay = ReadBmpFile(OutputFile("cli-hill.bmp"));
  ASSERT_TRUE(overlay.Ok()) << overlay.Error().Message();
  EXPECT_EQ(overlay.Value().Width(), 60);
  // The companion came with it: the relief of a real terrain, over the aerial image's own colours.
  ASSERT_EQ(net.Companion.State, TCompanionFile::TState::Read) << net.Companion.Damage.Message();
  ASSERT_TRUE(net.Companion.Content.Georeference && net.Companion.Content.Relief);
  EXPECT_TRUE(net.Companion.Content.Relief->Shadows);
  EXPECT_EQ(net.Companion.Content.Relief->ColourRamp, "");

  // And it renders: the camera sees the map.
  auto render = Cli({"render", map, "-o", OutputFile("cli-hill.png"), "--size", "160x120", "-q"});
  EXPECT_EQ(render.Exit, 0) << render.Out;
}

TEST(ImportCommand, ErrorsAndUsage) {
  const std::string dem = Hill("cli-errors.tif");
  const auto before = std::filesystem::file_size(dem);
  const std::string map = OutputFile("x.lem");
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Says;
  } cases[] = {
      {{"import", OutputFile("nowhere.tif"), "-o", map}, 1, "nowhere.tif"},
      {{"import", dem, "-o", dem}, 1, "cli-errors.tif"},  // never over its input
      {{"import", dem, "-o", map, "--sea-level", "low"}, 2, "--sea-level"},
      {{"import", dem, "-o", map, "--z-unit", "yd"}, 2, "--z-unit"},
      {{"import", dem, "-o", map, "--terrain", dem}, 2, "--terrain-table"},
      {{"import", dem, "-o", map, "--terrain", dem, "--terrain-table", "5=lava"}, 1, "terrain table"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Joined(c.Args));
    auto run = Cli(c.Args);
    EXPECT_EQ(run.Exit, c.Exit) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
  }
  EXPECT_EQ(std::filesystem::file_size(dem), before);
  EXPECT_FALSE(std::filesystem::exists(map));

  // The map and its companion are one result: a companion that cannot be written means no map.
  std::filesystem::create_directories(map + ".json");
  auto run = Cli({"import", dem, "-o", map, "-q"});
  EXPECT_EQ(run.Exit, 1) << run.Out;
  EXPECT_NE(run.Out.find("x.lem.json"), std::string::npos) << run.Out;
  EXPECT_FALSE(std::filesystem::exists(map));
  std::filesystem::remove(map + ".json");
}

// A port on the loopback interface that takes connections and answers nothing, so that a test
// can count who came.
class TLoopbackListener {
 public:
  TLoopbackListener() {
    Socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(Socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(Socket_, 64) != 0 ||
        ::getsockname(Socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen on the loopback interface");
    Port_ = ntohs(address.sin_port);
  }
  ~TLoopbackListener() { ::close(Socket_); }
  std::string Url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(Port_) + "/" + file; }
  // How many connected since the last call.
  int Connections() {
    int n = 0;
    for (int c; (c = ::accept(Socket_, nullptr, nullptr)) >= 0; ++n) ::close(c);
    return n;
  }

 private:
  int Socket_ = -1;
  int Port_ = 0;
};

void PutText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A virtual raster of 8 x 8 bytes whose band is the raw bytes of another file, or whose source is
// another dataset.
std::string RawBandVrt(const std::string& file) {
  return "<VRTDataset rasterXSize=\"8\" rasterYSize=\"8\">\n"
         "  <VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
         "    <SourceFilename relativeToVRT=\"1\">" + file + "</SourceFilename>\n"
         "    <ImageOffset>0</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>8</LineOffset>\n"
         "  </VRTRasterBand>\n</VRTDataset>\n";
}
std::string SourceVrt(const std::string& source, int size) {
  const std::string n = std::to_string(size);
  return "<VRTDataset rasterXSize=\"" + n + "\" rasterYSize=\"" + n + "\">\n"
         "  <VRTRasterBand dataType=\"Float32\" band=\"1\">\n"
         "    <SimpleSource><SourceFilename>" + source + "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>\n"
         "  </VRTRasterBand>\n</VRTDataset>\n";
}

TEST(ImportCommand, ReadsTheNamedFilesAndNothingElse) {
  namespace fs = std::filesystem;
  const std::string dir = testing::FreshFolder("hostile"), elsewhere = testing::FreshFolder("hostile-elsewhere");
  auto at = [&](const std::string& name) { return dir + "/" + name; };
  TLoopbackListener listener;
  ::setenv("GDAL_HTTP_TIMEOUT", "2", 1);  // an import that does connect fails here instead of waiting

  PutText(elsewhere + "/secret.bin", std::string(64, 'S'));
  PutText(at("raw.vrt"), RawBandVrt("../hostile-elsewhere/secret.bin"));
  PutText(at("net.vrt"), SourceVrt("/vsicurl/" + listener.Url("x.tif"), 8));
  // GeoTIFFs whose side files are not what they seem: an overview that is a link to a raster
  // elsewhere, an overview that is a FIFO, an overview that is really a VRT reaching out.
  TRasterRecipe small;
  small.Width = small.Height = 16;
  small.Value = [](int, int x, int y) { return 100.0 + x + y; };
  WriteRaster(elsewhere + "/other.tif", small);
  for (const char* name : {"linked.tif", "fifo.tif", "planted.tif", "plain.tif"}) WriteRaster(at(name), small);
  fs::create_symlink("../hostile-elsewhere/other.tif", at("linked.tif.ovr"));
  ASSERT_EQ(::mkfifo(at("fifo.tif.ovr").c_str(), 0600), 0);
  PutText(at("planted.tif.ovr"), SourceVrt("/vsicurl/" + listener.Url("ovr.tif"), 8));
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  fs::create_directory(at("folder.tif"));
  // Vectors that reach for more: an OGR virtual layer naming a file elsewhere, a KML with a
  // network link to the listener, a shapefile whose table is a FIFO.
  PutText(elsewhere + "/secret.geojson", R"({"type": "FeatureCollection", "features": []})");
  PutText(at("layers.vrt"), R"(<OGRVRTDataSource><OGRVRTLayer name="x"><SrcDataSource>../hostile-elsewhere/secret.geojson</SrcDataSource></OGRVRTLayer></OGRVRTDataSource>)");
  PutText(at("linked.kml"), R"(<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document>
    <NetworkLink><Link><href>)" + listener.Url("more.kml") + R"(</href></Link></NetworkLink>
    <Placemark><name>Here</name><Point><coordinates>15.0,54.1</coordinates></Point></Placemark></Document></kml>)");
  PutText(at("roads.shp"), std::string(100, '\0'));
  ASSERT_EQ(::mkfifo(at("roads.dbf").c_str(), 0600), 0);
  // An empty zip archive, named through GDAL's zip file system.
  const std::string zipped = at("dem.zip");
  PutText(zipped, "PK\x05\x06" + std::string(18, '\0'));

  const std::string map = at("out.lem");
  const std::string vrtSays = "is a GDAL virtual raster (VRT)";
  const std::string vsiSays = "one of GDAL's virtual file systems";
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Says;
    int Exit = 1;
  } cases[] = {
      {"a VRT whose raw band is a file outside", {at("raw.vrt")}, vrtSays},
      {"a VRT whose source is on a server", {at("net.vrt")}, vrtSays},
      {"an overlay image that is a VRT", {at("plain.tif"), "--overlay", at("raw.vrt")}, vrtSays},
      {"a land cover that is a VRT", {at("plain.tif"), "--terrain", at("raw.vrt"), "--terrain-table", "1=water"},
       vrtSays},
      {"a name in GDAL's zip file system", {"/vsizip/" + zipped + "/dem.tif"}, vsiSays},
      {"a name in GDAL's web file system", {"/vsicurl/" + listener.Url("dem.tif")}, vsiSays},
      {"a relative name like a URL", {listener.Url("dem.tif")}, "No such file or directory"},
      {"a folder", {at("folder.tif")}, "is a folder, not a file"},
      {"a FIFO", {at("pipe")}, "is a FIFO, not a regular file"},
      {"a side file linked to a raster elsewhere", {at("linked.tif")}, "refers to " + at("linked.tif.ovr")},
      {"a side file that is a FIFO", {at("fifo.tif")}, "fifo.tif.ovr that is a FIFO"},
      // GDAL cannot read the planted overview now, so the GeoTIFF is read as it is.
      {"a side file that is a VRT reaching out", {at("planted.tif")}, "Wrote", 0},
      {"vectors in GDAL's web file system", {at("plain.tif"), "--vectors", "/vsicurl/" + listener.Url("v.json")}, vsiSays},
      {"vectors named like a URL", {at("plain.tif"), "--vectors", listener.Url("v.json")}, "No such file or directory"},
      {"vectors that are a folder", {at("plain.tif"), "--vectors", at("folder.tif")}, "is a folder, not a file"},
      {"vectors that are a FIFO", {at("plain.tif"), "--vectors", at("pipe")}, "is a FIFO, not a regular file"},
      {"a virtual layer naming a file elsewhere", {at("plain.tif"), "--vectors", at("layers.vrt")},
       "is not a vector file in a format the import reads"},
      {"a shapefile whose table is a FIFO", {at("plain.tif"), "--vectors", at("roads.shp")}, "roads.dbf that is a FIFO"},
      // The KML reader follows no network link: the placemark alone is read.
      {"a KML with a network link", {at("plain.tif"), "--vectors", at("linked.kml")}, "Wrote", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> args{"import", c.Args[0], "-o", map};
    args.insert(args.end(), c.Args.begin() + 1, c.Args.end());
    if (c.Exit != 0) args.push_back("-q");  // the report of a map written is what a case looks for
    fs::remove(map);
    const auto run = Cli(args);
    EXPECT_EQ(run.Exit, c.Exit) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    EXPECT_EQ(fs::exists(map), c.Exit == 0);
    EXPECT_EQ(listener.Connections(), 0) << "the import connected to " << listener.Url("");
  }
}

TEST(ImportCommand, CtrlCOrAStopSignalLeavesNothing) {
  namespace fs = std::filesystem;
  const std::string dir = testing::FreshFolder("stopped");
  // Sparse rasters, almost nothing on disk: one of 60000 x 60000 cells takes many seconds to
  // average down, one of 4096 x 4096 makes a map of some 64 MB to write.
  TRasterRecipe big;
  big.Type = "Int16";
  big.Sparse = true;
  big.Width = big.Height = 60000;
  const std::string huge = WriteRaster(dir + "/huge.tif", big);
  big.Width = big.Height = 4096;
  const std::string large = WriteRaster(dir + "/large.tif", big);
  struct TCase {
    const char* Stage;
    std::string Dem;
    const char* MaxSize;
    int Signal;
    int Exit;
  } cases[] = {
      {"Reading heights", huge, "1025", SIGINT, 130},
      {"Writing", large, "4096", SIGINT, 130},
      {"Writing", large, "4096", SIGTERM, 143},
      {"Reading heights", huge, "1025", SIGHUP, 129},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Stage) + ", signal " + std::to_string(c.Signal));
    testing::TCliOnTerminal cli({"import", c.Dem, "-o", dir + "/big.lem", "--max-size", c.MaxSize});
    ASSERT_TRUE(cli.WaitFor(c.Stage));
    cli.Signal(c.Signal);
    const testing::TCliRun run = cli.Finish();
    EXPECT_EQ(run.Exit, c.Exit) << run.Out;
    EXPECT_NE(run.Out.find("cancelled"), std::string::npos) << run.Out;
    // No map, no companion, no temporary file.
    EXPECT_EQ(testing::FileNames(dir), (std::set<std::string>{"huge.tif", "large.tif"}));
  }
  fs::remove_all(dir);
}

TEST(ImportCommand, TheMapItsCompanionAndItsOverlayAreOneResult) {
  namespace fs = std::filesystem;
  const std::string dir = testing::FreshFolder("one-result");
  fs::create_directories(dir + "/maps");
  auto at = [&](const std::string& name) { return dir + "/" + name; };
  TRasterRecipe heights;
  heights.Width = 300, heights.Height = 200;  // a map of some 240 kB
  heights.Value = [](int, int x, int y) { return 100.0 + x - y; };
  const std::string dem = WriteRaster(at("dem.tif"), heights);
  TRasterRecipe photo;
  photo.Width = 30, photo.Height = 20, photo.Bands = 3, photo.Type = "Byte";
  photo.Value = [](int b, int x, int) { return b * 50.0 + x; };
  const std::string png = WriteRaster(at("photo.png"), photo);
  photo.Driver = "BMP";
  const std::string bmp = WriteRaster(at("photo.bmp"), photo);
  // Every file an import would write already exists.
  const char* const olds[] = {"map.lem", "map.lem.json", "map.bmp", "dem.bmp", "dem.tif.json", "photo.lem.json"};
  for (const char* name : olds) PutText(at(name), std::string("old ") + name);

  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Says;
    long long FileSizeLimit = 0;  // ulimit -f, in blocks of 512 bytes; 0: none
  } cases[] = {
      {"the map is a folder", {"import", dem, "-o", at("maps"), "--overlay", png}, "maps: is a folder, not a file"},
      {"the outputs are looked at before the model",
       {"import", at("missing.tif"), "-o", at("maps"), "--overlay", png},
       "maps: is a folder, not a file"},
      {"the map is the model", {"import", dem, "-o", dem, "--overlay", png}, "dem.tif: is a file this run reads from"},
      {"the overlay bitmap is the image",
       {"import", dem, "-o", at("photo.lem"), "--overlay", bmp},
       "photo.bmp: is a file this run reads from"},
      // A limit on file size, as a disk that fills up: the write past it fails.
      {"the disk fills up while the map is written",
       {"import", dem, "-o", at("map.lem"), "--overlay", png},
       "map.lem: File too large",
       128},
  };
  const std::set<std::string> before = testing::FileNames(dir);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const auto run = c.FileSizeLimit == 0 ? Cli(c.Args) : testing::CliUnderLimit("-f", c.FileSizeLimit, c.Args);
    EXPECT_EQ(run.Exit, 1) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    EXPECT_EQ(testing::FileNames(dir), before);  // nothing new, no temporary file
    for (const char* name : olds) EXPECT_EQ(testing::FileText(at(name)), std::string("old ") + name);
  }
  // With room on the disk all three are replaced.
  const auto run = Cli({"import", dem, "-o", at("map.lem"), "--overlay", png, "-q"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_EQ(testing::FileNames(dir), before);
  EXPECT_TRUE(ReadBmpFile(at("map.bmp")).Ok());
}

TEST(TerrainTable, EntriesCodesAndMistakes) {
  auto table = ParseTerrainTable("11=1, 41 = Forest; 23=town\n# a comment\n90=23  # user terrain 16\n");
  ASSERT_TRUE(table.Ok()) << table.Error().Message();
  EXPECT_EQ(table.Value(), (TTerrainTable{{11, 1}, {23, 3}, {41, 2}, {90, 23}}));
  struct TCase {
    const char* Text;
    const char* Says;
    long long Line;
  } cases[] = {{"", "no entries", -1},
               {"11=24", "not 0..23", -1},
               {"11=water\n12", "CLASS=CODE", 2},
               {"x=1", "CLASS=CODE", -1},
               {"5=1,5=2", "twice", -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    auto bad = ParseTerrainTable(c.Text);
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().Reason.find(c.Says), std::string::npos) << bad.Error().Reason;
    EXPECT_EQ(bad.Error().Line, c.Line);
  }
  // Lines ended as Unix, Windows and older Macintosh editors end them: a comment ends with its line.
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE("line end " + std::to_string(end.size()) + (end[0] == '\r' ? " CR" : " LF"));
    const std::string text = "11=1" + end + "# the forest next" + end + "41=forest" + end;
    EXPECT_EQ(ParseTerrainTable(text).Value(), (TTerrainTable{{11, 1}, {41, 2}}));
    auto bad = ParseTerrainTable(text + "12" + end);
    ASSERT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Error().Line, 4);
  }
  // A file is read as a table; a name that is no file and no table says why.
  const std::string file = OutputFile("classes.txt");
  ASSERT_TRUE(WriteOutputFile(file, std::vector<std::uint8_t>{'7', '=', '5', '\n'}).Ok());
  EXPECT_EQ(LoadTerrainTable(file).Value(), (TTerrainTable{{7, 5}}));
  auto missing = LoadTerrainTable(OutputFile("no-classes.txt"));
  ASSERT_FALSE(missing.Ok());
  EXPECT_EQ(missing.Error().File, OutputFile("no-classes.txt"));
}

}  // namespace
}  // namespace moravane
