/*
 * Shows help pages in a text browser whose history drives the Back and Forward buttons. A topic
 * number becomes a file name, which is joined to the folder given at construction and loaded.
 * Without a folder, or for an unknown number, a built-in note appears instead.
 */
#include "app/ui/help_viewer.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/help_topics.h"

namespace moravane {

// Qt::Window keeps this a separate window even when it has a parent, which still owns it.
THelpViewer::THelpViewer(std::optional<std::string> folder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      Browser(new QTextBrowser),
      Folder_(std::move(folder)),
      Back_(new QPushButton("&Back")),
      Forward_(new QPushButton("&Forward")) {
  setObjectName("HelpViewer");
  setWindowTitle("Moravane Help");
  resize(640, 560);

  Browser->setObjectName("HelpBrowser");
  Browser->setOpenExternalLinks(true);
  // Qt looks here for relative names, such as the contents link in the note for an unknown topic.
  if (Folder_) Browser->setSearchPaths({QFile::decodeName(QByteArray::fromStdString(*Folder_))});

  auto* contents = new QPushButton("&Contents");
  connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(1); });
  connect(Back_, &QPushButton::clicked, Browser, &QTextBrowser::backward);
  connect(Forward_, &QPushButton::clicked, Browser, &QTextBrowser::forward);
  connect(Browser, &QTextBrowser::backwardAvailable, Back_, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, Forward_, &QPushButton::setEnabled);
  // No page has been visited and no availability signal has come yet, so both start disabled.
  Back_->setEnabled(false);
  Forward_->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(Back_);
  buttons->addWidget(Forward_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(Browser);
}

void THelpViewer::ShowTopic(int topic) {
  if (!Folder_) {
    Browser->setHtml("<h1>Moravane Help</h1><p>The help topics were not found. They are installed with the "
                     "program in <tt>share/moravane/help</tt>.</p>");
    return;
  }
  const std::string_view file = HelpTopicFile(topic);
  if (file.empty()) {
    Browser->setHtml(QString("<h1>Moravane Help</h1><p>There is no help topic %1. See the "
                             "<a href=\"%2\">contents</a>.</p>")
                         .arg(topic)
                         .arg(QString::fromUtf8(HelpTopicFile(1).data(), HelpTopicFile(1).size())));
    return;
  }
  // The folder is in the file system's encoding but the topic's name is UTF-8, so each is decoded
  // its own way before joining.
  const QString path =
      QDir(QFile::decodeName(QByteArray::fromStdString(*Folder_))).filePath(QString::fromUtf8(file.data(), file.size()));
  Browser->setSource(QUrl::fromLocalFile(path));
}

}  // namespace moravane
