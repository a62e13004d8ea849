#pragma once
// TProjParms: the modal "Projection Parameters" dialog, a view over TParametersModel. Its pages
// "Projection", "Drawing" and "Terrains" show the model's controls and hand every change to it;
// OK and Cancel close the dialog (EditParameters stores on OK), "Help" opens the dialog's help
// topic and "ShowHints" switches the application's control hints on and off.

#include "params/parameters_model.h"
#include "params/ui/drawing_page.h"
#include "params/ui/projection_page.h"
#include "params/ui/terrains_page.h"
#include "platform/dialogs.h"
#include "render/view_net.h"

#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>

namespace moravane {

inline constexpr int kParametersHelpTopic = 19;

class TProjParms : public QDialog {
  Q_OBJECT

 public:
  // Fills the dialog from the working header and the view net's map (opening with the hourglass).
  TProjParms(QWidget* parent, TViewNet& viewNet, const TMapHeader& workHeader, TDialogs& dialogs);
  ~TProjParms() override;

  TParametersModel& Model() { return Model_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Help for the control with the keyboard focus: the topic of the nearest widget that names one.
  void ContextHelp();

  TParametersModel Model_;
  TDialogs& Dialogs_;
  QTabWidget* Notebook_;
  TProjectionPage* Projection_;
};

}  // namespace moravane
