// The call journal's format, written and read in one place so that the two cannot drift apart.
//
//   journal   = header, { line }
//   header    = "# quorvel journal 1"
//   line      = note | call
//   note      = "#", [ " ", text to the line's end ]         (a binding, a reason, a remark)
//   call      = name, "(", [ argument, { ", ", argument } ], ")", [ end | ended ]
//   end       = [ " = ", result ], "  ", duration, [ "  [left ", digits, " bytes on the stack]" ]
//   ended     = " ended: ", how, to the line's end         (the host process ended in the call)
//   argument  = number | text | rows | "null"
//   result    = number | text | "null"
//   text      = '"', { printable ASCII but '"' and '\' | "\x", hex, hex }, '"'
//   rows      = "[", number, 7 * ( ", ", number ), "]"
//   duration  = digits, ".", digit, " ", ( "µs" | "ms" | "s" )
//
// Each argument is written as its parameter type in the contract's rows says; a call whose line
// has no end was still running when the journal stopped (the driver took the program down), and
// only the last line may be one. A call that "ended" never returned either: the host process
// that made it ended, and how (a crash, an exit, ended as hung) follows; the program went on, so
// lines may follow it. Lines end with "\n" ("\r\n" is read too).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/call_text.h"

namespace quorvel::app {

inline constexpr int kJournalVersion = 1;

// The journal's first line, without its end.
std::string JournalHeader();

// `call` as a journal line without the line end, e.g.
//   Write("Hello")  4.1 µs
//   CustomCharIndex(1) = 176  0.3 µs
//   Init(16, 2, "") = 1  35.2 ms
// and, after a call that left bytes on the stack, "  [left 16 bytes on the stack]".
std::string JournalLine(const TDriverCall& call);
// What JournalLine adds to the call's text once the call has returned.
std::string JournalLineEnd(const TDriverCall& call);
// What a journal adds to the call's text when the host ended during the call, `how` being the
// system's words (THostEnd::How, in the system's narrow encoding): " ended: access violation
// (exception 0xC0000005)", on one line in UTF-8, a control byte written as \xNN.
std::string JournalEndedLineEnd(const std::string& how);
// `text` in the system's narrow encoding as one line of UTF-8: a control character, or a byte
// that is no UTF-8 there, as \xNN.
std::string JournalOneLine(const std::string& text);

// A duration as the journal gives it: microseconds to one decimal below a millisecond,
// milliseconds to one decimal below a second, seconds beyond.
std::string DurationText(std::chrono::nanoseconds duration);

// One argument or result as a line gives it: a number, or a text or a custom character's rows
// (absent where the line says null).
struct TJournalValue {
  enum class Kind { Number, Text, Rows };
  Kind Type = Kind::Number;
  std::int64_t Number = 0;
  std::optional<std::string> Text;  // the bytes the driver received or returned
  std::optional<std::array<std::uint8_t, 8>> Rows;
};

// One line of a journal, read.
struct TJournalEntry {
  int Line = 0;  // from 1, the header being line 1
  bool IsNote = false;
  std::string Note;  // a note's text, after "# "
  // A call: its entry point and arguments (the flag Init is given is no argument: its value
  // after the call is the result).
  DISPLAYDLL_Slot Slot = DISPLAYDLL_SLOT_Init;
  std::vector<TJournalValue> Arguments;
  bool Returned = false;                // the line has its end
  std::optional<std::string> Ended;     // how the host ended in the call (no result then)
  std::optional<TJournalValue> Result;  // for the entry points that give something back
  std::chrono::nanoseconds Duration{};  // as written: to a tenth of its unit
  std::int32_t StackLeft = 0;
};

struct TJournal {
  int Version = 0;
  std::vector<TJournalEntry> Entries;  // every line after the header
};

// Reads a whole journal. On a line it cannot read, returns nothing and says why in `error`,
// naming the line ("line 14: ...").
std::optional<TJournal> ReadJournal(std::istream& in, std::string& error);
// Reads one line (without its end) as line `number` of a journal; the header is no entry.
std::optional<TJournalEntry> ReadJournalLine(const std::string& line, int number,
                                             std::string& error);

// The call an entry records, as the component would report it: pointers into `entry`, which
// must outlive the record.
TDriverCall DriverCallOf(const TJournalEntry& entry);
// An entry as its journal line: the same text that was read, for every line this program wrote.
std::string JournalLine(const TJournalEntry& entry);

}  // namespace quorvel::app
