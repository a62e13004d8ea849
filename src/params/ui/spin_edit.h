#pragma once
// TSpinEdit: a number field with up and down arrows whose text is the model's. Any digits may be
// typed, also beyond the field's range: what the number means, and how it is pulled back into
// range, is the owner's business (it hears every change of the text and every step).

#include <QAbstractSpinBox>
#include <QString>

namespace moravane {

class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  QString Text() const;
  // Shows a text without telling the owner; the cursor stays where it was when it can.
  void SetText(const QString& text);

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  // The user changed the text (typing, deleting, pasting).
  void TextEdited(const QString& text);
  // The user pressed an arrow (or a key) for steps more (negative: fewer).
  void Stepped(int steps);

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

}  // namespace moravane
