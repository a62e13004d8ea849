/*
 * Copies the working header into the view net and reports acceptance.
 */
#include "app/ui/edit_parameters_stand_in.h"

namespace moravane {

bool EditParametersStandIn(QWidget*, TViewNet& viewNet, TMapHeader& workHeader, TDialogs&) {
  viewNet.Header = workHeader;
  return true;
}

}  // namespace moravane
