#pragma once
// Control hints (tool tips) for the whole application, switched on and off at once. They are off
// until switched on, as the program starts without hints. The switch lives with the application
// object: an event filter that holds back every tool tip while hints are off.

namespace moravane {

void SetHintsShown(bool shown);
bool HintsShown();

}  // namespace moravane
