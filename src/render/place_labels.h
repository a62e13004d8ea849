#pragma once
// Place labels on the terrain: names anchored at places of the map (the companion's labels), drawn
// where the picture shows their places, each with a small mark, and thinned where they would
// overlap.
//
// A place is seen when its point lies in front of the camera, lands on the picture, and the cell
// painted last at that pixel (the painter's order of the picture: nearer cells are painted over
// farther ones) is the place's own cell or one beside it: so a place behind a ridge, or on a slope
// that faces away, is hidden exactly where the picture hides it. The test looks only at the
// picture just drawn, so every picture of a film decides alone, and a slice of a film shows the
// labels of a whole run.
//
// Of labels that would overlap, the more important one (the lower rank; a label without one comes
// after every ranked one) is drawn, and of equal ranks the one nearer the camera, then the one
// listed first: an order that changes only where the places' distances cross, so that labels do
// not flicker from picture to picture.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gfx/canvas.h"
#include "gfx/geometry.h"
#include "gfx/log_font.h"
#include "model/companion.h"
#include "model/net.h"
#include "projection/cell_polygons.h"
#include "projection/projection_frame.h"

namespace moravane {

// A label whose place the picture shows.
struct TLabelSight {
  std::size_t Label = 0;  // its index among the labels
  TPoint At{0, 0};        // the pixel of its place
  double Depth = 0;       // how far in front of the camera (the projection's measure, 0 at the camera)
};

// The place of a label as a point of the map: its grid position laid on the grid's points, at its
// height or else the terrain's there (the grid's heights interpolated between its four points;
// points without a height left out). None when the place lies off the grid or has no height.
std::optional<TGridPoint> LabelPlace(const TNet& net, const TMapLabel& label);

// The labels whose places the picture shows, in the order of the labels: the polygons are those of
// the net's cells in the picture drawn with the frame, painted in the drawing order (0..3) on a
// picture of the given size. Cells of fewer than fewest vertices were not painted.
std::vector<TLabelSight> SeenLabels(const TNet& net, const TCellPolygons& polygons, const TProjectionFrame& frame,
                                    int order, TSize picture, const std::vector<TMapLabel>& labels, int fewest = 3);

// Where a label is drawn: its mark, a small square centred on its place, and its text to the right
// of the mark, centred on it.
struct TLabelLayout {
  std::size_t Label = 0;
  TRect Mark{};
  TRect Text{};
};
// Half the side of a mark, and the gap between labels that are drawn.
inline constexpr int kLabelMarkRadius = 2;
inline constexpr int kLabelGap = 2;

// The labels drawn of those seen, each laid out with its text's extent (textSize of its index);
// one that would come nearer than kLabelGap to a label drawn before it (the order above) is left
// out. In the order they are drawn: the most important last, on top.
std::vector<TLabelLayout> ThinLabels(const std::vector<TLabelSight>& seen, const std::vector<TMapLabel>& labels,
                                     const std::function<TSize(std::size_t)>& textSize);

// The font a label is drawn in: its face (else "Arial"), size in points (else 10) at the pixels
// per inch, bold, italic.
TLogFont LabelLogFont(const TMapLabel& label, int pixelsPerInch);
// Its colour (else black), and the halo drawn round its text and mark so that they stand out on
// any ground: white round a dark colour, black round a light one.
TColour LabelColour(const TMapLabel& label);
TColour LabelHalo(TColour colour);

// Draws a label as laid out, in its colour with its halo, the text (cp1252) in the canvas's font.
void DrawLabel(TCanvas& canvas, const TLabelLayout& layout, const std::string& text, TColour colour);

}  // namespace moravane
