#pragma once
// THelpViewer: the window that shows the program's help topics (HTML pages in the help folder),
// with links between them and Contents, Back and Forward buttons.

#include <QWidget>
#include <optional>
#include <string>

class QPushButton;
class QTextBrowser;

namespace moravane {

class THelpViewer final : public QWidget {
  Q_OBJECT

 public:
  // folder: where the topics are; none when they were not found, which the window then says.
  THelpViewer(std::optional<std::string> folder, QWidget* parent = nullptr);

  // Shows a topic by its number (1: the contents). An unknown number shows a short note.
  void ShowTopic(int topic);

  QTextBrowser* Browser;

 private:
  std::optional<std::string> Folder_;
  QPushButton* Back_;
  QPushButton* Forward_;
};

}  // namespace moravane
