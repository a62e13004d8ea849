#pragma once
// TAnimParams: the modal "Animation Parameters" dialog that "&Run Script" asks before it renders:
// the prefix of the pictures' file names (at most 5 characters, no path separator) and the size
// of the pictures. It also says in which folder the pictures will be saved.

#include <QDialog>
#include <string>

#include "gfx/font.h"
#include "platform/dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace moravane {

class TAnimParams final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 53;

  // folder: where the pictures go, as the file system names it.
  TAnimParams(QWidget* parent, TDialogs& dialogs, const std::string& folder);

  // The prefix as the file system names files.
  std::string Prefix() const;
  // The checked size: 275 x 200, 415 x 300 or 550 x 400 pixels.
  TSize AnimationSize() const;

  QLineEdit* FilePattern;
  QRadioButton* Size1;
  QRadioButton* Size2;
  QRadioButton* Size3;
  QLabel* Folder;
  QPushButton* OK;
  QPushButton* Cancel;
  QPushButton* Help;

 private:
  TDialogs& Dialogs_;
};

}  // namespace moravane
