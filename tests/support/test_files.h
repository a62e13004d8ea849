#pragma once
// The files of a test: a file written with a text, a file's whole text, the names in a folder, a
// fresh folder.

#include <set>
#include <string>

namespace moravane::testing {

// Writes (or overwrites) a file holding exactly text; returns its path.
std::string WriteFileText(const std::string& path, const std::string& text);
// The whole of a file as bytes in a string (empty when it cannot be read).
std::string FileText(const std::string& path);
// The names of everything in a folder, sorted.
std::set<std::string> FileNames(const std::string& folder);
// An empty folder of that name under the test output folder (emptied when it was there).
std::string FreshFolder(const std::string& name);

}  // namespace moravane::testing
