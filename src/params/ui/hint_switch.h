#pragma once
// Control hints (tool tips) for the whole application, switched on and off at once: the
// parameters editor's "ShowHints" box does it, and the program switches them off when it starts.
// The switch lives with the application object: an event filter that holds back every tool tip
// while hints are off.

namespace moravane {

// Shows or hides the hints of every window of the application (needs an application object).
void SetHintsShown(bool shown);
// Whether hints are shown: true until SetHintsShown(false), as in any Qt program.
bool HintsShown();

}  // namespace moravane
