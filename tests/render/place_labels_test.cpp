// Place labels: a label is drawn where the picture shows its place and nowhere else (behind a
// ridge, behind the camera, off the picture), and of labels that would overlap the more important
// or the nearer one is drawn.
#include "render/place_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "model/codes.h"
#include "render/view_net.h"
#include "support/map_fixture.h"
#include "support/pixels.h"

namespace moravane {
namespace {

using testing::FillNet;
using testing::TMapRecipe;

// A map of 33 x 33 points about 97 map units apart (x and y -1600 .. 1600, one height step a map
// unit) with a ridge 600 high running north to south along its middle column (x -48).
void MakeRidge(TViewNet& net) {
  TMapRecipe r;
  r.Cols = r.Rows = 33;
  r.ExtentX = r.ExtentY = 3200;
  r.NetScale = 10;
  r.HeightDivisor = 1;
  r.Height = [](int, int col) { return static_cast<std::int16_t>(std::max(0, 600 - 150 * std::abs(col - 16))); };
  FillNet(net, r);
  TMapHeader& h = net.Header;
  h.ColourScheme = kSchemeSummer;
  h.Background = kBackgroundWhite;
  h.GridColour = kGridNone;
  h.LightAltitude = 45;
  h.LightAzimuth = 135;
  h.DrawMapText = 0;
  h.DrawOverlays = 0;
  h.TargetX = h.TargetY = h.TargetZ = 0;
  net.SetPictureSize(320, 240);
}

TMapLabel Label(const std::string& text, double column, double row, std::optional<int> rank = std::nullopt) {
  TMapLabel l;
  l.Text = text;
  l.Column = column;
  l.Row = row;
  l.Rank = rank;
  l.Colour = Rgb(255, 0, 0);
  return l;
}

// The labels seen in a picture of the net, by their texts, and the picture.
std::set<std::string> Seen(TViewNet& net) {
  EXPECT_TRUE(net.Render());
  std::set<std::string> seen;
  for (const TLabelSight& s : net.LabelsSeen()) seen.insert(net.Labels[s.Label].Text);
  return seen;
}

TEST(PlaceLabels, APlaceIsSeenOnlyWhereThePictureShowsIt) {
  TViewNet net;
  MakeRidge(net);
  // East of the ridge (x 727 and 1406), west of it (x -824), on its top, and beyond the map; one in
  // the air behind the camera of the last case, on the line it looks along.
  TMapLabel behind = Label("Behind", 31, 16);
  behind.Height = 725;
  net.Labels = {Label("East", 24, 16), Label("Far east", 31, 16), Label("West", 8, 16), Label("Top", 16, 16),
                Label("Off", 40, 16), behind};
  struct TCase {
    const char* What;
    TVector3 Camera, Target;
    std::set<std::string> Seen;
  } cases[] = {
      {"low in the east: the west side is behind the ridge", {3000, 0, 150}, {0, 0, 0}, {"East", "Far east", "Top"}},
      {"low in the west", {-3000, 0, 150}, {0, 0, 0}, {"West", "Top"}},
      // ... and the place in the air above "Far east" with them.
      {"high above the ridge", {3000, 0, 6000}, {0, 0, 0}, {"East", "Far east", "West", "Top", "Behind"}},
      // Looking north from the south-east corner: the ridge is off the picture.
      {"off the picture", {1600, -1600, 300}, {1600, 1600, 0}, {"Far east"}},
      // Inside the map, looking west: the place in the air behind would be in the middle of the
      // picture if it were in front.
      {"behind the camera", {800, 0, 700}, {-1600, 0, 600}, {"Top"}},
  };
  for (const TCase& c : cases) {
    TMapHeader& h = net.Header;
    h.CameraX = c.Camera.X, h.CameraY = c.Camera.Y, h.CameraZ = c.Camera.Z;
    h.TargetX = c.Target.X, h.TargetY = c.Target.Y, h.TargetZ = c.Target.Z;
    EXPECT_EQ(Seen(net), c.Seen) << c.What;
  }
}

TEST(PlaceLabels, LabelsDrawnLeaveThePictureOtherwiseAsItWas) {
  TViewNet plain, labelled;
  MakeRidge(plain);
  MakeRidge(labelled);
  for (TViewNet* net : {&plain, &labelled}) {
    net->Header.CameraX = 3000, net->Header.CameraY = 0, net->Header.CameraZ = 150;
    ASSERT_TRUE(net->Render());
  }
  EXPECT_TRUE(testing::SamePixels(plain.Picture, labelled.Picture));  // no labels: nothing changes
  labelled.Labels = {Label("East", 24, 16)};
  const TCanvasState before = labelled.Canvas.Save();
  ASSERT_TRUE(labelled.Render());
  const int changed = testing::CountDifferences(plain.Picture, labelled.Picture);
  EXPECT_GT(changed, 40);   // the mark and the text with its halo
  EXPECT_LT(changed, 2000);
  // The canvas the next picture starts from is as the picture without labels left it.
  EXPECT_EQ(labelled.Canvas.Save().Font, before.Font);
  // Its mark on its place, in its colour.
  ASSERT_EQ(labelled.LabelsSeen().size(), 1u);
  const TPoint at = labelled.LabelsSeen()[0].At;
  EXPECT_EQ(labelled.Picture.GetPixel(at.X, at.Y), Rgb(255, 0, 0));
}

TEST(PlaceLabels, OfLabelsThatWouldOverlapTheMoreImportantOrTheNearerIsDrawn) {
  const std::vector<TMapLabel> labels = {Label("a", 0, 0, 2), Label("b", 0, 0, 1), Label("c", 0, 0), Label("d", 0, 0),
                                         Label("e", 0, 0, 0)};
  const auto size = [](std::size_t) { return TSize{40, 12}; };
  struct TCase {
    const char* What;
    std::vector<TLabelSight> Seen;
    std::vector<std::size_t> Drawn;  // in the order drawn: the one that won last
  } cases[] = {
      {"the lower rank wins", {{0, {100, 100}, 5}, {1, {110, 104}, 9}}, {1}},
      {"rank 0 comes before rank 1", {{1, {100, 100}, 5}, {4, {110, 104}, 9}}, {4}},
      {"a ranked label before one without", {{2, {100, 100}, 1}, {0, {105, 100}, 9}}, {0}},
      {"of equal ranks the nearer", {{2, {100, 100}, 7}, {3, {100, 108}, 3}}, {3}},
      {"of equal ranks and depths the first listed", {{3, {100, 100}, 3}, {2, {100, 108}, 3}}, {2}},
      {"apart, both", {{0, {100, 100}, 5}, {1, {100, 200}, 9}}, {0, 1}},
      // Texts 12 high with a halo of 1 round them: kLabelGap between the halos.
      {"closer than the gap between labels", {{0, {100, 100}, 5}, {1, {100, 100 + 14 + kLabelGap - 1}, 9}}, {1}},
      {"just the gap apart", {{0, {100, 100}, 5}, {1, {100, 100 + 14 + kLabelGap}, 9}}, {0, 1}},
  };
  for (const TCase& c : cases) {
    std::vector<std::size_t> drawn;
    for (const TLabelLayout& l : ThinLabels(c.Seen, labels, size)) drawn.push_back(l.Label);
    EXPECT_EQ(drawn, c.Drawn) << c.What;
  }
}

TEST(PlaceLabels, APlaceLiesOnTheGridAtItsOrTheTerrainsHeight) {
  TViewNet net;
  MakeRidge(net);
  auto x = [&](int col) { return net.GetPoint(col + 1)->X; };
  auto y = [&](int row) { return net.GetPoint(row * 33 + 1)->Y; };
  auto mid = [](int a, int b) { return static_cast<std::int16_t>(std::lround((a + b) / 2.0)); };
  TMapLabel above = Label("above", 15.5, 0);
  above.Height = 900;
  struct TCase {
    TMapLabel Label;
    std::optional<TGridPoint> Place;
  } cases[] = {
      {Label("corner", 0, 0), TGridPoint{-1600, 1600, 0}},
      {Label("ridge", 16, 32), TGridPoint{x(16), y(32), 600}},
      // Half way between columns 15 and 16 (heights 450 and 600), a quarter from row 16 to 17.
      {Label("between", 15.5, 16.25), TGridPoint{mid(x(15), x(16)), static_cast<std::int16_t>(std::lround(0.75 * y(16) + 0.25 * y(17))), 525}},
      {above, TGridPoint{mid(x(15), x(16)), 1600, 900}},
      {Label("west of the map", -0.5, 3), std::nullopt},
      {Label("south of the map", 3, 32.01), std::nullopt},
  };
  for (const TCase& c : cases) {
    const std::optional<TGridPoint> place = LabelPlace(net, c.Label);
    ASSERT_EQ(place.has_value(), c.Place.has_value()) << c.Label.Text;
    if (!place) continue;
    EXPECT_EQ(place->X, c.Place->X) << c.Label.Text;
    EXPECT_EQ(place->Y, c.Place->Y) << c.Label.Text;
    EXPECT_EQ(place->Z, c.Place->Z) << c.Label.Text;
  }
}

}  // namespace
}  // namespace moravane
