/*
 * Checks the help pages in the source tree against the topic table, then the search for the folder
 * that holds them. A number without a topic gives an empty file name, not an error.
 */
#include "app/help_topics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/map_fixture.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

const fs::path kHelp = fs::path(MORAVANE_SOURCE_DIR) / "docs" / "help";

TEST(HelpTopics, EveryTopicHasItsFileWithATitleAndLinksOnlyToTopics) {
  EXPECT_EQ(HelpTopicFile(1), "contents.html");
  EXPECT_EQ(HelpTopicFile(2), "");
  for (const THelpTopic& topic : kHelpTopics) {
    SCOPED_TRACE(topic.Number);
    std::ifstream in(kHelp / topic.File);
    ASSERT_TRUE(in) << topic.File;
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    const std::size_t title = html.find("<title>");
    ASSERT_NE(title, std::string::npos);
    // The opening tag is 7 characters long, so a closing tag right behind it, an empty title,
    // fails.
    EXPECT_GT(html.find("</title>"), title + 7);
    // Every link to another page names a topic's file.
    for (std::size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
      const std::size_t start = at + 6;
      // The target ends at the closing quote or at a #, so "contents.html#top" is checked as
      // contents.html and "#top" is empty.
      const std::string target = html.substr(start, html.find_first_of("\"#", start) - start);
      if (target.empty()) continue;  // a link within the page
      bool isTopic = false;
      for (const THelpTopic& t : kHelpTopics) isTopic |= t.File == target;
      EXPECT_TRUE(isTopic) << topic.File << " links to " << target;
    }
  }
}

TEST(HelpTopics, TheFirstFolderWithTheContentsIsUsed) {
  const fs::path root = fs::path(testing::TestOutputDir()) / "help_folders";
  // Leftovers of an earlier run would make the empty folder a false match.
  fs::remove_all(root);
  fs::create_directories(root / "empty");
  fs::create_directories(root / "installed");
  std::ofstream(root / "installed" / "contents.html") << "<title>Contents</title>";

  // The last two folders both hold contents.html, so the result shows that order decides.
  EXPECT_EQ(FindHelpFolder({"", (root / "missing").string(), (root / "empty").string(), (root / "installed").string(),
                            kHelp.string()}),
            (root / "installed").string());
  EXPECT_EQ(FindHelpFolder({(root / "empty").string()}), std::nullopt);
  EXPECT_EQ(FindHelpFolder({kHelp.string()}), kHelp.string());
}

}  // namespace
}  // namespace moravane
