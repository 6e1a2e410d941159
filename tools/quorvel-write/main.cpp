// quorvel-write: puts text on a character display from the shell, through any driver.
#include <iostream>
#include <string>
#include <vector>

#include "options.h"
#include "quorvel/app/command_line.h"
#include "write_run.h"

int main(int argc, char** argv) {
  // Standard input read in large pieces, not through C's stdio: --follow keeps up with a fast
  // producer.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto line = quorvel::write::ParseWriteCommandLine(args);
  using TAction = quorvel::write::TWriteCommandLine::TAction;
  switch (line.Action) {
    case TAction::Help:
      std::cout << quorvel::write::WriteHelpText();
      return 0;
    case TAction::Version:
      std::cout << "quorvel-write " << quorvel::app::ProgramVersion() << '\n';
      return 0;
    case TAction::Mistake:
      std::cerr << "quorvel-write: " << line.Error << "\nTry \"quorvel-write --help\".\n";
      return quorvel::write::kExitMistake;
    case TAction::Write:
      break;
  }
  return quorvel::write::RunWrite(line.Options, std::cin, std::cerr);
}
