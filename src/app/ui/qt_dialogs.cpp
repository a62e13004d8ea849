/*
 * Carries out requests for files, messages, questions and help with Qt widgets. File dialogs and
 * message boxes run modally, owned by the active modal window or else by the parent. Texts are
 * taken as UTF-8 and paths in the file system's encoding, converted on the way in and out. The
 * folder of the last accepted file is kept for the next dialog that has no initial path, and one
 * help window is reused.
 */
#include "app/ui/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "app/help_topics.h"

namespace moravane {
namespace {

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// File names go to and from the core in the file system's own encoding.
QString FileName(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
std::string FileName(const QString& s) { return QFile::encodeName(s).toStdString(); }

}  // namespace

TQtDialogs::TQtDialogs(QWidget* parent, std::vector<std::string> helpFolders)
    : Parent_(parent), HelpFolders_(std::move(helpFolders)) {}

// Deleting null does nothing, so this also serves when help was not opened.
TQtDialogs::~TQtDialogs() { delete Viewer_.data(); }

std::vector<std::string> TQtDialogs::DefaultHelpFolders() {
  std::vector<std::string> folders;
  // applicationDirPath needs an application object. This folder goes in first, so FindHelpFolder
  // prefers it to the source tree's.
  if (QCoreApplication::instance())
    folders.push_back(FileName(QDir(QCoreApplication::applicationDirPath()).filePath(MORAVANE_HELP_FROM_BINDIR)));
  folders.push_back(std::string(MORAVANE_SOURCE_DIR) + "/docs/help");
  return folders;
}

// Descriptions and patterns alternate between the bars: "Pictures|*.bmp;*.png" gives "Pictures
// (*.bmp *.png)". A last description without patterns is dropped, and an empty filter gives an
// empty list.
QStringList TQtDialogs::NameFilters(std::string_view filter) {
  const QStringList parts = Text(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

QString TQtDialogs::MessageTitle(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::Information: return "Information";
    case TMessageKind::Warning: return "Warning";
    case TMessageKind::Error: return "Error";
  }
  return {};
}

QWidget* TQtDialogs::Owner() const {
  // An open modal dialog blocks the other windows, so a new box must belong to it rather than to
  // the main window.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return Parent_.data();
}

std::optional<std::string> TQtDialogs::RunFileDialog(const TFileDialogOptions& options, bool save) {
  QFileDialog dialog(Owner(), Text(options.Title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The descriptions as written, without the patterns that Qt would add to them.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = NameFilters(options.Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(Text(options.DefaultExtension));

  const QString initial = FileName(options.InitialPath);
  // An initial path wins over the remembered folder: a directory is opened, and another path is
  // preselected as a file.
  if (!initial.isEmpty() && QFileInfo(initial).isDir()) dialog.setDirectory(initial);
  else if (!initial.isEmpty()) dialog.selectFile(initial);
  else if (!LastFolder_.isEmpty()) dialog.setDirectory(LastFolder_);

  // Cancelling returns before LastFolder_ changes.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  LastFolder_ = QFileInfo(chosen).absolutePath();
  return FileName(chosen);
}

std::optional<std::string> TQtDialogs::OpenFile(const TFileDialogOptions& options) {
  return RunFileDialog(options, false);
}

std::optional<std::string> TQtDialogs::SaveFile(const TFileDialogOptions& options) {
  return RunFileDialog(options, true);
}

void TQtDialogs::Message(TMessageKind kind, std::string_view text) {
  const QMessageBox::Icon icon = kind == TMessageKind::Information ? QMessageBox::Information
                                 : kind == TMessageKind::Warning   ? QMessageBox::Warning
                                                                   : QMessageBox::Critical;
  QMessageBox box(icon, MessageTitle(kind), Text(text), QMessageBox::Ok, Owner());
  box.button(QMessageBox::Ok)->setText("OK");
  box.exec();
}

bool TQtDialogs::Ask(std::string_view question) {
  QMessageBox box(QMessageBox::Warning, MessageTitle(TMessageKind::Warning), Text(question),
                  QMessageBox::Yes | QMessageBox::No, Owner());
  box.button(QMessageBox::Yes)->setText("&Yes");
  box.button(QMessageBox::No)->setText("&No");
  // Enter and Escape both answer No, so agreeing takes a deliberate Yes.
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TQtDialogs::ShowHelp(int topic) {
  QWidget* owner = Owner();
  if (!Viewer_) {
    Viewer_ = new THelpViewer(FindHelpFolder(HelpFolders_), owner);
  } else if (Viewer_->parentWidget() != owner) {
    // Only the windows of a modal dialog take input while it is open.
    Viewer_->setParent(owner, Qt::Window);
  }
  Viewer_->ShowTopic(topic);
  // setParent hides a window, so it must be shown again; raising and activating bring forward one
  // that was already open.
  Viewer_->show();
  Viewer_->raise();
  Viewer_->activateWindow();
}

}  // namespace moravane
