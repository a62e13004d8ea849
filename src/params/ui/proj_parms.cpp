/*
 * Builds the dialog around one model that its three pages share by reference. The constructor
 * opens that model first, because the projection page already reads it while being built, and then
 * ties the model's preview callback to the preview box. From there on the controls write to the
 * model, while OK and Cancel only end the dialog with a result code. Teardown goes the other way:
 * callback, pages, then model.
 */
#include "params/ui/proj_parms.h"

#include <filesystem>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "params/ui/hint_switch.h"

namespace moravane {
namespace {

// Shows the hourglass while the dialog is being filled.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// A directory already set in the net wins; otherwise it is taken from the source path, so
// "maps/area.dat" gives "maps". With neither, the result is empty.
std::string MapDirectoryOf(const TViewNet& net) {
  if (!net.MapDirectory.empty() || net.Source.Path.empty()) return net.MapDirectory;
  return std::filesystem::path(net.Source.Path).parent_path().string();
}

}  // namespace

TProjParms::TProjParms(QWidget* parent, TViewNet& viewNet, const TMapHeader& workHeader, TDialogs& dialogs)
    : QDialog(parent), Model_(viewNet.Display), Dialogs_(dialogs) {
  // Named so that it lives to the end of the constructor, and restores the cursor even if filling
  // the dialog throws.
  const TBusyCursor busy;
  setObjectName(QStringLiteral("ProjParms"));
  setWindowTitle(QStringLiteral("Projection Parameters"));

  Model_.Open(workHeader, viewNet, viewNet.Relief(), !viewNet.Companion.IsDamaged(), !viewNet.Labels.empty());

  Notebook_ = new QTabWidget;
  Notebook_->setObjectName(QStringLiteral("Notebook"));
  Notebook_->setProperty("helpContext", kParametersHelpTopic);
  Projection_ = new TProjectionPage(Model_);
  TOutputOptions saveOptions;
  // The source map's identity goes along as an input of whatever the terrains page saves; a net
  // without a path has none to give.
  if (!viewNet.Source.Path.empty()) saveOptions.Inputs.push_back(viewNet.Source.Identity);
  Notebook_->addTab(Projection_, QStringLiteral("Projection"));
  Notebook_->addTab(new TDrawingPage(Model_, dialogs, MapDirectoryOf(viewNet)), QStringLiteral("Drawing"));
  Notebook_->addTab(new TTerrainsPage(Model_, dialogs, saveOptions), QStringLiteral("Terrains"));
  TPreviewBox* preview = Projection_->Preview();
  // update() only queues a repaint, so several changes in a row can share one painting.
  Model_.PreviewInvalidated = [preview] { preview->update(); };

  auto* showHints = new QCheckBox(QStringLiteral("ShowHints"));
  showHints->setObjectName(QStringLiteral("ShowHints"));
  showHints->setChecked(HintsShown());  // hints switched on in an earlier opening are still on
  connect(showHints, &QCheckBox::toggled, this, [](bool on) { SetHintsShown(on); });
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
  help->setObjectName(QStringLiteral("BitBtn3"));
  // Without this Help could take over as the button that Enter presses while it has the focus.
  help->setAutoDefault(false);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { Dialogs_.ShowHelp(kParametersHelpTopic); });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(showHints);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Notebook_);
  layout->addLayout(bottom);
  // The window follows the layout's size hint and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TProjParms::~TProjParms() {
  // The pages work on the model: they go first, while it is still there.
  Model_.PreviewInvalidated = nullptr;
  // Left to QDialog, the pages would be deleted only after the Model_ member was gone. Deleting
  // the notebook here also takes it off the dialog's child list, so it is not deleted twice.
  delete Notebook_;
}

void TProjParms::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ContextHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TProjParms::ContextHelp() {
  // Climbs from the focused control towards the dialog and stops at the first widget with a topic.
  // A control on a page without one of its own reaches the notebook's; one in the bottom row, or
  // no focus at all, falls through to the general topic.
  for (const QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
    const QVariant topic = w->property("helpContext");
    if (topic.isValid()) {
      Dialogs_.ShowHelp(topic.toInt());
      return;
    }
  }
  Dialogs_.ShowHelp(kParametersHelpTopic);
}

}  // namespace moravane
