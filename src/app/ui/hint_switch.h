#pragma once
// The application-wide switch for hints (the tool tips of controls). Hints are off when the
// program starts; the parameters editor's "ShowHints" box switches them on and off at once.
// The switch belongs to the application object: it lives as long as the application does.

namespace moravane {

// Shows or hides the hints of every window of the application (needs a QApplication).
void SetHintsShown(bool shown);
// Whether hints are shown (true until SetHintsShown(false), as in any Qt program).
bool HintsShown();

}  // namespace moravane
