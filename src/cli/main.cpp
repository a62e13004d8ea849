#include "cli/commands.h"

int main(int argc, char** argv) { return moravane::cli::Main(argc, argv); }
