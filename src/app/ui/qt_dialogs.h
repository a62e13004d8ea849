#pragma once
// TQtDialogs: the file dialogs, message boxes and help window of the desktop program.
//
// File dialogs are Qt's own (the same on every desktop, and their filters match names in any
// letter case, so "*.LEM" finds "demo.lem"). A filter "Landscape Map|*.LEM" shows its
// description as written. An open dialog accepts only an existing file; a save dialog asks before
// replacing one, and adds the default extension, if any, only to a name typed without one.
// Message boxes have an OK button and the icon of their kind. Every dialog belongs to the window
// that is modal at the moment (a dialog asking from inside another dialog), else to the parent
// window; so does the help window, which therefore takes input while a modal dialog is open.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "app/ui/help_viewer.h"
#include "platform/dialogs.h"

namespace moravane {

class TQtDialogs final : public TDialogs {
 public:
  // helpFolders: where the help topics are looked for, the first that holds them is used.
  explicit TQtDialogs(QWidget* parent = nullptr, std::vector<std::string> helpFolders = DefaultHelpFolders());
  ~TQtDialogs() override;

  void SetParent(QWidget* parent) { Parent_ = parent; }

  std::optional<std::string> OpenFile(const TFileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const TFileDialogOptions& options) override;
  void Message(TMessageKind kind, std::string_view text) override;
  bool Ask(std::string_view question) override;
  void ShowHelp(int topic) override;

  // The help window once it has been opened (none before, or after its owner closed).
  THelpViewer* HelpViewer() const { return Viewer_.data(); }

  // The installed help beside the program (../share/moravane/help from its folder), then the
  // help of the source tree it was built from.
  static std::vector<std::string> DefaultHelpFolders();
  // Qt's name filters for a filter of description|pattern pairs ("Config|*.cfg"); patterns of one
  // pair may be separated by ";".
  static QStringList NameFilters(std::string_view filter);
  // The title of a message box of the kind: "Information", "Warning" or "Error".
  static QString MessageTitle(TMessageKind kind);

 private:
  QWidget* Owner() const;
  std::optional<std::string> RunFileDialog(const TFileDialogOptions& options, bool save);

  QPointer<QWidget> Parent_;
  std::vector<std::string> HelpFolders_;
  QPointer<THelpViewer> Viewer_;
  QString LastFolder_;
};

}  // namespace moravane
