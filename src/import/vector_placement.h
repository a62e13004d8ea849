#pragma once
// Vector features laid on a map's grid: what the import makes of the features of vector layers
// once they are reprojected into the map's reference system and given in grid coordinates
// (columns and rows of points from 0 at the first point, fractions between them).
//  - A line is clipped to the grid and becomes a pen (TGraphPen) in its style's colour and width;
//    points within a third of a pixel of the overlay plan from the line through their neighbours
//    are left out, and a line of more points than an object holds (32767) becomes several pens.
//  - An area gives its terrain to the cells whose centres it covers (by the even-odd rule over
//    all its rings); larger areas first, so that an island of forest in a lake, or a lake in a
//    forest, keeps its own. With `outline` (or Outlines) its rings are drawn as pens too.
//  - A point on the grid becomes a spot mark and, when its label field holds a name, a place
//    label at its place (the terrain's height there), ranked by its style.
// A map holds at most 32767 overlay objects: what comes beyond (lines, outlines and spots in the
// order they are drawn) is left out and said.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/vector_style.h"
#include "model/companion.h"
#include "model/graph_object.h"
#include "model/grid_place.h"

namespace moravane {

struct TVectorFeature {
  enum class TKind { Point, Line, Area };
  TKind Kind = TKind::Point;
  // Points: the points; lines: the lines; areas: the rings of the area (of all its polygons).
  std::vector<std::vector<TGridXY>> Parts;
  TFeatureFields Fields;
};

struct TVectorOptions {
  const TVectorStyle* Style = nullptr;  // the user's table, tried before the built-in one
  std::string LabelField;               // the field that names a point's place; empty: no labels
  bool Outlines = false;                // every area's outline as a pen
  std::int32_t OverlaysBefore = 0;      // the objects the map holds already
};

class TVectorPlacement {
 public:
  // Places features on a grid of cols x rows points.
  TVectorPlacement(std::int32_t cols, std::int32_t rows, TVectorOptions options);

  // Takes a feature of a layer.
  void Add(const std::string& layer, TVectorFeature feature);

  // What the features make, in drawing order: area outlines, then lines by their widths (the
  // widest last), then spots.
  std::vector<std::unique_ptr<TGraphObject>> Overlays();
  // Each cell's terrain code from the areas (cells numbered row by row from 0), -1 where no
  // area gave one.
  const std::vector<int>& Terrains() const;
  const std::vector<TMapLabel>& Labels() const { return Labels_; }
  // What the user should know: what was made, what was left out and why.
  std::vector<std::string> Notes() const;

 private:
  struct TPen {
    TColour Colour;
    int Width;
    std::vector<TGridXY> Points;
    int Group;  // 0 outlines, 1 lines, 2 spots
  };
  struct TArea {
    int Terrain;
    double Size;  // grid cells covered, about
    std::vector<std::vector<TGridXY>> Rings;
  };
  void AddLine(const std::vector<TGridXY>& line, TColour colour, int width, int group);
  std::vector<int> Rasterise() const;

  std::int32_t Cols_, Rows_;
  TVectorOptions Options_;
  double Tolerance_;  // how far a point left out may lie from the line, in grid steps
  std::vector<TPen> Pens_;
  std::vector<TArea> Areas_;
  std::vector<TMapLabel> Labels_;
  // Features of each kind placed, and left out.
  long long LinesPlaced_ = 0, AreasPlaced_ = 0, PointsPlaced_ = 0;
  long long Outside_ = 0, Unknown_ = 0, Skipped_ = 0;
  long long LeftOut_ = 0;  // objects beyond what a map holds, known once Overlays was called
  mutable std::optional<std::vector<int>> Terrains_;
};

}  // namespace moravane
