/*
 * Ties the path editor's model to its widgets. Changes in the fields go into the model as they are
 * made, PathBox hands it the mouse, and the buttons call it; RefreshButtons then copies the
 * model's enabled flags back. The dialog adds one state of its own, Unsaved_, which Generate sets,
 * a successful save clears and reject consults before closing. MakePath makes the model first and
 * opens the dialog only when there is one.
 */
#include "animation/ui/create_path.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <new>

#include "animation/ui/path_box.h"

namespace moravane {
namespace {

// A button that Enter in a field never presses: closing the dialog by accident would lose the
// path.
QPushButton* Button(const QString& caption, const QString& objectName, const QString& hint = {}) {
  auto* button = new QPushButton(caption);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

QSpinBox* HeightField(const QString& objectName, int value, const QString& hint) {
  auto* field = new QSpinBox;
  field->setObjectName(objectName);
  // The range must come before the value: a spin box clamps to the range it has at that moment,
  // and with its default maximum of 99 a height of 100 would become 99.
  field->setRange(0, 9999);
  field->setValue(value);
  field->setToolTip(hint);
  return field;
}

}  // namespace

TCreatePath::TCreatePath(QWidget* parent, const TViewNet& viewNet, TDialogs& dialogs,
                         std::unique_ptr<TPathModel> model)
    : QDialog(parent), Model_(std::move(model)), Dialogs_(dialogs) {
  setObjectName(QStringLiteral("CreatePath"));
  setWindowTitle(QStringLiteral("Make Path"));
  // Done before the widgets below are made, since they take their geometry, first values and
  // enabled states from the model.
  Model_->Open(viewNet, TPathModel::kGroupSize);

  PathGroup = new QFrame;
  PathGroup->setObjectName(QStringLiteral("PathGroup"));
  PathGroup->setFixedSize(TPathModel::kGroupSize, TPathModel::kGroupSize);
  PathGroup->setBackgroundRole(QPalette::Mid);  // the group's part beside a plan that is not square
  PathGroup->setAutoFillBackground(true);
  PathBox = new TPathBox(*Model_, PathGroup);
  const TRect box = Model_->PathBox();
  // PathBox is a child of PathGroup, so the rectangle is in the group's coordinates. Right and
  // Bottom are exclusive: 0 to 321 gives a width of 321.
  PathBox->setGeometry(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
  // Only a press refreshes the buttons; dragging a vertex emits nothing.
  connect(PathBox, &TPathBox::Pressed, this, &TCreatePath::RefreshButtons);

  Height = HeightField(QStringLiteral("Height"), Model_->Height, QStringLiteral("Set height above terrain of path"));
  // Connected after the field got its first value, so filling it does not write back to the model.
  connect(Height, &QSpinBox::valueChanged, this, [this](int value) { Model_->Height = value; });
  MinHeight = HeightField(QStringLiteral("MinHeight"), Model_->MinHeight, QStringLiteral("Set minimum height for path"));
  connect(MinHeight, &QSpinBox::valueChanged, this, [this](int value) { Model_->MinHeight = value; });
  Speed = new QComboBox;
  Speed->setObjectName(QStringLiteral("Speed"));
  Speed->setEditable(true);
  // Enter on a typed text does not add it to the list; the text still reaches the model through
  // currentTextChanged.
  Speed->setInsertPolicy(QComboBox::NoInsert);
  Speed->addItems({QStringLiteral("Very Slow"), QStringLiteral("Slow"), QStringLiteral("Moderate"),
                   QStringLiteral("Fast"), QStringLiteral("Very Fast")});
  Speed->setCurrentText(QString::fromStdString(Model_->Speed));
  Speed->setToolTip(QStringLiteral("Set flight speed"));
  connect(Speed, &QComboBox::currentTextChanged, this, [this](const QString& text) { Model_->Speed = text.toStdString(); });

  Generate = Button(QStringLiteral("Generate"), QStringLiteral("Generate"), QStringLiteral("Generates flight path"));
  connect(Generate, &QPushButton::clicked, this, &TCreatePath::GenerateClick);
  Reset = Button(QStringLiteral("Reset"), QStringLiteral("Reset"), QStringLiteral("Clears path and resets"));
  connect(Reset, &QPushButton::clicked, this, &TCreatePath::ResetClick);
  Save = Button(QStringLiteral("Save"), QStringLiteral("Save"));
  connect(Save, &QPushButton::clicked, this, &TCreatePath::SaveClick);
  OK = Button(QStringLiteral("OK"), QStringLiteral("OK"));
  // This goes to accept, not reject, so OK closes without the question about an unsaved path.
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  Help = Button(QStringLiteral("Help"), QStringLiteral("Help"));
  connect(Help, &QPushButton::clicked, this, [this] { Dialogs_.ShowHelp(kHelpTopic); });
  // Needs Generate and Save to exist, as it dereferences both.
  RefreshButtons();

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Height"), Height);
  fields->addRow(QStringLiteral("Min. Height"), MinHeight);
  fields->addRow(QStringLiteral("Speed"), Speed);
  auto* side = new QVBoxLayout;
  side->addLayout(fields);
  side->addSpacing(8);
  side->addWidget(Generate);
  side->addWidget(Reset);
  side->addWidget(Save);
  side->addStretch(1);
  side->addWidget(OK);
  side->addWidget(Help);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(PathGroup, 0, Qt::AlignTop);
  layout->addLayout(side);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Members are destroyed before the base class deletes the child widgets, so the model is gone by
// then: no child's destructor may use it.
TCreatePath::~TCreatePath() = default;

void TCreatePath::RefreshButtons() {
  Generate->setEnabled(Model_->GenerateEnabled);
  Save->setEnabled(Model_->SaveEnabled);
}

void TCreatePath::reject() {
  // Both conditions are needed: Reset leaves Unsaved_ as it was, and HasPath keeps the question
  // away when there is no longer a path to lose. Returning without calling the base class is what
  // keeps the dialog open.
  if (Unsaved_ && Model_->HasPath() &&
      !Dialogs_.Ask("The flight path has not been saved.\n\nClose Make Path and lose it?")) {
    // Kept: in front again, where the question stood.
    raise();
    activateWindow();
    return;
  }
  QDialog::reject();
}

void TCreatePath::GenerateClick() {
  Model_->GenerateClick();
  // Follows the result rather than the click: a Generate that made no path leaves nothing to ask
  // about.
  Unsaved_ = Model_->HasPath();
  // The widget only paints the model's picture and is not told when that changes, so the repaint
  // is requested here.
  PathBox->update();
  RefreshButtons();
}

void TCreatePath::ResetClick() {
  Model_->ResetClick();
  PathBox->update();
  RefreshButtons();
}

void TCreatePath::SaveClick() {
  // After Reset, Save stays enabled with nothing to write: say so rather than ask for a file.
  if (!Model_->HasPath()) {
    Dialogs_.Message(TMessageKind::Information, "There is no flight path to save: press Generate first.");
    return;
  }
  TFileDialogOptions options;
  options.Filter = "Script|*.srp";
  options.DefaultExtension = "srp";  // so that Load Script's filter finds it again
  const std::optional<std::string> name = Dialogs_.SaveFile(options);
  // Without a name nothing was written, so Unsaved_ stays set and closing still asks.
  if (!name) return;
  // Only a successful write clears Unsaved_; after a failure the user can try again, and closing
  // still asks.
  if (TResult<void> saved = Model_->SaveClick(*name); !saved)
    Dialogs_.Message(TMessageKind::Error, "The script was not saved: " + saved.Error().Message());
  else
    Unsaved_ = false;
}

void MakePath(QWidget* parent, const TViewNet& viewNet, TDialogs& dialogs, const TPathModelMaker& make) {
  std::unique_ptr<TPathModel> model;
  // A maker may fail by throwing or by returning null; both end in the one warning below.
  try {
    model = make ? make(viewNet.Display) : std::make_unique<TPathModel>(viewNet.Display);
  } catch (const std::bad_alloc&) {
    model.reset();
  }
  if (!model) {
    dialogs.Message(TMessageKind::Warning, "Unable to allocate memory for animation");
    return;
  }
  TCreatePath dialog(parent, viewNet, dialogs, std::move(model));
  dialog.exec();
}

}  // namespace moravane
