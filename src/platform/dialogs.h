#pragma once
// TDialogs: the questions and messages a window puts to the user (file dialogs, message boxes) and
// the help topics it opens. The desktop program supplies dialogs of its window system; tests
// supply a scripted set that answers without a person. The core and the dialogs' own logic ask
// only through this interface.

#include <optional>
#include <string>
#include <string_view>

namespace moravane {

// The kind of a message box: its icon and title.
enum class TMessageKind { Information, Warning, Error };

struct TFileDialogOptions {
  std::string Title;             // empty: the window system's own title
  std::string Filter;            // "Landscape Map|*.LEM": description and pattern, pairs separated by "|"
  std::string DefaultExtension;  // added to a typed name without one ("lem"); empty: nothing is added
  bool MustExist = false;        // an open dialog accepts only a file that exists
  std::string InitialPath;       // folder or file to start from; empty: the last folder used
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // The file the user chose to open, or none when they cancelled.
  virtual std::optional<std::string> OpenFile(const TFileDialogOptions& options) = 0;
  // The file name the user chose to save under, or none when they cancelled.
  virtual std::optional<std::string> SaveFile(const TFileDialogOptions& options) = 0;
  // A message box with an OK button; returns when the user has closed it.
  virtual void Message(TMessageKind kind, std::string_view text) = 0;
  // A warning that asks, with the buttons Yes and No (No the default, as Esc): true for Yes.
  virtual bool Ask(std::string_view question) = 0;
  // Opens the help at a topic of the program's help (1 is its contents).
  virtual void ShowHelp(int topic) = 0;
};

}  // namespace moravane
