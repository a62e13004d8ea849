/*
 * Small file helpers that let a test write, read back and list files in a folder of its own.
 */
#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/map_fixture.h"

namespace moravane::testing {

std::string WriteFileText(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string FreshFolder(const std::string& name) {
  const std::string folder = TestOutputDir() + "/" + name;
  // Removing a folder that does not exist is no error, so a first run works too.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace moravane::testing
