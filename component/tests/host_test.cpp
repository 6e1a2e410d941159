// The driver in a host process (TQuorvel::SetHostProgram): it binds and calls as in this process,
// a driver's fault ends only the host and is told against the call it happened in, a hang is
// ended through THostWait, a rebuilt file is bound again, and the host never outlives its parent.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child/child_process.h"
#include "native_test_support.h"
#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// Every call as its text, before and after, as a journal keeps them.
class Lines final : public TCallObserver {
 public:
  void DriverCalling(const TDriverCall& call) override { calling.push_back(CallText(call)); }
  void DriverCalled(const TDriverCall& call) override {
    called.push_back(CallText(call) + ResultText(call));
  }
  std::vector<std::string> calling;
  std::vector<std::string> called;
};

// Ends a call once it has waited `limit`, noting what it was told.
class EndAfter final : public THostWait {
 public:
  explicit EndAfter(std::chrono::milliseconds limit) : limit_(limit) {}
  TWaitAnswer HostWaiting(const TDriverCall& call, std::chrono::milliseconds waited) override {
    told.push_back(CallText(call));
    longest = waited;
    return waited >= limit_ ? TWaitAnswer::EndHost : TWaitAnswer::WaitOn;
  }
  std::vector<std::string> told;
  std::chrono::milliseconds longest{0};

 private:
  std::chrono::milliseconds limit_;
};

void InHost(TQuorvel& lcd) {
  lcd.SetHostProgram(HostProgramPath());
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
}

std::string SetPositionText(int column, int row) {
  return "SetPosition(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

const TCustomCharRows kHeart = {0, 10, 31, 31, 14, 4, 0, 0};

enum class Words { Crash, Abort, Overflow, ExitZero, Hang };

struct FaultCase {
  const char* fixture;
  // What the suite does, from binding on: the fault happens in it.
  std::function<void(TQuorvel&)> act;
  std::string call_text;  // as HostEnd tells it; empty for none
  Words words;
  bool thread = false;   // a crash in a thread between calls
  bool loading = false;  // in the start-up code
  // Init binds the same driver again in a new host and opens it (the fault is not in binding
  // or Init).
  bool init_again = false;
};

void BindAndInit(TQuorvel& lcd, const char* fixture) {
  lcd.SetDLLName(DriverPath(fixture));
  ASSERT_TRUE(lcd.Init());
}

void BindRefused(TQuorvel& lcd, const char* fixture) {
  try {
    lcd.SetDLLName(DriverPath(fixture));
    ADD_FAILURE() << "bound";
  } catch (const EQuorvelException& refused) {
    EXPECT_EQ(std::string(refused.what()), "Could not load dll \"" + DriverPath(fixture) + "\"");
  }
}

std::vector<FaultCase> FaultCases() {
  const std::string init = "Init(16, 2, \"\")";
  return {
      {"faulty_crash_init",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_crash_init"));
         EXPECT_FALSE(lcd.Init());
       },
       init, Words::Crash},
      {"faulty_crash_name", [](TQuorvel& lcd) { BindRefused(lcd, "faulty_crash_name"); },
       "DriverName()", Words::Crash},
      {"faulty_crash_in_Usage", [](TQuorvel& lcd) { BindRefused(lcd, "faulty_crash_in_Usage"); },
       "Usage()", Words::Crash},
      {"faulty_crash_in_DefaultParameters",
       [](TQuorvel& lcd) { BindRefused(lcd, "faulty_crash_in_DefaultParameters"); },
       "DefaultParameters()", Words::Crash},
      // Init's own calls after the driver's Init: the operation reports failure.
      {"faulty_crash_in_SetContrast",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_crash_in_SetContrast"));
         EXPECT_FALSE(lcd.Init());
       },
       "SetContrast(128)", Words::Crash},
      {"faulty_crash_in_SetBrightness",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_crash_in_SetBrightness"));
         EXPECT_FALSE(lcd.Init());
       },
       "SetBrightness(128)", Words::Crash},
      {"faulty_crash_in_SetBacklight",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_crash_in_SetBacklight"));
         EXPECT_FALSE(lcd.Init());
       },
       "SetBacklight(1)", Words::Crash},
      {"faulty_crash_in_CustomCharIndex",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_crash_in_CustomCharIndex"));
         EXPECT_FALSE(lcd.Init());
       },
       "CustomCharIndex(1)", Words::Crash},
      {"faulty_crash_in_Write",
       [](TQuorvel& lcd) {
         BindAndInit(lcd, "faulty_crash_in_Write");
         lcd.Write("Hello");
       },
       "Write(\"Hello\")", Words::Crash, false, false, true},
      {"faulty_crash_in_SetPosition",
       [](TQuorvel& lcd) {
         BindAndInit(lcd, "faulty_crash_in_SetPosition");
         lcd.SetPosition(2, 1);
       },
       SetPositionText(3, 2), Words::Crash, false, false, true},
      {"faulty_crash_in_CustomChar",
       [](TQuorvel& lcd) {
         BindAndInit(lcd, "faulty_crash_in_CustomChar");
         lcd.CustomChar(0, kHeart);
       },
       "CustomChar(1, [0, 10, 31, 31, 14, 4, 0, 0])", Words::Crash, false, false, true},
      {"faulty_crash_in_Done",
       [](TQuorvel& lcd) {
         BindAndInit(lcd, "faulty_crash_in_Done");
         lcd.Done();
       },
       "Done()", Words::Crash, false, false, true},
      {"faulty_abort_init",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_abort_init"));
         EXPECT_FALSE(lcd.Init());
       },
       init, Words::Abort},
      {"faulty_exit_init",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_exit_init"));
         EXPECT_FALSE(lcd.Init());
       },
       init, Words::ExitZero},
      {"faulty_overflow_init",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_overflow_init"));
         EXPECT_FALSE(lcd.Init());
       },
       init, Words::Overflow},
      // Found gone by the next call, which was not the fault.
      {"faulty_thread_crash_100ms",
       [](TQuorvel& lcd) {
         BindAndInit(lcd, "faulty_thread_crash_100ms");
         std::this_thread::sleep_for(500ms);
         lcd.Write("after");
       },
       "", Words::Crash, true, false, true},
      {"faulty_hang_init",
       [](TQuorvel& lcd) {
         lcd.SetDLLName(DriverPath("faulty_hang_init"));
         EXPECT_FALSE(lcd.Init());
       },
       init, Words::Hang},
      {"faulty_hang_write",
       [](TQuorvel& lcd) {
         BindAndInit(lcd, "faulty_hang_write");
         lcd.Write("stuck");
       },
       "Write(\"stuck\")", Words::Hang, false, false, true},
  };
}

std::string Expected(Words words) {
  const HostEndWords system = EndWords();
  switch (words) {
    case Words::Crash:
      return system.crash;
    case Words::Abort:
      return system.abort;
    case Words::Overflow:
      return system.overflow;
    case Words::ExitZero:
      return "exited with status 0";
    case Words::Hang:
      break;
  }
  return "did not return within";
}

TEST(HostFaults, EachEndsOnlyTheHostAndIsToldAgainstItsCall) {
  for (const FaultCase& row : FaultCases()) {
    SCOPED_TRACE(row.fixture);
    TQuorvel lcd;
    InHost(lcd);
    Lines lines;
    lcd.SetCallObserver(&lines);
    EndAfter wait(200ms);
    lcd.SetHostWait(&wait);
    row.act(lcd);

    ASSERT_TRUE(lcd.HostEnd());
    const THostEnd& end = *lcd.HostEnd();
    EXPECT_EQ(end.CallText, row.call_text);
    EXPECT_EQ(end.Thread, row.thread);
    EXPECT_EQ(end.Loading, row.loading);
    EXPECT_EQ(end.Hang, row.words == Words::Hang);
    if (row.words == Words::Hang) {
      EXPECT_EQ(end.How.rfind(Expected(row.words), 0), 0u) << end.How;
      EXPECT_NE(end.How.find("ms and was ended"), std::string::npos) << end.How;
      // Told while it waited, about the call that hung.
      ASSERT_FALSE(wait.told.empty());
      EXPECT_EQ(wait.told.back(), row.call_text);
      EXPECT_GE(wait.longest, 200ms);
    } else {
      EXPECT_EQ(end.How, Expected(row.words));
    }
    EXPECT_FALSE(lcd.Opened());
    // The unfinished call is told as finished too, so that a journal completes its line.
    if (!row.call_text.empty() && !row.thread) {
      ASSERT_FALSE(lines.called.empty());
      EXPECT_EQ(lines.called.back().rfind(row.call_text, 0), 0u) << lines.called.back();
      EXPECT_EQ(lines.calling.back(), row.call_text);
    }
    // Nothing more reaches a host that has gone, and nothing fails here for it.
    const std::size_t told = lines.called.size();
    lcd.Write("dropped");
    lcd.SetContrast(1);
    EXPECT_EQ(lines.called.size(), told);

    if (row.init_again) {
      // The same driver, bound again in a new host by Init.
      EXPECT_TRUE(lcd.Init());
      EXPECT_FALSE(lcd.HostEnd());
      EXPECT_TRUE(lcd.Opened());
    }
    // Another driver binds in a new host and works.
    lcd.SetDLLName(DriverPath("rec_full"));
    EXPECT_FALSE(lcd.HostEnd());
    EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
    EXPECT_TRUE(lcd.Init());
    lcd.WriteAt(0, 0, "alive");
    EXPECT_EQ(lines.called.back(), "Write(\"alive\")");
    EXPECT_FALSE(lcd.HostEnd());
  }
}

// A crash in the library's start-up code: on Linux it ends the host while it loads the library;
// Windows' loader turns it into a refusal with its reason. Either way the next binding works.
TEST(HostFaults, ACrashInTheStartUpCode) {
  TQuorvel lcd;
  InHost(lcd);
  BindRefused(lcd, "faulty_crash_load");
  if (EndWords().startup_crash_ends_host) {
    ASSERT_TRUE(lcd.HostEnd());
    EXPECT_TRUE(lcd.HostEnd()->Loading);
    EXPECT_EQ(lcd.HostEnd()->CallText, "");
    EXPECT_EQ(lcd.HostEnd()->How, EndWords().crash);
    EXPECT_EQ(lcd.LoadError(), "the host process ended while loading it: " + EndWords().crash);
  } else {
    EXPECT_FALSE(lcd.HostEnd());
    EXPECT_FALSE(lcd.LoadError().empty());
  }
  lcd.SetDLLName(DriverPath("rec_full"));
  EXPECT_TRUE(lcd.Init());
  EXPECT_FALSE(lcd.HostEnd());
}

// A call sent ahead without waiting that crashes the host is still the one told, by the call
// that finds the host gone; writing to the dead host raises nothing here (no SIGPIPE).
TEST(HostFaults, ACallSentAheadIsToldWhenTheNextFindsTheHostGone) {
  TQuorvel lcd;
  InHost(lcd);
  BindAndInit(lcd, "faulty_crash_in_Write");
  lcd.Write("first");
  std::this_thread::sleep_for(300ms);  // gone by now
  for (int i = 0; i < 100; ++i) lcd.Write("more");
  lcd.SetContrast(9);
  ASSERT_TRUE(lcd.HostEnd());
  EXPECT_EQ(lcd.HostEnd()->CallText, "Write(\"first\")");
  EXPECT_EQ(lcd.HostEnd()->How, EndWords().crash);
  EXPECT_FALSE(lcd.Opened());
  EXPECT_TRUE(lcd.Init());
}

// A host busy in a call sent ahead, whose channel a long text fills: the sender is told it waits
// on that call, and can end it.
TEST(HostFaults, AHostThatTakesNothingMoreIsEndedThroughTheWait) {
  TQuorvel lcd;
  InHost(lcd);
  EndAfter wait(300ms);
  lcd.SetHostWait(&wait);
  BindAndInit(lcd, "faulty_hang_write");
  lcd.Write("stuck");
  lcd.Write(std::string(16 << 20, 'x'));  // more than any channel holds
  ASSERT_TRUE(lcd.HostEnd());
  EXPECT_TRUE(lcd.HostEnd()->Hang);
  EXPECT_EQ(lcd.HostEnd()->CallText, "Write(\"stuck\")");
  ASSERT_FALSE(wait.told.empty());
  EXPECT_EQ(wait.told.front(), "Write(\"stuck\")");
  EXPECT_FALSE(lcd.Opened());
  EXPECT_TRUE(lcd.Init());
}

// What the component notes of a driver's faults that do not end it: the same through the host
// as in this process.
TEST(HostMode, NotesWhatThisProcessNotes) {
  const char* fixtures[] = {"faulty_flag_1bytes",
                            "faulty_flag_4bytes",
                            "faulty_flag_8bytes",
                            "faulty_flag_before",
                            "faulty_fp_init",
                            "rec_cdecl",
                            "rec_full"};
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    TQuorvel here;
    TQuorvel there;
    InHost(there);
    here.SetSizeX(16);
    here.SetSizeY(2);
    for (TQuorvel* lcd : {&here, &there}) {
      lcd->SetDLLName(DriverPath(fixture));
      ASSERT_TRUE(lcd->Init());
      lcd->WriteAt(1, 1, "text");
      lcd->SetContrast(7);
      lcd->Done();
      lcd->Init();  // a call that waits: the answers before it are taken
    }
    ASSERT_EQ(here.FlagFault().has_value(), there.FlagFault().has_value());
    if (here.FlagFault()) {
      EXPECT_EQ(here.FlagFault()->Through, there.FlagFault()->Through);
      EXPECT_EQ(here.FlagFault()->Before, there.FlagFault()->Before);
    }
    EXPECT_EQ(here.StackFaults(), there.StackFaults());
    ASSERT_EQ(here.FirstStackFault().has_value(), there.FirstStackFault().has_value());
    if (here.FirstStackFault()) {
      EXPECT_EQ(here.FirstStackFault()->Slot, there.FirstStackFault()->Slot);
    }
    for (std::size_t slot = 0; slot < here.FpChanges().size(); ++slot) {
      ASSERT_EQ(here.FpChanges()[slot].has_value(), there.FpChanges()[slot].has_value()) << slot;
      if (here.FpChanges()[slot]) {
        EXPECT_EQ(here.FpChanges()[slot]->After, there.FpChanges()[slot]->After);
      }
    }
    EXPECT_FALSE(there.LoadFpChange());
    EXPECT_FALSE(there.HostEnd());
  }
}

// Start-up code that changes the floating-point control state: noted as this process notes it
// (loaded here only by its own suite, whose start-up code runs once per process).
TEST(HostMode, NotesAStartUpCodesFloatingPointChange) {
  const TFpControl mine = detail::ReadFpControl();
  TQuorvel lcd;
  InHost(lcd);
  lcd.SetDLLName(DriverPath("faulty_fp_load"));
  ASSERT_TRUE(lcd.LoadFpChange());
  EXPECT_EQ(lcd.LoadFpChange()->Before, mine);
  EXPECT_NE(lcd.LoadFpChange()->After, mine);
  EXPECT_EQ(detail::ReadFpControl(), mine);
}

// Binding through the host gives what binding here gives: texts, entry points, the observer's
// lines, and each refusal with its words.
TEST(HostMode, BindsAndCallsAsThisProcessDoes) {
  for (const char* fixture : {"rec_full", "rec_required_only", "rec_null_texts", "rec_own_codes"}) {
    SCOPED_TRACE(fixture);
    TQuorvel here;
    TQuorvel there;
    InHost(there);
    here.SetSizeX(16);
    here.SetSizeY(2);
    Lines here_lines;
    Lines there_lines;
    here.SetCallObserver(&here_lines);
    there.SetCallObserver(&there_lines);
    for (TQuorvel* lcd : {&here, &there}) {
      lcd->SetDLLName(DriverPath(fixture));
      lcd->SetStartParam("port=1");
      lcd->Init();
      lcd->WriteAt(3, 1, "Hi\xE9");
      lcd->CustomChar(2, kHeart);
      lcd->SetBackLight(false);
      lcd->Done();
    }
    EXPECT_EQ(here.DriverNameText(), there.DriverNameText());
    EXPECT_EQ(here.UsageText(), there.UsageText());
    EXPECT_EQ(here.DefaultParamsText(), there.DefaultParamsText());
    for (int slot = 0; slot < DISPLAYDLL_SLOT_COUNT; ++slot) {
      const auto s = static_cast<DISPLAYDLL_Slot>(slot);
      EXPECT_EQ(here.EntryPoints().Has(s), there.EntryPoints().Has(s)) << slot;
    }
    EXPECT_EQ(here.CharCodes(), there.CharCodes());
    EXPECT_EQ(here_lines.called, there_lines.called);
    EXPECT_EQ(there.LibraryHandle(), nullptr);  // the library is the host's
  }
}

TEST(HostMode, RefusesAsThisProcessDoes) {
  TempDir dir;
  const std::string not_a_library = dir.WriteFile("notes.dll", "just text\n");
  struct Case {
    std::string path;
    std::string words;
  } cases[] = {
      {(dir.Path() / "missing.dll").string(), "Could not find dll file"},
      {not_a_library, "Could not load dll"},
      {DriverPath("rec_no_setposition"), "Wrong dll file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TQuorvel here;
    TQuorvel there;
    InHost(there);
    std::string here_words, there_words;
    try {
      here.SetDLLName(c.path);
    } catch (const EQuorvelException& e) {
      here_words = e.what();
    }
    try {
      there.SetDLLName(c.path);
    } catch (const EQuorvelException& e) {
      there_words = e.what();
    }
    EXPECT_EQ(there_words, c.words + " \"" + c.path + "\"");
    EXPECT_EQ(here_words, there_words);
    // The loader's reason names the chosen file, not the host's copy of it.
    EXPECT_EQ(here.LoadError(), there.LoadError());
    EXPECT_FALSE(there.HostEnd());
  }
}

// No host runs before the first binding: a host program that is not there is found out then.
TEST(HostMode, AMissingHostProgramIsToldAtBinding) {
  TQuorvel lcd;
  lcd.SetHostProgram(HostProgramPath() + "-missing");
  EXPECT_FALSE(lcd.Init());
  try {
    lcd.SetDLLName(DriverPath("rec_full"));
    ADD_FAILURE() << "bound";
  } catch (const EQuorvelException& e) {
    EXPECT_EQ(std::string(e.what()), "Could not load dll \"" + DriverPath("rec_full") + "\"");
  }
  EXPECT_NE(lcd.LoadError().find(HostProgramPath() + "-missing"), std::string::npos)
      << lcd.LoadError();
}

void CopyOver(const std::string& from, const std::filesystem::path& to) {
  const auto before = std::filesystem::exists(to) ? std::filesystem::last_write_time(to)
                                                  : std::filesystem::file_time_type{};
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  // A new build is newer, also where the clock's steps are coarse.
  std::filesystem::last_write_time(to, before + 2s);
}

// The author rebuilds the bound driver in place: the file can be written while it is bound, and
// choosing it again, or Init, binds the new build in a new host.
TEST(HostMode, ARebuiltDriverIsBoundAgain) {
  TempDir dir;
  const std::filesystem::path driver = dir.Path() / "my_driver.dll";
  CopyOver(DriverPath("faulty_ok"), driver);
  TQuorvel lcd;
  InHost(lcd);
  lcd.SetDLLName(driver.string());
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(lcd.DriverNameText(), "Faulty driver");
  EXPECT_FALSE(lcd.BoundAgain());

  CopyOver(DriverPath("rec_full"), driver);
  lcd.SetDLLName(driver.string());
  EXPECT_TRUE(lcd.BoundAgain());
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
  EXPECT_FALSE(lcd.Opened());
  // Unchanged: choosing it again binds nothing anew.
  lcd.SetDLLName(driver.string());
  EXPECT_FALSE(lcd.BoundAgain());
  ASSERT_TRUE(lcd.Init());
  EXPECT_FALSE(lcd.BoundAgain());
  EXPECT_FALSE(lcd.HostEnd());

  // Init finds the next build.
  CopyOver(DriverPath("faulty_crash_in_Done"), driver);
  ASSERT_TRUE(lcd.Init());
  EXPECT_TRUE(lcd.BoundAgain());
  EXPECT_EQ(lcd.DriverNameText(), "Faulty driver");
  // Done, sent ahead, crashes the host: Init tells it, and binds the same build in a new host.
  lcd.Done();
  ASSERT_TRUE(lcd.Init());
  ASSERT_TRUE(lcd.HostEnd());
  EXPECT_EQ(lcd.HostEnd()->CallText, "Done()");
  EXPECT_EQ(lcd.UsageText(), "no parameters");
  EXPECT_FALSE(lcd.BoundAgain());
}

// A library that comes back changed while another is bound in the same host is bound in a new
// one too.
TEST(HostMode, AChangedFileIsNotTakenFromTheHostsOlderCopy) {
  TempDir dir;
  const std::filesystem::path driver = dir.Path() / "my_driver.dll";
  CopyOver(DriverPath("faulty_ok"), driver);
  TQuorvel lcd;
  InHost(lcd);
  lcd.SetDLLName(driver.string());
  lcd.SetDLLName(DriverPath("rec_full"));
  CopyOver(DriverPath("rec_own_codes"), driver);
  lcd.SetDLLName(driver.string());
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_own_codes");
  EXPECT_TRUE(lcd.BoundAgain());
}

TEST(HostMode, FindsTheLibrariesBesideTheDriver) {
  TQuorvel lcd;
  InHost(lcd);
  lcd.SetDLLName(DriverPath("neighbour/needs_neighbour"));
  EXPECT_EQ(lcd.DriverNameText(), "Driver with a neighbour");
  EXPECT_TRUE(lcd.Init());
}

// Between calls the host serves its drivers, as one with windows needs for them to repaint:
// through the service it exports on Linux, by dispatching its thread's messages on Windows. The
// counter's Init reads how often it was served so far; in this process nobody serves it.
TEST(HostMode, ServesItsDriversWhileIdle) {
  for (const bool in_host : {true, false}) {
    SCOPED_TRACE(in_host ? "in the host" : "in this process");
    TQuorvel lcd;
    if (in_host) InHost(lcd);
    lcd.SetDLLName(DriverPath("idle_counter"));
    ASSERT_TRUE(lcd.Init());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(lcd.Init());
    if (in_host) {
      EXPECT_GE(lcd.CharCodes()[0], 5) << "served about every 20 ms for 400 ms";
    } else {
      EXPECT_EQ(lcd.CharCodes()[0], 0);
    }
  }
}

std::uintmax_t BeatsIn(const std::string& file) {
  std::error_code ignored;
  return std::filesystem::file_size(file, ignored);
}

// The host goes with its parent, however the parent ends: here it is killed outright.
TEST(HostMode, TheHostEndsWithItsParent) {
  TempDir dir;
  const std::string beats = (dir.Path() / "beats.txt").string();
  child::ChildProcess owner;
  std::string error;
  ASSERT_TRUE(owner.Start(platform::ProgramFolder() + "quorvel_host_owner" +
                              std::filesystem::path(HostProgramPath()).extension().string(),
                          {HostProgramPath(), DriverPath("faulty_ok"), "heartbeat=" + beats},
                          error))
      << error;
  std::string line;
  ASSERT_EQ(owner.ReadLine(line, 20000), child::ChildProcess::Read::Line);
  ASSERT_EQ(line, "ready");
  std::this_thread::sleep_for(200ms);
  ASSERT_GT(BeatsIn(beats), 0u);  // the driver's thread beats in the host

  owner.Kill();
  owner.Wait();
  std::this_thread::sleep_for(500ms);
  const std::uintmax_t after = BeatsIn(beats);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(BeatsIn(beats), after) << "the host still runs";
}

}  // namespace
}  // namespace quorvel::testing
