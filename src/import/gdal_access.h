#pragma once
// What GDAL may read on the import's behalf: the files the user named and their own side files,
// in formats that are whole in themselves, and never anything over the network.
//  - Formats: an allow-list (kImportDrivers for rasters, kVectorDrivers for vectors). GDAL knows
//    no other while the import runs: VRT and every format that can name other files, a server or
//    a database are taken out of its registry, so that a side file (an overview .ovr that is
//    really a VRT) cannot bring one back.
//  - Names: a plain file only; a name of GDAL's virtual file systems (/vsizip/, /vsicurl/, ...)
//    is refused, and a relative name is handed over as ./NAME, never as a connection string.
//  - Side files: files in the folder of the named file (or of the file a link names) whose names
//    begin with its name up to its last dot and a dot: dem.tif.ovr, dem.tfw, dem.prj, dem.hdr,
//    dem.aux.xml. Anything else a dataset lists as its own is refused, naming it; so is a side
//    file that is no regular file (a FIFO would hang the open).
//  - Network: GDAL's network file systems answer that nothing exists, its HTTP requests fail
//    without a connection, and PROJ fetches no grids.
// The formats and the network are GDAL's state for the whole process, and the Python module
// shares its process (and GDAL) with its user's own code: GDAL is held to these rules while a
// raster of the import is open (a TGdalConfinement lives) and given back as it was afterwards.

#include <memory>
#include <string>
#include <vector>

#include "platform/file_input.h"
#include "util/result.h"

namespace moravane {

struct TImportDriver {
  const char* Name;         // GDAL's short name
  const char* Description;  // for messages and the README
};

// The formats of rasters.
inline constexpr TImportDriver kImportDrivers[] = {
    {"GTiff", "GeoTIFF"},
    {"SRTMHGT", "SRTM .hgt"},
    {"AAIGrid", "ESRI ASCII grid"},
    {"EHdr", "ESRI .bil with .hdr"},
    {"USGSDEM", "USGS DEM"},
    {"HFA", "ERDAS Imagine .img"},
    {"PNG", "PNG"},
    {"JPEG", "JPEG"},
    {"BMP", "BMP"},
};

// The formats of vectors: none of them can name another file (as a MapInfo view or seamless table
// can) or reach a server (as the KML driver of libkml follows network links).
inline constexpr TImportDriver kVectorDrivers[] = {
    {"GPKG", "GeoPackage"},
    {"ESRI Shapefile", "Shapefile"},
    {"GeoJSON", "GeoJSON"},
    {"GeoJSONSeq", "GeoJSON sequence"},
    {"GPX", "GPX"},
    {"KML", "KML"},
    {"FlatGeobuf", "FlatGeobuf"},
};

// While one lives, GDAL knows only the import's formats and reaches no network; when the last
// goes, GDAL's drivers, file systems, HTTP requests and PROJ's network are as they were. Any
// thread may make one; other threads that use GDAL meanwhile are held to the same rules.
class TGdalConfinement {
 public:
  TGdalConfinement();
  ~TGdalConfinement();
  TGdalConfinement(const TGdalConfinement&) = delete;
  TGdalConfinement& operator=(const TGdalConfinement&) = delete;
};

// Keeps GDAL's messages off standard error while it lives and remembers the last failure, which
// becomes the reason of our error.
class TGdalErrorTrap {
 public:
  TGdalErrorTrap();
  ~TGdalErrorTrap();
  TGdalErrorTrap(const TGdalErrorTrap&) = delete;
  TGdalErrorTrap& operator=(const TGdalErrorTrap&) = delete;

  // ": message" for the last failure, or nothing.
  std::string Detail() const { return Last_.empty() ? std::string() : ": " + Last_; }
  // What GDAL's handler hears of a failure.
  void Failed(const char* message) { Last_ = message; }

 private:
  std::string Last_;
};

// A file the user named, opened by GDAL under these rules as a raster or as vectors in one of the
// import's formats: the name handed over safely, GDAL confined while it is open, and its file
// list (what GDAL says the dataset is made of) nothing but the file and its side files. Closed,
// and the confinement given back, when it goes.
class TGdalDataset {
 public:
  enum class TKind { Raster, Vectors };
  // Fails, naming the file, for a name GDAL may not see, a file in no format of the kind, and a
  // dataset made of other files too.
  static TResult<TGdalDataset> Open(const std::string& path, TKind kind);

  TGdalDataset(TGdalDataset&&) noexcept;
  TGdalDataset& operator=(TGdalDataset&&) noexcept;
  ~TGdalDataset();

  void* Handle() const { return Handle_; }  // GDALDatasetH
  const std::string& Path() const { return Path_; }
  // The files GDAL says the dataset consists of, and their identities with the named file's own.
  std::vector<std::string> FileList() const;
  std::vector<TFileIdentity> FileIdentities() const;

 private:
  TGdalDataset() = default;
  void Close();

  std::unique_ptr<TGdalConfinement> Confinement_;
  void* Handle_ = nullptr;
  std::string Path_;
};

}  // namespace moravane
