/*
 * Builds the run dialog in code and reads the answers straight from its widgets: nothing is copied
 * on OK, so Prefix and AnimationSize return what the fields hold when they are called. The
 * validator and Prefix encode the text in the same way, so the runner gets the very bytes that
 * were checked while typing. The size buttons and kSizes share one order, on which the constructor
 * and AnimationSize both rely.
 */
#include "animation/ui/anim_params.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

#include "animation/script_runner.h"

namespace moravane {
namespace {

// Takes what the runner takes as a prefix, at the keyboard: nothing that would put the pictures
// in another folder.
class TPrefixValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& /*pos*/) const override {
    // Invalid rather than Intermediate makes the field refuse the keystroke itself, so OK needs no
    // check of its own.
    return FramePrefixProblem(QFile::encodeName(input).toStdString()).empty() ? Acceptable : Invalid;
  }
};

struct TSizeChoice {
  const char* Caption;
  TSize Size;
};
// Entry i belongs to the button Size i + 1, and AnimationSize reads the entries by index: reorder
// them only together.
constexpr TSizeChoice kSizes[] = {{"275 x 200", {275, 200}}, {"415 x 300", {415, 300}}, {"550 x 400", {550, 400}}};

}  // namespace

TAnimParams::TAnimParams(QWidget* parent, TDialogs& dialogs, const std::string& folder)
    : QDialog(parent), Dialogs_(dialogs) {
  setObjectName(QStringLiteral("AnimParams"));
  setWindowTitle(QStringLiteral("Animation Parameters"));

  FilePattern = new QLineEdit;
  FilePattern->setObjectName(QStringLiteral("FilePattern"));
  // Counts UTF-16 units of the text, while the validator judges the encoded bytes, which may be
  // more: five accented letters can take ten bytes in UTF-8.
  FilePattern->setMaxLength(static_cast<int>(kMaxFramePrefix));
  FilePattern->setValidator(new TPrefixValidator(FilePattern));
  FilePattern->setToolTip(QStringLiteral("BMP file prefix - up to 5 chars"));
  auto* prefixLabel = new QLabel(QStringLiteral("File name prefix:"));
  prefixLabel->setBuddy(FilePattern);

  auto* sizes = new QGroupBox(QStringLiteral("Animation size:"));
  auto* sizesLayout = new QVBoxLayout(sizes);
  QRadioButton** buttons[] = {&Size1, &Size2, &Size3};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(kSizes[i].Caption));
    button->setObjectName(QStringLiteral("Size%1").arg(i + 1));
    button->setToolTip(QStringLiteral("Animation size"));
    sizesLayout->addWidget(button);
    *buttons[i] = button;
  }
  // Buttons of one parent exclude each other and a click cannot uncheck the checked one, so from
  // here on a size is chosen.
  Size1->setChecked(true);

  Folder = new QLabel(QStringLiteral("The pictures are saved in %1")
                          .arg(QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(folder)))));
  Folder->setObjectName(QStringLiteral("Folder"));
  Folder->setWordWrap(true);

  OK = new QPushButton(QStringLiteral("OK"));
  OK->setObjectName(QStringLiteral("OK"));
  OK->setDefault(true);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  Cancel = new QPushButton(QStringLiteral("Cancel"));
  Cancel->setObjectName(QStringLiteral("Cancel"));
  // A button with auto-default on would take Enter over from OK when it gets the focus.
  Cancel->setAutoDefault(false);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Help = new QPushButton(QStringLiteral("Help"));
  Help->setObjectName(QStringLiteral("Help"));
  Help->setAutoDefault(false);
  connect(Help, &QPushButton::clicked, this, [this] { Dialogs_.ShowHelp(kHelpTopic); });

  auto* prefix = new QHBoxLayout;
  prefix->addWidget(prefixLabel);
  prefix->addWidget(FilePattern);
  auto* left = new QVBoxLayout;
  left->addLayout(prefix);
  left->addWidget(sizes);
  auto* right = new QVBoxLayout;
  right->addWidget(OK);
  right->addWidget(Cancel);
  right->addWidget(Help);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right);
  // The widgets made without a parent get one through this layout, and the dialog then deletes
  // them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Folder);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // OK is the active control: Enter runs, typing needs a click in the prefix first.
  OK->setFocus();
}

std::string TAnimParams::Prefix() const { return QFile::encodeName(FilePattern->text()).toStdString(); }

TSize TAnimParams::AnimationSize() const {
  if (Size2->isChecked()) return kSizes[1].Size;
  if (Size3->isChecked()) return kSizes[2].Size;
  return kSizes[0].Size;
}

}  // namespace moravane
