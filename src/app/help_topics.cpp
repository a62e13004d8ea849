/*
 * Looks up a topic's file name and finds the folder holding the contents page.
 */
#include "app/help_topics.h"

#include <filesystem>

#include "platform/file_input.h"

namespace moravane {

std::string_view HelpTopicFile(int topic) {
  for (const THelpTopic& t : kHelpTopics)
    if (t.Number == topic) return t.File;
  return {};
}

std::optional<std::string> FindHelpFolder(const std::vector<std::string>& candidates) {
  for (const std::string& folder : candidates) {
    // An empty path would make the file name relative to the working directory.
    if (folder.empty()) continue;
    if (IsReadableFile((std::filesystem::path(folder) / HelpTopicFile(1)).string())) return folder;
  }
  return std::nullopt;
}

}  // namespace moravane
