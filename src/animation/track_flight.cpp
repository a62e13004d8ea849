#include "animation/track_flight.h"

#include <algorithm>
#include <cmath>

#include "params/propose_heights.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The height of the grid point nearest a place, 0 where it has none: the ground a camera flies
// over, as the path generator takes it.
int GroundBelow(const TNet& net, TGridXY at) {
  const std::int32_t cols = net.Header.GridCols, rows = net.Header.GridRows;
  const std::int32_t c = Clamp<std::int32_t>(static_cast<std::int32_t>(RoundHalfEven(at.X)), 0, cols - 1);
  const std::int32_t r = Clamp<std::int32_t>(static_cast<std::int32_t>(RoundHalfEven(at.Y)), 0, rows - 1);
  const auto p = net.GetPoint(r * cols + c + 1);
  return !p || p->Z == kNoHeight ? 0 : p->Z;
}

double Whole(double v) { return static_cast<double>(RoundHalfEven(v)); }

// A track as a line of the map: its vertices in map and grid coordinates and the length along it
// to each.
class TTrackLine {
 public:
  TTrackLine(const TNet& net, const std::vector<TGridXY>& track) {
    for (const TGridXY& g : track) {
      const std::optional<TGridPlace> p = PlaceOnGrid(net, g.X, g.Y);
      if (!p) continue;
      if (!Map_.empty() && p->X == Map_.back().X && p->Y == Map_.back().Y) continue;
      Along_.push_back(Map_.empty() ? 0 : Along_.back() + std::hypot(p->X - Map_.back().X, p->Y - Map_.back().Y));
      Map_.push_back({p->X, p->Y});
      Grid_.push_back(g);
    }
  }
  double Length() const { return Along_.empty() ? 0 : Along_.back(); }
  // The point at length s along the line, in map and grid coordinates; beyond the end, along the
  // last segment's direction.
  void At(double s, TGridXY& map, TGridXY& grid) const {
    std::size_t k = static_cast<std::size_t>(std::upper_bound(Along_.begin(), Along_.end(), s) - Along_.begin());
    k = std::clamp<std::size_t>(k, 1, Along_.size() - 1);
    const double span = Along_[k] - Along_[k - 1], t = (s - Along_[k - 1]) / span;
    map = {Map_[k - 1].X + t * (Map_[k].X - Map_[k - 1].X), Map_[k - 1].Y + t * (Map_[k].Y - Map_[k - 1].Y)};
    grid = {Grid_[k - 1].X + t * (Grid_[k].X - Grid_[k - 1].X), Grid_[k - 1].Y + t * (Grid_[k].Y - Grid_[k - 1].Y)};
  }

 private:
  std::vector<TGridXY> Map_, Grid_;
  std::vector<double> Along_;
};

}  // namespace

TResult<TFlightMade> TrackFrames(const TNet& net, const std::vector<TGridXY>& track, const TTrackFlight& flight,
                                 TFrameBuffer& frames) {
  const TTrackLine line(net, track);
  TFlightMade made;
  made.Length = line.Length();
  if (!(made.Length > 0)) return TError::Failure("the track has no length on the map");
  if (flight.Frames && (*flight.Frames < 2 || *flight.Frames > MaxFrames))
    return TError::Failure("a flight has 2 to " + std::to_string(MaxFrames) + " frames");
  const TMapHeader& h = net.Header;
  double step = 0;
  if (flight.Frames) {
    step = made.Length / (*flight.Frames - 1);
    made.FramesWanted = *flight.Frames;
  } else {
    step = std::max<double>(h.MapWidth, h.MapHeight) / (8.0 * std::max(1, flight.Steps));
    if (!(step > 0)) return TError::Failure("the map has no extent to fly over");
    made.FramesWanted = static_cast<int>(std::min<double>(std::floor(made.Length / step + 1e-9) + 1, 1e9));
  }
  made.Frames = std::min(made.FramesWanted, MaxFrames);
  for (int k = 0; k < made.Frames; ++k) {
    const double s = std::min(k * step, made.Length);
    TGridXY at, grid, ahead, unused;
    line.At(s, at, grid);
    line.At(s + flight.ViewDistance, ahead, unused);
    TPathFrame& f = frames.Frames[static_cast<std::size_t>(k)];
    f.CameraX = Whole(at.X);
    f.CameraY = Whole(at.Y);
    f.CameraZ = GroundBelow(net, grid) + flight.Height;
    f.TargetX = Whole(ahead.X);
    f.TargetY = Whole(ahead.Y);
    made.Flown = s;
  }
  frames.LastFrame = static_cast<std::int16_t>(made.Frames - 1);
  return made;
}

TResult<void> OrbitFrames(const TNet& net, const TOrbit& orbit, TFrameBuffer& frames) {
  if (orbit.Frames < 3 || orbit.Frames > MaxFrames)
    return TError::Failure("a turntable has 3 to " + std::to_string(MaxFrames) + " frames");
  if (!(orbit.Radius >= 1) || !std::isfinite(orbit.Radius)) return TError::Failure("a turntable needs a radius of 1 or more");
  const std::optional<TGridXY> centre = GridOfPlace(net, orbit.CentreX, orbit.CentreY);
  const std::optional<TGridPlace> ground = centre ? PlaceOnGrid(net, centre->X, centre->Y) : std::nullopt;
  if (!ground) return TError::Failure("the turntable's centre lies off the map");
  const double z = std::round(ground->Z.value_or(0)) + orbit.Height;
  // The camera looks down at the ground at the centre: the target's height in map units, as the
  // script holds it.
  const double targetZ = static_cast<double>(RoundHalfEven(ground->Z.value_or(0) * HeightFactorOf(net.Header)));
  for (int k = 0; k < orbit.Frames; ++k) {
    // The last frame is the first again, exactly.
    const double a = (orbit.StartAngle + 360.0 * (k % (orbit.Frames - 1)) / (orbit.Frames - 1)) * kPi / 180;
    TPathFrame& f = frames.Frames[static_cast<std::size_t>(k)];
    f.CameraX = Whole(orbit.CentreX + orbit.Radius * std::cos(a));
    f.CameraY = Whole(orbit.CentreY + orbit.Radius * std::sin(a));
    f.CameraZ = z;
    f.TargetX = Whole(orbit.CentreX);
    f.TargetY = Whole(orbit.CentreY);
    f.TargetZ = targetZ;
  }
  frames.LastFrame = static_cast<std::int16_t>(orbit.Frames - 1);
  return {};
}

}  // namespace moravane
