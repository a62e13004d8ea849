#pragma once
// TCreatePath: the modal "Make Path" dialog, a view over the path editor's model. The plan image
// of the map fills PathGroup with PathBox laid over it, where the user places up to 32 vertices
// and drags them; "Generate" makes the flight's frames from them and draws the curve in white,
// "Save" writes them as an animation script, "Reset" clears the path. The frames stay in the
// dialog: the main window runs a flight only from a saved script. Esc (or closing the window)
// asks first when a generated path has not been saved since.

#include <QDialog>
#include <functional>
#include <memory>

#include "animation/path_model.h"
#include "platform/dialogs.h"
#include "render/view_net.h"

class QComboBox;
class QFrame;
class QPushButton;
class QSpinBox;

namespace moravane {

class TPathBox;

class TCreatePath final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 52;

  // Opens the model over the view net, which must outlive the dialog.
  TCreatePath(QWidget* parent, const TViewNet& viewNet, TDialogs& dialogs, std::unique_ptr<TPathModel> model);
  ~TCreatePath() override;

  TPathModel& Model() { return *Model_; }

  QFrame* PathGroup;     // 321 x 321, holds the plan image
  TPathBox* PathBox;     // exactly over the plan image
  QSpinBox* Height;      // above the ground, in height steps
  QSpinBox* MinHeight;
  QComboBox* Speed;      // editable; a text that is none of the items flies as "Very Slow"
  QPushButton* Generate;
  QPushButton* Reset;
  QPushButton* Save;
  QPushButton* OK;
  QPushButton* Help;

 public Q_SLOTS:
  // Esc and the close box: asks first when a generated path would be lost.
  void reject() override;

 private:
  void GenerateClick();
  void ResetClick();
  void SaveClick();
  // The buttons enabled as the model says.
  void RefreshButtons();

  std::unique_ptr<TPathModel> Model_;
  TDialogs& Dialogs_;
  bool Unsaved_ = false;  // frames generated and not saved since
};

// Makes the path editor's model for a display; may fail for want of memory.
using TPathModelMaker = std::function<std::unique_ptr<TPathModel>(const TDisplay&)>;

// "Make Path...": shows the path editor over the view net modally and destroys it when it closes.
// Without the memory for its frames the user is warned "Unable to allocate memory for animation"
// and no dialog opens. make: how the model is made (tests give one that fails).
void MakePath(QWidget* parent, const TViewNet& viewNet, TDialogs& dialogs, const TPathModelMaker& make = {});

}  // namespace moravane
