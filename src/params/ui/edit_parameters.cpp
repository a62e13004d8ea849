/*
 * Runs the dialog as a local object, so Accept has to be called before its model goes out of
 * scope.
 */
#include "params/ui/edit_parameters.h"

#include "params/ui/proj_parms.h"

namespace moravane {

bool EditParameters(QWidget* parent, TViewNet& viewNet, TMapHeader& workHeader, TDialogs& dialogs) {
  TProjParms dialog(parent, viewNet, workHeader, dialogs);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Model().Accept(workHeader, viewNet, dialogs);
  return true;
}

}  // namespace moravane
