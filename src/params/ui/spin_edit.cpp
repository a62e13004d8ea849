/*
 * A spin box that stores no number: it reports typing and steps as signals, and its owner answers
 * with SetText. Only the user's edits are reported, so the owner can write back without starting a
 * loop.
 */
#include "params/ui/spin_edit.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace moravane {

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setAccelerated(true);
  connect(lineEdit(), &QLineEdit::textEdited, this, &TSpinEdit::TextEdited);
}

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::SetText(const QString& text) {
  if (lineEdit()->text() == text) return;
  const QSignalBlocker block(lineEdit());
  const int cursor = lineEdit()->cursorPosition();
  lineEdit()->setText(text);
  // The cursor stays where it was unless the new text is shorter: from position 4, replacing
  // "1234" by "99" puts it at 2.
  lineEdit()->setCursorPosition(std::min<int>(cursor, static_cast<int>(text.size())));
}

void TSpinEdit::stepBy(int steps) { Q_EMIT Stepped(steps); }

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
  // A sign and digits, as a number field takes them; anything else is refused at the keyboard.
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QChar c = input[i];
    if (!c.isDigit() && !(i == 0 && (c == u'-' || c == u'+'))) return QValidator::Invalid;
  }
  // Empty text and a lone sign pass too, so a field can be cleared and retyped.
  return QValidator::Acceptable;
}

QSize TSpinEdit::sizeHint() const {
  ensurePolished();
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // Wide enough for six digits, plus a small margin.
  const QSize text(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 4, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
}

}  // namespace moravane
