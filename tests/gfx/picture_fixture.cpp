/*
 * Turns bitmaps into text masks and PNG files, and reads files back through ImageMagick, so that
 * tests can compare and inspect pictures. Paths come from OutputPath, which SaveForInspection
 * combines with WriteTestFile. Identify needs a finished file on disk, so write it first.
 */
#include "picture_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "gfx/png_file.h"

namespace moravane::test {

std::string Mask(const TBitmap& b, const TRect& area, TColour background) {
  std::string out;
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) out += b.GetPixel(x, y) == background ? '.' : '#';
    out += '\n';
  }
  return out;
}

std::string OutputPath(const std::string& name) {
  const char* env = std::getenv("MORAVANE_TEST_OUTPUT");
  // An empty variable counts as unset, so output never lands in a path relative to the working
  // directory by accident.
  std::filesystem::path dir = env != nullptr && *env != '\0' ? std::filesystem::path(env)
                                                             : std::filesystem::temp_directory_path() / "moravane-test-output";
  dir /= "gfx";
  std::error_code ignored;
  // A failure here is not reported; it shows when WriteTestFile cannot open the file.
  std::filesystem::create_directories(dir, ignored);
  return (dir / name).string();
}

void SaveForInspection(const TBitmap& b, const std::string& name) {
  // Best effort: neither an encoding nor a writing failure changes a test's result.
  if (auto png = EncodePng(b)) (void)WriteTestFile(OutputPath(name + ".png"), png.Value());
}

bool WriteTestFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  return f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

bool HaveIdentify() { return std::filesystem::exists("/usr/bin/identify"); }

std::optional<std::string> Identify(const std::string& path, const std::string& format) {
  if (!HaveIdentify()) return std::nullopt;
  std::string command = "/usr/bin/identify -format '" + format + "' '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  // Lines longer than the buffer arrive in pieces and are joined in out.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  return out;
}

}  // namespace moravane::test
