#pragma once
// TNet: a terrain net, the in-memory model of one map: the header block, the grid of points with
// heights, the cells with their mean height, aspect and slope, the overlay objects and the map
// texts. It builds its grid and reads itself from a map file.
//
// What holds besides T3DObject's:
// - a grid is built whole or not at all: BuildGrid and LayoutGrid add every record they are asked
//   for or none, and say why not;
// - once a load has succeeded (Loaded), the net holds the header's GridCols x GridRows points and
//   (GridCols - 1) x (GridRows - 1) cells, cell k's top-left corner FirstPointOf(k) and its values
//   those of its corners; after a failed load Loaded is false and ExtentX 0, and the net is never
//   written back;
// - Header, Overlays and Texts are the map's content, which the callers edit freely (the view
//   settings between pictures); a net keeps no value derived from them between calls, except the
//   cell values, which RecomputeCells renews after heights change.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/cell_values.h"
#include "model/companion.h"
#include "model/enh_string.h"
#include "model/graph_object.h"
#include "model/map_header.h"
#include "model/object3d.h"
#include "model/worker_pool.h"
#include "platform/status.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "platform/stream.h"
#include "util/result.h"

namespace moravane {

// The file a net was loaded from, as it was when read.
struct TMapSource {
  std::string Path;
  TFileIdentity Identity;
  std::int64_t Size = -1;
  std::array<std::uint8_t, kMapHeaderSize> HeaderAsRead{};
};

class TNet : public T3DObject {
 public:
  // A grid larger than this many points is refused: 8192 x 8192 points take about 0.7 GB of
  // records, 1.3 GB with a picture of them.
  static constexpr std::int64_t kDefaultMaxGridPoints = std::int64_t{8192} * 8192;

  TNet();
  ~TNet() override;

  TMapHeader Header{};          // all zero in a new net
  std::vector<std::unique_ptr<TGraphObject>> Overlays;  // in file order
  std::vector<std::unique_ptr<TEnhString>> Texts;       // in file order

  // Where long operations get their progress display; none gives a silent one.
  TStatusFactory StatusFactory;
  // The largest grid a load accepts (a smaller cap keeps fuzzing and tests light).
  std::int64_t MaxGridPoints = kDefaultMaxGridPoints;
  // The threads that building and loading a large grid may use; 0: one per core.
  int Threads = 0;
  // The threads worth using for so many records (at most Threads); the net keeps them, idle,
  // for its later work.
  TWorkerPool& Workers(std::int64_t records);
  // The net's threads, as many as asked for (at least one): the same ones for loading and for
  // drawing, so that a process starts each of its threads once. Valid until Workers or PoolOf
  // asks for another number of them.
  TWorkerPool& PoolOf(int threads);

  // Computes NetScale and HeightDivisor from the extents.
  virtual void DeriveScale();
  // Recomputes gap, mean, aspect and slope of cells 1..CellCount() from their corners.
  virtual void RecomputeCells();
  // The same for cells first..last (clamped to 1..CellCount()).
  void RecomputeCells(std::int32_t first, std::int32_t last);
  // Appends the (cols - 1) x (rows - 1) cells, row by row. With a status, Cancel is honoured
  // every few thousand cells. Fails, keeping no cell of the grid, when it was cancelled (kind
  // Cancelled) or there is no memory for the cells.
  virtual TResult<void> BuildGrid(std::int16_t rows, std::int16_t cols, TStatus* status = nullptr);
  // Appends the cols x rows points at height -1 and records the ranges in the header; a status
  // is polled, and a failure keeps no point, as with BuildGrid.
  virtual TResult<void> LayoutGrid(std::int16_t rows, std::int16_t cols, long double xMin, long double xMax,
                                   long double yMin, long double yMax, TStatus* status = nullptr);
  // Writes the header (version 0x00F1, view valid) and the two section counts; fails when the
  // stream refuses them.
  virtual TResult<void> WriteHeader(TStream& stream);
  // Reads a whole map file. On failure the error says why and where (the byte offset of a
  // damage; kind Cancelled when the user stopped it), and ExtentX is 0. The stream stays the
  // caller's.
  virtual TResult<void> LoadFromStream(TStream& stream);

  // The corner point number of a cell with the given top-left corner: 1 top left, 2 top right,
  // 3 bottom right, 4 bottom left.
  static std::int32_t CornerIndex(int k, std::int16_t cols, std::int32_t firstPoint);
  // Gap flag, rounded mean, aspect and slope of a cell with corner heights h[0..3] (corners 1..4).
  TCellValues ComputeCell(const std::int16_t h[4]) const;

  // The map file this net was loaded from by LoadMapFile (empty Path for a net made otherwise).
  TMapSource Source;
  // The map's companion file as LoadMapFile found it beside the map (absent for a net made
  // otherwise). A damaged one is ignored: the caller tells the user its Damage.
  TCompanionFile Companion;

  // True once a load has completed; a net that failed to load must not be written back.
  bool Loaded() const { return Loaded_; }

  // The light factor the last picture's cells were shaded with, 0..100; 0 in a new net.
  std::int16_t LightFactor() const { return LightFactor_; }

 protected:
  void SetLightFactor(std::int16_t factor) { LightFactor_ = factor; }

 private:
  bool Loaded_ = false;
  std::int16_t LightFactor_ = 0;
  std::unique_ptr<TWorkerPool> Workers_;
  TWorkerPool SingleThread_{1};

  // Appends n records made by fill(first, from, to) (records first[from..to - 1]) on the threads
  // worth having, polling the status; a cancel takes them all back, and no room for them adds
  // none and fails with the reason noRoom.
  template <typename Record, typename Fill>
  TResult<void> AppendInBulk(TRecordCollection<Record>& records, std::int64_t n, const std::string& noRoom,
                             TStatus* status, Fill fill);
};

// Writes a complete map file: header, heights of every point, terrain codes of every cell,
// overlay objects and texts. The counts follow the grid in the header. Fails, saying why, for a
// net that cannot be stored (a grid that is not built, more than 32767 overlay objects, texts or
// points of an object) and when the stream refuses the bytes.
// With a status, Cancel is honoured every few thousand records (an error of kind Cancelled).
TResult<void> WriteMap(TNet& net, TStream& stream, TStatus* status = nullptr);
// Writes a complete map file at path through the output routine: a failure or a cancel leaves
// nothing behind.
TResult<void> WriteMapFile(TNet& net, const std::string& path, const TOutputOptions& options = {},
                           TStatus* status = nullptr);
// What WriteMapFile writes, as a writer for a batch of outputs (WriteOutputFiles); the net (and
// the status) must live until it has run.
TOutputWriter MapFileWriter(TNet& net, const std::string& path, TStatus* status = nullptr);

// Reads a map file into the net and records where it came from (TNet::Source), then its companion
// file (TNet::Companion), which never makes the load fail. Errors name the file; a cancel is an
// error of kind Cancelled.
TResult<void> LoadMapFile(TNet& net, const std::string& path);

// Writes the net's view settings back into its map file: the file as it is with its first 1973
// bytes replaced by the net's header, ViewValid 'D', through the output routine. Refused for a net
// that did not load completely (a damaged or partly read map is never written), for a read-only
// file, and for a file that is no longer the one loaded (its size or first bytes differ). When the
// companion's content changed, it is written with the header as one batch (both or neither), and
// the whole is refused when the companion may not be written (CheckCompanionWritable).
TResult<void> SaveViewSettings(TNet& net, const std::string& path);

}  // namespace moravane
