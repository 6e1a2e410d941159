// The Windows window while a driver call is out: a driver that shows a message box of its own in
// Init (the box runs its own message loop) gets no second call from the window, whether Init is
// clicked again with the mouse, by key, or pressed by a message sent to the button; the journal's
// lines stay whole, and the slider moved meanwhile shows what the driver was sent.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ask_box.h"
#include "controls.h"
#include "main_form.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/journal_format.h"
#include "test_support.h"

namespace quorvel::win32 {
namespace {

using testing::DriverPath;
using testing::Recorder;
using testing::TempDir;

// What the person does while the driver's box is up, from a timer of the thread, which the box's
// loop serves.
std::function<void()> g_act;
bool g_acted = false;
bool g_in_work = false;
const TMainForm* g_form = nullptr;

void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  g_acted = true;
  g_in_work = g_form->InDriverWork();
  g_act();
}

// Input as the system queues it for a control.
void PostClick(HWND control) {
  RECT client;
  ::GetClientRect(control, &client);
  const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
  ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  ::PostMessageW(control, WM_LBUTTONUP, 0, centre);
}
void PostKey(HWND control, UINT key) {
  ::PostMessageW(control, WM_KEYDOWN, key, 1);
  ::PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

enum class Way { QueuedInput, SentToTheControls };

// The window journalled to a file, with the recorder that shows a box in Init bound.
class NestedDriverWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&classes);
    std::filesystem::copy_file(DriverPath("rec_nested_loop"), dir_.Path() / "nested.dll");
    std::string error;
    journal_ = app::TCallJournal::Open(JournalPath(), error);
    ASSERT_TRUE(journal_) << error;
    form_ = std::make_unique<TMainForm>(::GetModuleHandleW(nullptr), TMainForm::Options{96, false});
    ASSERT_NE(form_->Handle(), nullptr);
    form_->SetMessageBox(
        [this](const std::wstring& text, const std::wstring&) { boxes_.push_back(text); });
    form_->SetDriverFolder(dir_.Path().string() + "\\");
    form_->SetCallJournal(journal_.get());
    ::ShowWindow(form_->Handle(), SW_SHOW);
    ::SetForegroundWindow(form_->Handle());
    Pump();
    form_->Lcd.SetDLLName((dir_.Path() / "nested.dll").string());
    g_form = form_.get();
  }
  void TearDown() override {
    g_form = nullptr;
    form_.reset();
    journal_.reset();
  }

  void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (form_ && form_->PreTranslateMessage(message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  std::string JournalPath() const { return (dir_.Path() / "calls.log").string(); }

  TempDir dir_;
  std::unique_ptr<app::TCallJournal> journal_;
  std::unique_ptr<TMainForm> form_;
  std::vector<std::wstring> boxes_;
};

class DriverCall : public NestedDriverWindow, public ::testing::WithParamInterface<Way> {};

TEST_P(DriverCall, InitClickedAgainInsideTheDriversBoxIsDropped) {
  HWND init = form_->FindComponent("Button1");
  HWND write = form_->FindComponent("Button2");
  HWND bright = form_->FindComponent("tbBright");
  g_acted = false;
  g_act = [&] {
    // Closing the window would take the controls from under the call.
    ::SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    if (GetParam() == Way::QueuedInput) {
      PostClick(init);
      PostClick(write);
      ::SetFocus(bright);
      PostKey(bright, VK_RIGHT);
      ::SetFocus(init);
      PostKey(init, VK_SPACE);
    } else {
      ::SendMessageW(init, BM_CLICK, 0, 0);
      ::SendMessageW(write, BM_CLICK, 0, 0);
      ::SendMessageW(bright, TBM_SETPOS, TRUE, 7);
      ::SendMessageW(form_->Handle(), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(bright));
    }
  };
  ::SetTimer(nullptr, 0, 100, Act);
  Recorder recorder = Recorder::AtPath((dir_.Path() / "nested.dll").string());
  recorder.Reset();
  ::SendMessageW(init, BM_CLICK, 0, 0);  // returns once Init has: the box closes itself
  Pump();
  ASSERT_TRUE(g_acted) << "the driver's box never ran the timer";
  EXPECT_TRUE(g_in_work);
  ASSERT_TRUE(::IsWindow(form_->Handle())) << "closed during the call";
  EXPECT_TRUE(form_->Lcd.Opened());
  EXPECT_TRUE(boxes_.empty());
  const std::vector<std::string> calls = recorder.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1], "Init returned") << "a call was made inside Init";
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.starts_with("Init("); }),
            1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.starts_with("Write("); }),
            0);
  EXPECT_EQ(::SendMessageW(bright, TBM_GETPOS, 0, 0), form_->Lcd.Brightness());

  std::ifstream in(JournalPath(), std::ios::binary);
  std::string error;
  const auto journal = app::ReadJournal(in, error);
  ASSERT_TRUE(journal) << error;
  int inits = 0;
  for (const app::TJournalEntry& entry : journal->Entries) {
    EXPECT_TRUE(entry.IsNote || entry.Returned) << app::JournalLine(entry);
    if (!entry.IsNote && entry.Slot == DISPLAYDLL_SLOT_Init) ++inits;
  }
  EXPECT_EQ(inits, 1);

  // Once the call is back, the window takes input again.
  recorder.Reset();
  PostClick(write);
  Pump();
  EXPECT_FALSE(recorder.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, DriverCall,
                         ::testing::Values(Way::QueuedInput, Way::SentToTheControls),
                         [](const auto& test) {
                           return test.param == Way::QueuedInput ? "QueuedInput"
                                                                 : "SentToTheControls";
                         });

using WaitView = NestedDriverWindow;

// While a call waits on the host: the caption says so, what needs painting is painted, a
// person's input to the window is taken out of the queue unrun, and the caption comes back.
TEST_F(WaitView, PaintsAndDropsInputAndTheCaptionSaysWhatItWaitsFor) {
  app::IWaitView& wait = *form_;
  HWND init = form_->FindComponent("Button1");
  Recorder recorder = Recorder::AtPath((dir_.Path() / "nested.dll").string());
  recorder.Reset();
  wait.ShowWaiting("Waiting for DISPLAYDLL_Init(16, 2, \"\")\xE2\x80\xA6");
  EXPECT_EQ(WindowText(form_->Handle()),
            L"Quorvel Demo \u2013 Waiting for DISPLAYDLL_Init(16, 2, \"\")\u2026");
  PostClick(init);
  PostKey(init, VK_SPACE);
  ::InvalidateRect(form_->Handle(), nullptr, TRUE);
  wait.RepaintNow();
  RECT dirty;
  EXPECT_FALSE(::GetUpdateRect(form_->Handle(), &dirty, FALSE)) << "not painted";
  MSG message;
  EXPECT_FALSE(::PeekMessageW(&message, form_->Handle(), WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_FALSE(::PeekMessageW(&message, form_->Handle(), WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  wait.WaitOver();
  EXPECT_EQ(WindowText(form_->Handle()), L"Quorvel Demo");
  Pump();
  EXPECT_TRUE(recorder.Calls().empty()) << "a dropped click ran";
  EXPECT_TRUE(boxes_.empty());
}

// The box past the call timeout: the system's box with its buttons renamed, each answering as
// its new name says.
struct AskCase {
  const char* name;
  int press;  // the button's id: IDYES is "End driver", IDNO "Wait"
  bool ended;
};

std::wstring g_yes;
std::wstring g_no;
int g_press = 0;

BOOL CALLBACK PressInBox(HWND window, LPARAM) {
  wchar_t cls[16];
  if (!::GetClassNameW(window, cls, 16) || ::lstrcmpW(cls, L"#32770") != 0) return TRUE;
  wchar_t text[64];
  ::GetDlgItemTextW(window, IDYES, text, 64);
  g_yes = text;
  ::GetDlgItemTextW(window, IDNO, text, 64);
  g_no = text;
  ::SendMessageW(::GetDlgItem(window, g_press), BM_CLICK, 0, 0);
  return FALSE;
}

void CALLBACK Press(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  ::EnumThreadWindows(::GetCurrentThreadId(), PressInBox, 0);
}

class AskBox : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskBox, EachButtonAnswersAsItsNameSays) {
  g_yes.clear();
  g_no.clear();
  g_press = GetParam().press;
  ::SetTimer(nullptr, 0, 50, Press);
  EXPECT_EQ(AskEndDriverBox(nullptr, L"DISPLAYDLL_Init(16, 2, \"\") has not returned in 5 s.",
                            L"Quorvel Demo"),
            GetParam().ended);
  EXPECT_EQ(g_yes, L"End driver");
  EXPECT_EQ(g_no, L"Wait");
  // The renaming is for that box alone: the next system box keeps its own words.
  g_press = IDYES;
  ::SetTimer(nullptr, 0, 50, Press);
  EXPECT_EQ(::MessageBoxW(nullptr, L"plain", L"plain", MB_YESNO), IDYES);
  EXPECT_NE(g_yes, L"End driver");
}

INSTANTIATE_TEST_SUITE_P(Buttons, AskBox,
                         ::testing::Values(AskCase{"EndDriver", IDYES, true},
                                           AskCase{"Wait", IDNO, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quorvel::win32
