#include "cli/commands.h"

int main(int argc, char** argv) {
  moravane::cli::SetEndProcessWhenDone(true);
  return moravane::cli::Main(argc, argv);
}
