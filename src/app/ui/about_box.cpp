/*
 * Builds the about dialog in its constructor and centres it whenever it is shown.
 */
#include "app/ui/about_box.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/program_icon.h"

namespace moravane {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent), Icon(new QLabel), ProductName(new QLabel("Moravane")), Version(new QLabel("Version 1.0")) {
  setObjectName("AboutBox");
  setWindowTitle("About Moravane");

  auto* panel = new QFrame;
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);

  Icon->setObjectName("ProgramIcon");
  Icon->setPixmap(ProgramIcon().pixmap(64, 64));
  ProductName->setObjectName("ProductName");
  QFont large = ProductName->font();
  large.setPointSizeF(large.pointSizeF() * 1.6);
  large.setBold(true);
  ProductName->setFont(large);
  Version->setObjectName("Version");

  // The labels are made without a parent; they get the panel as theirs, and so an owner, once this
  // layout joins the one installed on the panel.
  auto* texts = new QVBoxLayout;
  texts->addStretch();
  texts->addWidget(ProductName);
  texts->addWidget(Version);
  texts->addStretch();
  auto* inside = new QHBoxLayout(panel);
  inside->setContentsMargins(16, 16, 24, 16);
  inside->setSpacing(16);
  inside->addWidget(Icon, 0, Qt::AlignTop);
  inside->addLayout(texts);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(buttons, 0, Qt::AlignCenter);
  // Keeps the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Done at show time, when the layout has settled the size. The available area leaves out task
  // bars; in one of 1000 by 800, a 300 by 200 dialog gets its corner near (350, 300).
  if (QScreen* s = screen()) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace moravane
