/*
 * Opens raster and vector files through GDAL while keeping GDAL to local files in the listed
 * formats. TGdalDataset::Open first checks the path and the files beside it, then takes a
 * confinement, opens with the import's drivers alone, and compares the files GDAL reports with
 * those that belong to the path. The confinement changes state shared by the whole process, so it
 * is counted under a mutex: the first one narrows GDAL and the last one restores it. An open
 * dataset holds one until its handle is closed, and error traps collect GDAL's failure messages
 * during opening and closing.
 */
#include "import/gdal_access.h"

#include <gdal.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_http.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <cpl_vsi_virtual.h>
#include <ogr_srs_api.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_input.h"
#include "platform/file_output.h"
#include "util/text.h"

namespace moravane {
namespace {

// GDAL's own file systems that its drivers use for data they hold themselves: memory buffers, a
// window of an open file, the .hgt inside an .hgt.zip. Every other one (the network, stdin,
// archives, encrypted and sparse files) finds nothing.
constexpr const char* kLocalFileSystems[] = {"/vsimem/", "/vsisubfile/", "/vsizip/"};

// Callbacks for a file system without files: a null handle, -1 and a null list are how GDAL's
// plugin interface says that nothing is there.
void* OpensNothing(void*, const char*, const char*) { return nullptr; }
int FindsNothing(void*, const char*, VSIStatBufL*, int) { return -1; }
char** ListsNothing(void*, const char*, int) { return nullptr; }

CPLHTTPResult* RequestsNothing(const char*, CSLConstList, GDALProgressFunc, void*, CPLHTTPFetchWriteFunc, void*,
                               void*) {
  // GDAL frees the result with CPLHTTPDestroyResult, so both it and its text come from GDAL's
  // allocator; a nonzero status marks the request as failed.
  auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
  result->nStatus = 1;
  result->pszErrBuf = CPLStrdup("the import opens no network connections");
  return result;
}

// Raster and vector drivers both count, because one confinement serves datasets of either kind
// that may be open at the same time.
bool IsImportDriver(const char* name) {
  for (const TImportDriver& d : kImportDrivers)
    if (std::strcmp(d.Name, name) == 0) return true;
  for (const TImportDriver& d : kVectorDrivers)
    if (std::strcmp(d.Name, name) == 0) return true;
  return false;
}

// The drivers' names, ending with a null.
template <std::size_t N>
std::vector<const char*> NamesOf(const TImportDriver (&drivers)[N]) {
  std::vector<const char*> list;
  for (const TImportDriver& d : drivers) list.push_back(d.Name);
  list.push_back(nullptr);
  return list;
}

template <std::size_t N>
std::string DescriptionsOf(const TImportDriver (&drivers)[N]) {
  std::string formats;
  for (const TImportDriver& d : drivers) formats += (formats.empty() ? "" : ", ") + std::string(d.Description);
  return formats;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string BaseOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Where a file's side files lie and how their names begin: its folder without links, and its
// name up to the last dot, in lower case, with a dot ("dem.tif" -> "dem.").
struct TSidePlace {
  std::string Folder;
  std::string Prefix;
};

TSidePlace SidePlaceOf(const std::string& folder, const std::string& base) {
  const auto dot = base.find_last_of('.');
  // A name without a dot, or whose only dot comes first, is kept whole: "dem" gives "dem." and
  // ".hgt" gives ".hgt.", while "a.b.tif" gives "a.b.".
  return {RealPath(folder), LowerCase(dot == std::string::npos || dot == 0 ? base : base.substr(0, dot)) + "."};
}

// The places of the file as named and of the file a link names.
std::vector<TSidePlace> SidePlacesOf(const std::string& path) {
  std::vector<TSidePlace> places{SidePlaceOf(FolderOf(path), BaseOf(path))};
  if (const std::string real = RealPath(path); !real.empty()) {
    TSidePlace own = SidePlaceOf(FolderOf(real), BaseOf(real));
    if (own.Folder != places[0].Folder || own.Prefix != places[0].Prefix) places.push_back(std::move(own));
  }
  return places;
}

// The dot at the prefix's end keeps neighbours apart: for "dem." the name "DEM.TFW" matches and
// "dem2.tfw" does not.
bool IsSideName(const std::string& base, const TSidePlace& place) { return LowerCase(base).starts_with(place.Prefix); }

// GDAL's state that the confinement changes, and what it was before.
struct TGdalState {
  std::mutex Mutex;
  int Confinements = 0;
  // Each network file system with the one that finds nothing, made once and swapped in and out.
  std::vector<std::pair<VSIFilesystemHandler*, VSIFilesystemHandler*>> FileSystems;
  std::map<std::string, std::size_t> FileSystemOf;  // prefix -> index in FileSystems
  // The option's former value, or none when it was unset, so that Release can clear it again
  // instead of setting an empty text.
  std::optional<std::string> PamEnabled;
  bool ProjNetwork = false;
};

TGdalState& State() {
  static auto* const state = new TGdalState;  // never destroyed: GDAL may outlive any destructor
  return *state;
}

void Confine(TGdalState& state) {
  GDALAllRegister();
  // Counts down because deregistering a driver moves the later ones one index lower; going up
  // would skip some.
  for (int i = GDALGetDriverCount(); i-- > 0;) {
    GDALDriverH driver = GDALGetDriver(i);
    if (IsImportDriver(GDALGetDriverShortName(driver))) continue;
    GDALDeregisterDriver(driver);
    GDALDestroyDriver(driver);
  }
  char** prefixes = VSIGetFileSystemsPrefixes();
  for (char** p = prefixes; p != nullptr && *p != nullptr; ++p) {
    bool local = false;
    for (const char* l : kLocalFileSystems) local = local || std::strcmp(*p, l) == 0;
    if (local) continue;
    auto [known, fresh] = state.FileSystemOf.try_emplace(*p, state.FileSystems.size());
    // Fetched before the plugin handler is installed below, since that takes over the prefix and
    // the original could no longer be looked up.
    VSIFilesystemHandler* own = VSIFileManager::GetHandler(*p);
    if (fresh) {
      VSIFilesystemPluginCallbacksStruct* none = VSIAllocFilesystemPluginCallbacksStruct();
      none->open = OpensNothing;
      none->stat = FindsNothing;
      none->read_dir = ListsNothing;
      VSIInstallPluginHandler(*p, none);
      VSIFreeFilesystemPluginCallbacksStruct(none);
      state.FileSystems.emplace_back(own, VSIFileManager::GetHandler(*p));
    }
    // Refreshed on each confinement, so that Release puts back the handler found this time. The
    // install that follows matters for prefixes met earlier, whose empty handler is reused rather
    // than made anew.
    state.FileSystems[known->second].first = own;
    VSIFileManager::InstallHandler(*p, state.FileSystems[known->second].second);
  }
  CSLDestroy(prefixes);
  CPLHTTPSetFetchCallback(RequestsNothing, nullptr);
  state.ProjNetwork = OSRGetPROJEnableNetwork() != 0;
  OSRSetPROJEnableNetwork(FALSE);
  // GDAL would write side files (.aux.xml) beside the rasters it reads; the import writes nothing
  // but through its own output routine.
  const char* pam = CPLGetConfigOption("GDAL_PAM_ENABLED", nullptr);
  state.PamEnabled = pam != nullptr ? std::optional<std::string>(pam) : std::nullopt;
  CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
}

void Release(TGdalState& state) {
  CPLSetConfigOption("GDAL_PAM_ENABLED", state.PamEnabled ? state.PamEnabled->c_str() : nullptr);
  OSRSetPROJEnableNetwork(state.ProjNetwork ? TRUE : FALSE);
  CPLHTTPSetFetchCallback(nullptr, nullptr);
  for (const auto& [prefix, index] : state.FileSystemOf)
    VSIFileManager::InstallHandler(prefix, state.FileSystems[index].first);
  GDALAllRegister();
}

void CPL_STDCALL TrapFailure(CPLErr level, CPLErrorNum, const char* message) {
  auto* trap = static_cast<TGdalErrorTrap*>(CPLGetErrorHandlerUserData());
  // Warnings and debug messages rank below CE_Failure and are dropped here; the user data is the
  // trap that pushed this handler.
  if (trap != nullptr && level >= CE_Failure && message != nullptr) trap->Failed(message);
}

const char* const* ImportDriverNames() {
  static const std::vector<const char*> names = NamesOf(kImportDrivers);
  return names.data();
}

const char* const* VectorDriverNames() {
  static const std::vector<const char*> names = NamesOf(kVectorDrivers);
  return names.data();
}

TError UnreadableRaster(const std::string& path, const std::string& detail) {
  const std::string formats = DescriptionsOf(kImportDrivers);
  // The format refused most often on purpose says so.
  std::string start(256, '\0');
  // Cut to the bytes read; if the file cannot be opened the buffer stays all zeros and the search
  // below finds nothing.
  if (auto file = OpenInputFile(path)) start.resize(file.Value()->Read(start.data(), start.size()));
  if (start.find("<VRTDataset") != std::string::npos)
    return TError::Failure("is a GDAL virtual raster (VRT), which may refer to any file or address; the import reads "
                           "only formats whole in themselves (" + formats + ")",
                           path);
  return TError::Failure("is not a raster in a format the import reads (" + formats + ")" + detail, path);
}

TError UnreadableVectors(const std::string& path, const std::string& detail) {
  return TError::Failure("is not a vector file in a format the import reads (" + DescriptionsOf(kVectorDrivers) + ")" +
                             detail,
                         path);
}

TResult<std::string> GdalNameFor(const std::string& path) {
  if (path.starts_with("/vsi"))
    return TError::Failure("is a name in one of GDAL's virtual file systems; the import reads plain files only", path);
  if (auto input = OpenInputFile(path); !input) return input.TakeError();
  // GDAL opens the side files it finds without asking what they are.
  for (const TSidePlace& place : SidePlacesOf(path)) {
    struct TCloseDir {
      void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, TCloseDir> dir(::opendir(place.Folder.c_str()));
    if (!dir) continue;
    while (const dirent* entry = ::readdir(dir.get())) {
      if (!IsSideName(entry->d_name, place)) continue;
      const std::string side = place.Folder + "/" + entry->d_name;
      struct stat st {};
      // stat follows links, so a link counts as what it leads to. Entries that lead nowhere,
      // regular files and folders pass; a FIFO or a device is refused, since merely opening one
      // can block.
      if (::stat(side.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) continue;
      return TError::Failure("has a side file " + side + " that " + NotRegularFileReason(st.st_mode), path);
    }
  }
  // The "./" makes a relative name a plain path: one like "GTIFF_DIR:1:dem.tif" would otherwise be
  // taken by GDAL as a driver's own syntax.
  return path.starts_with("/") ? path : "./" + path;
}

TResult<void> CheckDatasetFiles(const std::string& path, const std::vector<std::string>& files) {
  auto self = IdentifyFile(path);
  if (!self) return self.TakeError();
  const std::vector<TSidePlace> places = SidePlacesOf(path);
  for (const std::string& file : files) {
    // Compared by identity, not by spelling, so the opened file passes under whatever name GDAL
    // lists it.
    if (auto id = IdentifyFile(file); id && id.Value() == self.Value()) continue;
    // With links resolved, a link beside the file that leads outside these places does not count
    // as a side file. A listed file that does not resolve leaves this empty and is refused below.
    const std::string real = RealPath(file);
    bool side = false;
    for (const TSidePlace& place : places)
      side = side || (!real.empty() && FolderOf(real) == place.Folder && IsSideName(BaseOf(real), place));
    const std::string shown = real.empty() || real == file ? file : file + " (" + real + ")";
    if (!side)
      return TError::Failure("refers to " + shown +
                                 ", which is neither this file nor a side file of it (a file beside it named "
                                 "after it); the import reads nothing else",
                             path);
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return TError::Failure("has a side file " + shown + " that is not a regular file", path);
  }
  return {};
}

}  // namespace

// GDAL keeps error handlers on a stack per thread, so a trap must end on the thread that began it,
// the innermost first. Its address is the handler's user data, so it must stay where it was built.
TGdalErrorTrap::TGdalErrorTrap() { CPLPushErrorHandlerEx(&TrapFailure, this); }
TGdalErrorTrap::~TGdalErrorTrap() { CPLPopErrorHandler(); }

TGdalConfinement::TGdalConfinement() {
  TGdalState& state = State();
  // The lock is held through Confine, so a second thread opening a file waits until GDAL is fully
  // narrowed. With two datasets open the count is 2, and closing one leaves GDAL confined.
  std::lock_guard lock(state.Mutex);
  if (state.Confinements++ == 0) Confine(state);
}

TGdalConfinement::~TGdalConfinement() {
  TGdalState& state = State();
  std::lock_guard lock(state.Mutex);
  if (--state.Confinements == 0) Release(state);
}

TResult<TGdalDataset> TGdalDataset::Open(const std::string& path, TKind kind) {
  auto name = GdalNameFor(path);
  if (!name) return name.TakeError();
  auto confinement = std::make_unique<TGdalConfinement>();
  TGdalErrorTrap trap;
  const bool raster = kind == TKind::Raster;
  GDALDatasetH handle = GDALOpenEx(name.Value().c_str(), (raster ? GDAL_OF_RASTER : GDAL_OF_VECTOR) | GDAL_OF_READONLY,
                                   raster ? ImportDriverNames() : VectorDriverNames(), nullptr, nullptr);
  if (handle == nullptr) return raster ? UnreadableRaster(path, trap.Detail()) : UnreadableVectors(path, trap.Detail());
  TGdalDataset dataset;
  dataset.Confinement_ = std::move(confinement);
  dataset.Handle_ = handle;
  dataset.Path_ = path;
  // The dataset already owns the handle, so a refusal here closes it on return, before its
  // confinement is dropped.
  if (TResult<void> own = CheckDatasetFiles(path, dataset.FileList()); !own) return own.TakeError();
  return dataset;
}

TGdalDataset::TGdalDataset(TGdalDataset&& o) noexcept { *this = std::move(o); }

TGdalDataset& TGdalDataset::operator=(TGdalDataset&& o) noexcept {
  if (this != &o) {
    // The old handle must be closed while its confinement still holds, since replacing
    // Confinement_ may release GDAL's state.
    Close();
    Handle_ = std::exchange(o.Handle_, nullptr);
    Confinement_ = std::move(o.Confinement_);
    Path_ = std::move(o.Path_);
  }
  return *this;
}

TGdalDataset::~TGdalDataset() { Close(); }

void TGdalDataset::Close() {
  if (Handle_ != nullptr) {
    TGdalErrorTrap trap;
    GDALClose(static_cast<GDALDatasetH>(Handle_));
    Handle_ = nullptr;
  }
}

std::vector<std::string> TGdalDataset::FileList() const {
  std::vector<std::string> paths;
  char** files = GDALGetFileList(static_cast<GDALDatasetH>(Handle_));
  for (char** f = files; f != nullptr && *f != nullptr; ++f) paths.emplace_back(*f);
  CSLDestroy(files);
  return paths;
}

std::vector<TFileIdentity> TGdalDataset::FileIdentities() const {
  std::vector<std::string> paths = FileList();
  // Added so that the opened file counts as an input whatever GDAL's own list holds.
  paths.push_back(Path_);
  return IdentifyInputs(paths);
}

}  // namespace moravane
