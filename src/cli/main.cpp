/*
 * Makes both settings before calling Main, whose result becomes the exit status.
 */
#include "cli/commands.h"
#include "platform/stop_request.h"

int main(int argc, char** argv) {
  moravane::LetWritesFailInsteadOfEndingTheProcess();
  moravane::cli::SetEndProcessWhenDone(true);
  return moravane::cli::Main(argc, argv);
}
