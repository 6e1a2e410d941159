// A refused driver of each kind, chosen in the window: the box keeps the component's words as
// its first line and says why after a blank line; the journal's note says the same on one line.
#include "quorvel/app/refusal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_form_view.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_controller.h"
#include "refusal_test.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

// Gives 2000 bytes of plain text, the 40-character sentence fifty times over, so the file carries
// no library header of any format; the Garbage case expects the reasons to say it is not a
// library.
std::vector<std::uint8_t> Garbage() {
  const std::string text = "These bytes are no library of any kind. ";
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 50; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// A sound driver's first bytes: its headers go on past the end of the file.
std::vector<std::uint8_t> CutShort() {
  std::ifstream in(testing::DriverPath("rec_full"), std::ios::binary);
  // The vector starts as 200 zero bytes and the read fills as many as the file holds, so the
  // written file is exactly 200 bytes: the start of a real driver with the rest cut away.
  std::vector<std::uint8_t> bytes(200);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Cases every system shares come first, then SystemRefusals() appends those of this build's
// loader; each case names either a fixture to copy or a make function, the other being null.
std::vector<RefusalCase> Refusals() {
  std::vector<RefusalCase> cases = {
      {"CxxNames",
       "faulty_cxx_names",
       nullptr,
       "Wrong dll file",
       {"DISPLAYDLL_Init (required) is not exported: exported with a C++ name, ",
        "declare it with extern \"C\"."}},
      {"RequiredEntryPointMissing",
       "rec_no_setposition",
       nullptr,
       "Wrong dll file",
       {"DISPLAYDLL_SetPosition (required) is not exported."}},
      {"Garbage",
       nullptr,
       Garbage,
       "Could not load dll",
       {"The system's loader says: ", "Not a library at all.",
        "Give the path of the driver's library file."}},
      {"CutShort",
       nullptr,
       CutShort,
       "Could not load dll",
       {"The system's loader says: ",
        "Its headers reach past the end of the file: it is cut short.",
        "Copy or build the driver again: the file is incomplete."}},
  };
  for (RefusalCase& system : SystemRefusals()) cases.push_back(std::move(system));
  return cases;
}

// The journal's lines, without the line ends of the system's text files.
std::vector<std::string> JournalLines(const std::string& path) {
  // Binary mode keeps any carriage return, so it is stripped from each line to compare the same
  // under either line end.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Each case writes its refused file as the only entry of a fresh driver folder, shows the form so
// the list is filled from it, chooses the file, then expects one box and a matching journal note.
TEST_P(Refusal, BoxAndJournalSayWhy) {
  const RefusalCase& refusal = GetParam();
  testing::TempDir dir;
  const std::filesystem::path file = dir.Path() / "refused.dll";
  if (refusal.fixture) {
    std::filesystem::copy_file(testing::DriverPath(refusal.fixture), file);
  } else {
    const std::vector<std::uint8_t> bytes = refusal.make();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const std::string journal_path = (dir.Path() / "calls.log").string();
  std::string error;
  std::unique_ptr<TCallJournal> journal = TCallJournal::Open(journal_path, error);
  ASSERT_TRUE(journal) << error;

  FakeView view;
  TFormController controller(view);
  view.controller = &controller;
  controller.ControlsBuilt();
  // The journal is handed over before the form is shown, so the note written when the chosen file
  // is refused lands in it.
  controller.SetCallJournal(journal.get());
  controller.SetDriverFolder((dir.Path() / "").string());
  controller.Raise(FormHandler::FormShow);
  ASSERT_EQ(view.items, std::vector<std::string>{"refused.dll"});
  view.Choose(0);

  ASSERT_EQ(view.boxes.size(), 1u);
  const std::string& box = view.boxes[0].text;
  // The box must begin with the component's words and the quoted path, then a blank line: for
  // Wrong dll file "…/refused.dll" that is the text plus two newlines, hence a prefix of
  // first.size() + 2.
  const std::string first = std::string(refusal.message) + " \"" + file.string() + "\"";
  ASSERT_EQ(box.substr(0, first.size() + 2), first + "\n\n") << box;
  for (const char* phrase : refusal.phrases) {
    EXPECT_NE(box.find(phrase), std::string::npos) << "no \"" << phrase << "\" in:\n" << box;
  }

  // The note is the box on one line: the reasons follow the component's words.
  std::string reasons = box.substr(first.size() + 2);
  // Each newline becomes a space, so a blank line between two reasons becomes two spaces; the note
  // is then looked for on any journal line, not at a fixed position.
  std::replace(reasons.begin(), reasons.end(), '\n', ' ');
  const std::vector<std::string> lines = JournalLines(journal_path);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "# not bound: " + first + ": " + reasons),
            lines.end())
      << "journal:\n"
      << ::testing::PrintToString(lines);
  // A refused driver leaves no library name bound on the component.
  EXPECT_TRUE(controller.Lcd.DLLName().empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Refusal, ::testing::ValuesIn(Refusals()),
                         [](const auto& row) { return std::string(row.param.name); });

// A file that cannot be read gives the component's words alone.
TEST(RefusalReasons, NoneForAFileThatIsNotThere) {
  testing::TempDir dir;
  // A missing file yields no reasons, and with none the box text and the note are the component's
  // words alone, with no blank line or colon added.
  EXPECT_TRUE(RefusalReasons((dir.Path() / "gone.dll").string(), {}).empty());
  EXPECT_EQ(RefusalBoxText("Could not find dll file \"x\"", {}), "Could not find dll file \"x\"");
  EXPECT_EQ(RefusalNote("Could not find dll file \"x\"", {}), "Could not find dll file \"x\"");
}

}  // namespace
}  // namespace quorvel::app
