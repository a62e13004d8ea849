#pragma once
// TScriptedDialogs: dialogs that answer from a script and record what was asked, so that tests
// drive start-up and the menu commands without a person. A file dialog without a scripted answer
// is cancelled.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace moravane::testing {

class TScriptedDialogs final : public TDialogs {
 public:
  struct TMessage {
    TMessageKind Kind;
    std::string Text;
    friend bool operator==(const TMessage&, const TMessage&) = default;
  };

  std::deque<std::optional<std::string>> OpenAnswers;  // answers to OpenFile, in order
  std::deque<std::optional<std::string>> SaveAnswers;  // answers to SaveFile, in order
  std::vector<TFileDialogOptions> OpenAsked;
  std::vector<TFileDialogOptions> SaveAsked;
  std::vector<TMessage> Messages;
  std::vector<int> HelpTopics;
  std::deque<bool> AskAnswers;      // answers to Ask, in order; No when none is left
  std::vector<std::string> Asked;

  std::optional<std::string> OpenFile(const TFileDialogOptions& options) override {
    OpenAsked.push_back(options);
    return Next(OpenAnswers);
  }
  std::optional<std::string> SaveFile(const TFileDialogOptions& options) override {
    SaveAsked.push_back(options);
    return Next(SaveAnswers);
  }
  void Message(TMessageKind kind, std::string_view text) override { Messages.push_back({kind, std::string(text)}); }
  void ShowHelp(int topic) override { HelpTopics.push_back(topic); }
  bool Ask(std::string_view question) override {
    Asked.emplace_back(question);
    if (AskAnswers.empty()) return false;
    const bool yes = AskAnswers.front();
    AskAnswers.pop_front();
    return yes;
  }

 private:
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace moravane::testing
