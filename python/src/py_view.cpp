/*
 * Exposes a map's view settings to Python through one table, in which an entry pairs a getter over
 * a copied state with a setter over the map. The properties, as_dict, update and the printed form
 * draw on that table, so a new setting needs one entry there. Reading copies the header and the
 * relief under the map's lock and converts the copy afterwards. Writing converts the Python value
 * first, then releases the interpreter lock, takes the map's lock and makes the change. A refusal
 * leaves the locked block as a result and is raised once the interpreter lock is back.
 */
#include "py_view.h"

#include <pybind11/stl.h>

#include <functional>
#include <string>
#include <vector>

#include "model/codes.h"
#include "params/relief_view.h"
#include "params/view_settings.h"
#include "py_errors.h"
#include "py_map.h"
#include "py_values.h"

namespace moravane::python {
namespace py = pybind11;
namespace {

// A code's display text or number as the setters take it.
std::string CodeText(const py::handle& value, const char* name) {
  // Text passes as it is and a whole number becomes its digits, so 3 and "3" reach the setter
  // alike.
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  if (py::isinstance<py::bool_>(value) || !py::hasattr(value, "__index__"))
    RaiseValueError(std::string(name) + ": expected a name or a code, got " + Repr(value));
  return std::to_string(WholeNumber(value, name));
}

// Runs a change of the header under the map's lock, then raises the setter's refusal.
void Change(TPyMap& map, const std::function<TResult<void>(TMapHeader&)>& change) {
  TResult<void> changed;
  {
    // The interpreter lock is given up before the map's lock is awaited; otherwise a thread that
    // holds the map's lock and needs the interpreter would wait for this one, and this one for it.
    // The block's end undoes the two in reverse, the map's lock first.
    py::gil_scoped_release release;
    std::lock_guard lock(map.Lock());
    // The change runs without the interpreter lock, so it must not touch Python objects; the
    // setters below convert their values before they call.
    changed = change(map.Net().Header);
  }
  // Raising a Python error needs the interpreter lock, which the block's end has taken back.
  CheckSetting(changed);
}

// The same for the relief, which the net takes (loading a colour ramp) only when all of it is good.
void ChangeRelief(TPyMap& map, const char* name, const std::function<TResult<void>(TReliefSettings&)>& change) {
  TResult<void> checked, taken;
  {
    py::gil_scoped_release release;
    std::lock_guard lock(map.Lock());
    // The change works on a copy, so when it refuses, the net's relief stays as it was.
    TReliefSettings relief = map.Net().Relief();
    checked = change(relief);
    if (checked) taken = map.Net().SetRelief(relief);
  }
  // Order matters: when the change was refused, SetRelief was not called and taken says nothing.
  CheckSetting(checked);
  if (!taken) RaiseValueError(std::string(name) + ": " + taken.Error().Message());
}

// The settings as they are between renders.
struct TViewState {
  TMapHeader Header;
  TReliefSettings Relief;
};

// Both parts are copied in one hold of the lock, so they belong to the same moment, and the
// getters can build Python objects from the copy without locking the map.
TViewState StateOf(TPyMap& map) {
  py::gil_scoped_release release;
  std::lock_guard lock(map.Lock());
  return {map.Net().Header, map.Net().Relief()};
}

// An empty name falls back to the code's digits, so an unnamed code 99 would read "99".
py::object Name(std::string_view name, int code) {
  return name.empty() ? py::str(std::to_string(code)) : py::str(std::string(name));
}

// A setting that the header holds.
template <typename F>
std::function<py::object(const TViewState&)> FromHeader(F get) {
  // The getter is copied into the closure, which outlives this call; the cast to py::object lets
  // texts, tuples and numbers share one signature.
  return [get](const TViewState& v) { return py::object(get(v.Header)); };
}

// Get reads a copied state and takes no lock, while Set locks the map itself, so its caller comes
// with the interpreter lock alone.
struct TSetting {
  const char* Name;
  std::function<py::object(const TViewState&)> Get;
  std::function<void(TPyMap&, const py::handle&)> Set;
  const char* Doc;
};

// An on-off setting of the header: its low byte, as the renderer reads it.
template <typename Field>
TSetting HeaderSwitch(const char* name, Field TMapHeader::*field, const char* doc) {
  // A field of 0x0100 reads as off and 0x0101 as on, since the upper bits are masked away.
  return {name, FromHeader([field](const TMapHeader& h) { return py::bool_((h.*field & 0xFF) != 0); }),
          [name, field](TPyMap& m, const py::handle& v) {
            const bool on = Switch(v, name);
            Change(m, [&](TMapHeader& h) {
              // The whole field is written, so bits above the low byte are cleared as well.
              h.*field = on ? 1 : 0;
              return TResult<void>{};
            });
          },
          doc};
}

// The table is built on the first call and lives until the program ends. BindView keeps references
// to its elements, so it must stay unchanged. Its order is the order of as_dict and of the printed
// form.
const std::vector<TSetting>& Settings() {
  static const std::vector<TSetting> settings = {
      {"scheme", FromHeader([](const TMapHeader& h) { return Name(SchemeName(h.ColourScheme), h.ColourScheme); }),
       [](TPyMap& m, const py::handle& v) {
         const std::string text = CodeText(v, "scheme");
         Change(m, [&](TMapHeader& h) { return SetScheme(h, "scheme", text); });
       },
       "Colour scheme: \"Wireframe\", \"GIS Framework\", \"Summer (16 Colours)\", \"Summer\", \"Winter (16 "
       "Colours)\", \"Winter\", \"Desert\", \"Polar\", \"Contour (stepped)\", \"Contour (gradual)\", \"Mono\", \"BMP "
       "Overlay\", \"Virtual Summer\" (or the code 0..12)."},
      {"background", FromHeader([](const TMapHeader& h) { return Name(BackgroundName(h.Background), h.Background); }),
       [](TPyMap& m, const py::handle& v) {
         const std::string text = CodeText(v, "background");
         Change(m, [&](TMapHeader& h) { return SetBackground(h, "background", text); });
       },
       "Background: \"Black\", \"White\", \"Fractal sky\", \"Sky blue\" or \"Mars pink\" (or the code 140..144)."},
      {"grid", FromHeader([](const TMapHeader& h) { return Name(GridColourName(h.GridColour), h.GridColour); }),
       [](TPyMap& m, const py::handle& v) {
         const std::string text = CodeText(v, "grid");
         Change(m, [&](TMapHeader& h) { return SetGridColour(h, "grid", text); });
       },
       "Grid colour: \"Black\", \"Grey\", \"None\" or \"White\" (or the code 0..3)."},
      {"camera",
       FromHeader([](const TMapHeader& h) {
         return py::make_tuple(double(h.CameraX), double(h.CameraY), double(h.CameraZ));
       }),
       [](TPyMap& m, const py::handle& v) {
         // Numbers raises unless there are exactly three, so the three indexes below are in range.
         const std::vector<double> p = Numbers(v, 3, "camera");
         Change(m, [&](TMapHeader& h) { return SetCamera(h, "camera", {p[0], p[1], p[2]}); });
       },
       "Camera position (x, y, z) in map units; a height below 0 is not set, and a render puts the camera 50 "
       "height steps above the highest point."},
      {"target",
       FromHeader([](const TMapHeader& h) {
         return py::make_tuple(double(h.TargetX), double(h.TargetY), double(h.TargetZ));
       }),
       [](TPyMap& m, const py::handle& v) {
         const std::vector<double> p = Numbers(v, 3, "target");
         Change(m, [&](TMapHeader& h) { return SetTarget(h, "target", {p[0], p[1], p[2]}); });
       },
       "Target position (x, y, z) in map units; a height below 0 is not set, and a render puts the target 10 "
       "height steps above the highest point."},
      {"light",
       FromHeader([](const TMapHeader& h) { return py::make_tuple(int(h.LightAltitude), int(h.LightAzimuth)); }),
       [](TPyMap& m, const py::handle& v) {
         // Altitude comes first: (30, 270) is 30 degrees up at azimuth 270.
         const std::vector<double> a = Numbers(v, 2, "light");
         Change(m, [&](TMapHeader& h) { return SetLight(h, "light", a[0], a[1]); });
       },
       "Light source (altitude 0..90, azimuth 0..359) in whole degrees."},
      {"scale", FromHeader([](const TMapHeader& h) { return py::float_(h.VerticalScale.ToDouble()); }),
       [](TPyMap& m, const py::handle& v) {
         const double s = Number(v, "scale");
         Change(m, [&](TMapHeader& h) { return SetScale(h, "scale", s); });
       },
       "Vertical scaling 0.2..5 (1: true proportions)."},
      {"perspective", FromHeader([](const TMapHeader& h) { return py::float_(h.Perspective.ToDouble()); }),
       [](TPyMap& m, const py::handle& v) {
         const double p = Number(v, "perspective");
         Change(m, [&](TMapHeader& h) { return SetPerspective(h, "perspective", p); });
       },
       "Perspective 0.5..5."},
      {"magnification", FromHeader([](const TMapHeader& h) { return py::int_(int(h.Magnification)); }),
       [](TPyMap& m, const py::handle& v) {
         // A float is refused here even when it is whole: 20.0 has no __index__.
         const long long n = WholeNumber(v, "magnification");
         Change(m, [&](TMapHeader& h) { return SetMagnification(h, "magnification", n); });
       },
       "Magnification 10..50."},
      {"pan", FromHeader([](const TMapHeader& h) { return py::make_tuple(h.PanX.ToDouble(), h.PanY.ToDouble()); }),
       [](TPyMap& m, const py::handle& v) {
         const std::vector<double> p = Numbers(v, 2, "pan");
         Change(m, [&](TMapHeader& h) { return SetPan(h, "pan", p[0], p[1]); });
       },
       "Pan (x, y), each -1..1, as fractions of the picture's width and height."},
      {"clouds", FromHeader([](const TMapHeader& h) { return py::int_(int(h.CloudDensity)); }),
       [](TPyMap& m, const py::handle& v) {
         const long long n = WholeNumber(v, "clouds");
         Change(m, [&](TMapHeader& h) { return SetClouds(h, "clouds", n); });
       },
       "Cloud density 0..255 of the fractal sky (0: no clouds)."},
      {"snow", FromHeader([](const TMapHeader& h) { return py::int_(int(h.SnowCover)); }),
       [](TPyMap& m, const py::handle& v) {
         const long long n = WholeNumber(v, "snow");
         Change(m, [&](TMapHeader& h) { return SetSnow(h, "snow", n); });
       },
       "Snow cover 0..100 of the winter schemes."},
      {"overlay_bitmap", FromHeader([](const TMapHeader& h) { return py::str(h.OverlayBitmap.Str()); }),
       [](TPyMap& m, const py::handle& v) {
         if (!py::isinstance<py::str>(v)) RaiseValueError("overlay_bitmap: expected a file name, got " + Repr(v));
         const std::string file = v.cast<std::string>();
         Change(m, [&](TMapHeader& h) {
           TResult<void> set = SetOverlayBitmap(h, "overlay_bitmap", file);
           // Called only for an accepted name, and still inside Change, so with the map's lock
           // held and the interpreter lock released.
           if (set) m.ReloadOverlay();
           return set;
         });
       },
       "The bitmap \"BMP Overlay\" drapes over the map: a file name of at most 80 characters, looked for beside the "
       "map when it is not found as given."},
      HeaderSwitch("overlays", &TMapHeader::DrawOverlays, "Whether the map's overlay objects are draped over it."),
      HeaderSwitch("text", &TMapHeader::DrawMapText, "Whether the map's texts are written on the picture."),
      HeaderSwitch("area_sampling", &TMapHeader::AreaSampling, "Whether the overlay bitmap is sampled by area."),
      {"shadows", [](const TViewState& v) { return py::object(py::bool_(v.Relief.Shadows)); },
       [](TPyMap& m, const py::handle& value) {
         const bool on = Switch(value, "shadows");
         ChangeRelief(m, "shadows", [&](TReliefSettings& r) {
           r.Shadows = on;
           return TResult<void>{};
         });
       },
       "Cast shadows: a point the terrain hides from the light is shaded as a slope facing away from it."},
      {"sky_view", [](const TViewState& v) { return py::object(py::float_(v.Relief.SkyView)); },
       [](TPyMap& m, const py::handle& value) {
         const double strength = Number(value, "sky_view");
         ChangeRelief(m, "sky_view", [&](TReliefSettings& r) { return SetSkyView(r, "sky_view", strength); });
       },
       "Sky-view shading 0..1: how much a point that sees less of the sky (a valley, a gully) is darkened; 0 is "
       "off."},
      {"colour_ramp", [](const TViewState& v) { return py::object(py::str(v.Relief.ColourRamp)); },
       [](TPyMap& m, const py::handle& value) {
         // Path objects such as pathlib's have __fspath__; a number does not and is refused here,
         // before os.fspath would raise its own TypeError.
         if (!value.is_none() && !py::isinstance<py::str>(value) && !py::hasattr(value, "__fspath__"))
           RaiseValueError("colour_ramp: expected a ramp's name or file, or None, got " + Repr(value));
         // None is handled apart because os.fspath does not accept it; a str comes back from it
         // unchanged.
         const std::string ramp =
             value.is_none() ? "" : py::module_::import("os").attr("fspath")(value).cast<std::string>();
         const std::string folder = m.Net().MapDirectory;
         ChangeRelief(m, "colour_ramp", [&](TReliefSettings& r) {
           r.ColourRamp = ramp.empty() ? "" : RampNameFor(ramp, folder);
           return TResult<void>{};
         });
       },
       "Colours by height from a ramp instead of the scheme's: a bundled ramp (\"land\", \"land-sea\", \"grey\"), "
       "a ramp file (GMT *.cpt, GDAL colour-relief; a relative name is taken from the working folder), or \"\" "
       "(None) for none. Read as the map's companion names it."},
  };
  return settings;
}

py::dict AsDict(const TPyView& view) {
  py::dict settings;
  // One state serves all the entries, so the dictionary does not mix values from before and after
  // another thread's change.
  const TViewState state = StateOf(*view.Map);
  for (const TSetting& s : Settings()) settings[s.Name] = s.Get(state);
  return settings;
}

}  // namespace

void BindView(py::module_& m) {
  // No constructor is bound, so Python code cannot make a View by calling the class; it receives
  // its objects from the C++ side.
  py::class_<TPyView> view(m, "View", R"(A map's view settings: the attributes are named as moravane-cli render's options
and checked when they are assigned, with its messages (ValueError). A change applies to
the map's next picture and is written by Map.save.)");
  for (const TSetting& s : Settings()) {
    // s refers to an element of the static table, so the closures can keep the reference after the
    // loop.
    view.def_property(
        s.Name,
        [&s](const TPyView& v) { return s.Get(StateOf(*v.Map)); },
        [&s](TPyView& v, const py::object& value) { s.Set(*v.Map, value); }, s.Doc);
  }
  view.def("as_dict", &AsDict, "Every setting by name.");
  view.def(
      "update",
      [](py::object self, const py::kwargs& settings) {
        // Settings are assigned one at a time in the order given: with update(scale=2, foo=1) the
        // scale is already changed when foo raises.
        for (const auto& [name, value] : settings) {
          const std::string key = py::str(name);
          bool known = false;
          for (const TSetting& s : Settings()) known = known || key == s.Name;
          // Without this test an unknown name would end in Python's AttributeError, not in the
          // ValueError that bad values raise.
          if (!known) RaiseValueError("unknown view setting \"" + key + "\"");
          // Going through setattr runs the property's setter, so the checks are the same as for a
          // plain assignment.
          py::setattr(self, name, value);
        }
      },
      "Sets several settings at once: view.update(light=(30, 270), scale=2).");
  view.def("__repr__", [](const TPyView& v) {
    std::string text = "View(";
    for (const auto& [name, value] : AsDict(v)) {
      // "View(" is 5 characters long, so a longer text already holds an entry and needs a comma.
      if (text.size() > 5) text += ", ";
      text += py::str(name).cast<std::string>() + "=" + Repr(value);
    }
    return text + ")";
  });
}

}  // namespace moravane::python
