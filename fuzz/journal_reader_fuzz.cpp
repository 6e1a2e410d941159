// Fuzzes the journal's reader: any bytes are read or refused with a reason, never a crash; and
// every line it reads, written again, reads back to the same line (the writer and the reader
// agree on everything the reader accepts).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "quorvel/app/journal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  const auto journal = quorvel::app::ReadJournal(in, error);
  if (!journal) {
    if (error.rfind("line ", 0) != 0) std::abort();  // every refusal names its line
    return 0;
  }
  for (const quorvel::app::TJournalEntry& entry : journal->Entries) {
    const std::string line = quorvel::app::JournalLine(entry);
    const auto again = quorvel::app::ReadJournalLine(line, entry.Line, error);
    if (!again || quorvel::app::JournalLine(*again) != line) std::abort();
  }
  return 0;
}
