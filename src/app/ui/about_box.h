#pragma once
// TAboutBox: "About Moravane", centred on the screen: the program's icon, name and version on a
// bevelled panel, and an OK button that closes it.

#include <QDialog>

class QLabel;

namespace moravane {

class TAboutBox final : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* Icon;
  QLabel* ProductName;
  QLabel* Version;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace moravane
