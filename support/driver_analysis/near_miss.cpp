/*
 * Finds the export a driver offers in place of a contract entry point, trying three build mistakes
 * in turn: a stdcall decoration of the exact name, a C++ mangled name that contains it, then the
 * same name in other letter case. The first export matching the earliest kind wins. The result is
 * one line saying what was found and how to mend it. A decoration's byte count is checked against
 * the entry-point table through ContractArgumentBytes.
 */
#include "near_miss.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "quorvel/displaydll.h"
#include "quorvel/entry_points.h"

namespace quorvel::check {

namespace {

// The contract's row for an exported name, or null for a name that is not an entry point.
const TEntryPointRow* RowNamed(const std::string& name) {
  const auto found = std::find_if(EntryPointRows.begin(), EntryPointRows.end(),
                                  [&](const TEntryPointRow& row) { return name == row.Name; });
  return found == EntryPointRows.end() ? nullptr : &*found;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

int ContractArgumentBytes(const std::string& entry_point) {
  const TEntryPointRow* row = RowNamed(entry_point);
  return row ? row->ArgumentBytes : -1;
}

std::string NearMiss(const std::string& entry_point, const std::vector<std::string>& exports) {
  for (const std::string& name : exports) {
    // stdcall decoration: "_DISPLAYDLL_Init@16" or "DISPLAYDLL_Init@16". Export names are
    // the file's own bytes: any length, empty, or digits enough to overflow any integer.
    const std::string_view bare =
        !name.empty() && name.front() == '_' ? std::string_view(name).substr(1) : name;
    const size_t at = bare.find('@');
    // The test at + 1 < size demands at least one digit after '@', so a bare trailing '@' is no
    // decoration.
    if (at != std::string::npos && bare.substr(0, at) == entry_point && at + 1 < bare.size() &&
        std::all_of(bare.begin() + static_cast<long>(at) + 1, bare.end(),
                    [](unsigned char c) { return std::isdigit(c); })) {
      std::string miss = "exported decorated as " + name;
      const int expected = ContractArgumentBytes(entry_point);
      int bytes = 0;
      const char* last = bare.data() + bare.size();
      // from_chars fails on digits too many for an int, and such a count is reported as impossibly
      // many rather than as a wrong number.
      const bool counted = std::from_chars(bare.data() + at + 1, last, bytes).ec == std::errc();
      // With expected -1 the contract leaves the signature open, so only the decoration is named.
      // Against a contract of 16, a decoration @12 adds "(its arguments take 12 bytes; the
      // contract's take 16)".
      if (expected >= 0 && (!counted || bytes != expected)) {
        miss += " (its arguments take " +
                (counted ? std::to_string(bytes) + " bytes" : std::string("impossibly many")) +
                "; the contract's take " + std::to_string(expected) + ")";
      }
      return miss + "; link with -Wl,--kill-at or export through a .def file";
    }
  }
  for (const std::string& name : exports) {
    // A name starting with _Z is Itanium-mangled and one starting with ? is MSVC-mangled; the
    // entry point only has to appear somewhere inside it.
    const bool mangled = name.rfind("_Z", 0) == 0 || name.rfind('?', 0) == 0;
    if (mangled && name.find(entry_point) != std::string::npos) {
      return "exported with a C++ name, " + name + "; declare it with extern \"C\"";
    }
  }
  for (const std::string& name : exports) {
    if (Lower(name) == Lower(entry_point)) {
      return "exported as " + name + "; the name must be " + entry_point +
             " exactly (letter case counts)";
    }
  }
  return {};
}

}  // namespace quorvel::check
