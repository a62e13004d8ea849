#pragma once
// The program's help: one HTML file per topic number, in one folder (docs/help in the source
// tree, share/moravane/help when installed). Windows open topics by number: 1 is the contents,
// the others belong to the dialogs whose Help buttons open them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moravane {

struct THelpTopic {
  int Number;
  std::string_view File;  // the file's name in the help folder
};

inline constexpr std::array<THelpTopic, 5> kHelpTopics{{
    {1, "contents.html"},
    {19, "parameters.html"},
    {21, "drawing-and-terrains.html"},
    {52, "path-editor.html"},
    {53, "animation.html"},
}};

// The file of a topic; empty for a number that is no topic.
std::string_view HelpTopicFile(int topic);

// The first of the folders that holds the contents topic, or none.
std::optional<std::string> FindHelpFolder(const std::vector<std::string>& candidates);

}  // namespace moravane
