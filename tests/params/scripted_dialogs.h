#pragma once
// A TDialogs that answers from a script instead of asking a person: the files the next open and
// save dialogs return (none: the user cancelled), and a record of every dialog, message and help
// topic asked for, for the parameters editor's tests.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace moravane::testing {

class TScriptedDialogs : public TDialogs {
 public:
  // Answers of the next file dialogs, in order; an empty answer (or none left) is a cancel.
  std::deque<std::optional<std::string>> OpenAnswers;
  std::deque<std::optional<std::string>> SaveAnswers;

  // What was asked.
  std::vector<TFileDialogOptions> OpenAsked;
  std::vector<TFileDialogOptions> SaveAsked;
  std::vector<std::pair<TMessageKind, std::string>> Messages;
  std::vector<int> HelpTopics;

  std::optional<std::string> OpenFile(const TFileDialogOptions& options) override {
    OpenAsked.push_back(options);
    return Next(OpenAnswers);
  }
  std::optional<std::string> SaveFile(const TFileDialogOptions& options) override {
    SaveAsked.push_back(options);
    return Next(SaveAnswers);
  }
  void Message(TMessageKind kind, std::string_view text) override { Messages.emplace_back(kind, std::string(text)); }
  void ShowHelp(int topic) override { HelpTopics.push_back(topic); }

 private:
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = std::move(answers.front());
    answers.pop_front();
    return a;
  }
};

}  // namespace moravane::testing
