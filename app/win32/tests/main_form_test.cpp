// The real Windows TMainForm, driven with the messages a person's actions produce, against
// recording drivers placed beside the test program: what Windows can get wrong (keys, focus, the
// open list, the ANSI text, what the controls show, DPI, the real boxes) and one typical run end
// to end. The window's behaviour itself is the controller's, tested once in app/core/tests.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "controls.h"
#include "main_form.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/app/journal_format.h"
#include "quorvel/platform.h"
#include "test_support.h"
#include "typical_run.h"
#include "win_handles.h"
#include "win_text.h"

namespace quorvel::win32 {
namespace {

using app::ControlInfo;
using app::ControlKind;
using platform::ProgramFolder;
using testing::DriverPath;
using testing::Recorder;

// Test drivers copied beside the program, under the names the window lists, in list order.
struct PlacedDriver {
  const char* fixture;
  const wchar_t* file;
};
const PlacedDriver kPlaced[] = {
    {"rec_no_setposition", L"bad_recorder.dll"},
    {"rec_init_fails", L"failing_recorder.dll"},
    {"rec_full", L"recorder.dll"},
    // Entry points declared cdecl: each call leaves its arguments on the stack.
    {"rec_cdecl", L"recorder_cdecl.dll"},
    {"rec_own_codes", L"zero_codes_recorder.dll"},
    // A name outside ASCII: listed, shown and loaded as the same file.
    {"rec_null_texts", L"\u00e9t\u00e9.dll"},
};

std::wstring ProgramFolderW() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

class PlaceDrivers : public ::testing::Environment {
 public:
  void SetUp() override {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&classes);
    for (const PlacedDriver& driver : kPlaced) {
      const std::wstring source = FromAnsi(DriverPath(driver.fixture));
      const std::wstring target = ProgramFolderW() + driver.file;
      ASSERT_TRUE(::CopyFileW(source.c_str(), target.c_str(), FALSE)) << ToAnsi(target);
    }
  }
};
const auto* const kPlaceDrivers = ::testing::AddGlobalTestEnvironment(new PlaceDrivers);

std::string Ansi(const wchar_t* text) {
  return ToAnsi(text);
}

struct Box {
  std::wstring text;
  std::wstring caption;
};

std::vector<std::string> Calls(const Recorder& recorder) {
  return recorder.Calls();
}

RECT ChildRect(HWND control) {
  RECT rect;
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring ClassName(HWND window) {
  wchar_t name[64];
  const int length = ::GetClassNameW(window, name, 64);
  return std::wstring(name, static_cast<size_t>(length));
}

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(96); }
  void TearDown() override { form_.reset(); }

  void Open(int dpi) {
    form_.reset();
    recorder_.emplace(Recorder::AtPath(ProgramFolder() + "recorder.dll"));
    boxes_.clear();
    form_ =
        std::make_unique<TMainForm>(::GetModuleHandleW(nullptr), TMainForm::Options{dpi, false});
    ASSERT_NE(form_->Handle(), nullptr);
    form_->SetMessageBox([this](const std::wstring& text, const std::wstring& caption) {
      boxes_.push_back({text, caption});
    });
    ::ShowWindow(form_->Handle(), SW_SHOW);
    ::SetForegroundWindow(form_->Handle());
    Pump();
  }

  // Runs the window's message loop until nothing is left to do.
  void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (form_ && form_->PreTranslateMessage(message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }

  HWND Find(const std::string& name) {
    HWND control = form_->FindComponent(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // A key press as the keyboard delivers it: to the control with the focus, through the loop.
  void Press(UINT key, bool shift = false) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(state);
    HWND focus = ::GetFocus();
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Pump();
    state[VK_SHIFT] = 0;
    ::SetKeyboardState(state);
  }

  // Typing: the characters a keyboard would produce, into the control with the focus.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ::PostMessageW(::GetFocus(), WM_CHAR, c, 1);
    Pump();
  }

  // Selects everything in an edit and types over it.
  void TypeInto(const std::string& edit, const std::wstring& text) {
    HWND control = Find(edit);
    ::SetFocus(control);
    ::SendMessageW(control, EM_SETSEL, 0, -1);
    if (text.empty()) {
      Press(VK_DELETE);
    } else {
      Type(text);
    }
  }

  void Click(const std::string& name) {
    HWND control = Find(name);
    RECT client;
    ::GetClientRect(control, &client);
    const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
    ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::PostMessageW(control, WM_LBUTTONUP, 0, centre);
    Pump();
  }

  int Selected() { return static_cast<int>(::SendMessageW(Find("dll"), CB_GETCURSEL, 0, 0)); }

  std::wstring ItemText(int index) {
    HWND dll = Find("dll");
    const auto length = ::SendMessageW(dll, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(dll, CB_GETLBTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
  }

  int ItemIndex(const std::wstring& file) {
    return static_cast<int>(::SendMessageW(Find("dll"), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(file.c_str())));
  }

  // Chooses a driver by keyboard, as a person would: every item passed over is bound.
  void Choose(const std::wstring& file) {
    const int target = ItemIndex(file);
    ASSERT_GE(target, 0) << ToAnsi(file);
    ::SetFocus(Find("dll"));
    while (Selected() != target) Press(Selected() < target ? VK_DOWN : VK_UP);
  }

  // Chooses a driver with the mouse from the open list.
  void ChooseFromOpenList(int index) {
    HWND dll = Find("dll");
    ::SendMessageW(dll, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(dll, &info));
    RECT item;
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
    const LPARAM centre = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    ::SendMessageW(info.hwndList, WM_MOUSEMOVE, 0, centre);
    ::SendMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::SendMessageW(info.hwndList, WM_LBUTTONUP, 0, centre);
    Pump();
  }

  std::wstring Text(const std::string& name) { return WindowText(Find(name)); }

  std::string RecorderPath(const wchar_t* file) const { return form_->AppFolder + Ansi(file); }

  std::unique_ptr<TMainForm> form_;
  std::vector<Box> boxes_;
  std::optional<Recorder> recorder_;
};

TEST_F(MainFormTest, StartsWithTheDesignedState) {
  HWND window = form_->Handle();
  EXPECT_EQ(WindowText(window), L"Quorvel Demo");
  EXPECT_EQ(ClassName(window), L"TMainForm");
  RECT client;
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 474);
  EXPECT_EQ(client.bottom, 387);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  for (DWORD part : {DWORD{WS_CAPTION}, DWORD{WS_SYSMENU}, DWORD{WS_THICKFRAME},
                     DWORD{WS_MINIMIZEBOX}, DWORD{WS_MAXIMIZEBOX}}) {
    EXPECT_EQ(style & part, part) << std::hex << part;
  }
  EXPECT_EQ(::GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

  EXPECT_EQ(Selected(), -1);
  for (const PlacedDriver& driver : kPlaced) EXPECT_GE(ItemIndex(driver.file), 0);
  EXPECT_EQ(Text("lDName"), L"Driver name:");
  EXPECT_EQ(Text("lUsage"), L"Usage:");
  EXPECT_EQ(Text("lDefParam"), L"Default params:");
  EXPECT_EQ(form_->AppFolder, ProgramFolder());

  EXPECT_EQ(form_->Lcd.SizeX(), 16);
  EXPECT_EQ(form_->Lcd.SizeY(), 2);
  EXPECT_EQ(form_->Lcd.Contrast(), 128);
  EXPECT_EQ(form_->Lcd.Brightness(), 128);
  EXPECT_TRUE(form_->Lcd.BackLight());
  EXPECT_EQ(form_->Lcd.DLLName(), "");
  EXPECT_EQ(::SendMessageW(Find("tbBright"), TBM_GETPOS, 0, 0), 128);
  EXPECT_EQ(::SendMessageW(Find("tbContrast"), TBM_GETPOS, 0, 0), 128);
  EXPECT_EQ(::SendMessageW(Find("cbLight"), BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_FALSE(form_->TxtLines().empty());
  EXPECT_EQ(form_->TxtLines()[0], L"Quorvel Test");

  const auto preset = app::PackGrid([this](int row, int bit) {
    return ::SendMessageW(Find(app::CellName(row, bit)), BM_GETCHECK, 0, 0) == BST_CHECKED;
  });
  EXPECT_EQ(preset, app::kPresetCharacter);

  // The program's icon, with its large and small pictures.
  for (int index : {GCLP_HICON, GCLP_HICONSM}) {
    auto icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, index));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP picture{};
    ::GetObjectW(info.hbmColor, sizeof picture, &picture);
    EXPECT_EQ(picture.bmWidth, ::GetSystemMetrics(index == GCLP_HICON ? SM_CXICON : SM_CXSMICON));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
  }

  // The window font on every control that shows text: Tahoma, 8 points at 96 pixels per inch.
  for (const ControlInfo& control : app::MainFormControls()) {
    if (control.kind == ControlKind::Slider) continue;
    auto font = reinterpret_cast<HFONT>(::SendMessageW(Find(control.name), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << control.name;
    LOGFONTW face{};
    ::GetObjectW(font, sizeof face, &face);
    EXPECT_EQ(face.lfHeight, -11) << control.name;
    EXPECT_EQ(std::wstring(face.lfFaceName), L"Tahoma");
    EXPECT_EQ(face.lfWeight, FW_NORMAL);
  }
}

// What each kind of control must be for outside tools to see an ordinary control.
struct KindExpectation {
  ControlKind kind;
  const wchar_t* class_name;
  DWORD style_mask;
  DWORD style;
  DWORD ex_style;
};
const KindExpectation kKinds[] = {
    {ControlKind::GroupBox, L"Button", BS_TYPEMASK, BS_GROUPBOX, WS_EX_CONTROLPARENT},
    {ControlKind::Label, L"Static", SS_TYPEMASK | SS_NOPREFIX, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0},
    {ControlKind::DropDownList, L"ComboBox", 0x3 | WS_TABSTOP, CBS_DROPDOWNLIST | WS_TABSTOP, 0},
    {ControlKind::Edit, L"Edit", ES_MULTILINE | ES_AUTOHSCROLL | WS_TABSTOP,
     ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {ControlKind::Memo, L"Edit",
     ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP,
     ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP, WS_EX_CLIENTEDGE},
    // Focus may make a push button the default one, as in any dialog.
    {ControlKind::Button, L"Button", BS_TYPEMASK & ~BS_DEFPUSHBUTTON, BS_PUSHBUTTON, 0},
    {ControlKind::Slider, L"msctls_trackbar32",
     TBS_VERT | TBS_TOP | TBS_AUTOTICKS | TBS_ENABLESELRANGE | TBS_NOTICKS | WS_TABSTOP,
     TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP, 0},
    {ControlKind::CheckBox, L"Button", BS_TYPEMASK | WS_TABSTOP, BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {ControlKind::ToggleCell, L"Button", BS_TYPEMASK | WS_TABSTOP, BS_OWNERDRAW, 0},
};

TEST_F(MainFormTest, ControlsMatchTheTable) {
  for (const ControlInfo& control : app::MainFormControls()) {
    SCOPED_TRACE(control.name);
    HWND window = Find(control.name);
    ASSERT_NE(window, nullptr);
    const std::string parent = control.parent.empty() ? "" : control.parent;
    EXPECT_EQ(ControlName(::GetParent(window)), parent);
    if (control.parent.empty()) {
      EXPECT_EQ(::GetParent(window), form_->Handle());
    }

    const KindExpectation* kind = nullptr;
    for (const KindExpectation& candidate : kKinds) {
      if (candidate.kind == control.kind) kind = &candidate;
    }
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(::lstrcmpiW(ClassName(window).c_str(), kind->class_name), 0);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    EXPECT_EQ(style & kind->style_mask, kind->style) << std::hex << style;
    EXPECT_EQ(ex_style & kind->ex_style, kind->ex_style) << std::hex << ex_style;
    EXPECT_TRUE(style & WS_VISIBLE);

    const RECT rect = ChildRect(window);
    EXPECT_EQ(rect.left, control.left);
    EXPECT_EQ(rect.top, control.top);
    std::wstring caption = FromUtf8(control.caption);
    if (control.kind == ControlKind::Memo) caption = L"Quorvel Test\r\n" + caption.substr(13);
    if (control.kind != ControlKind::DropDownList) {
      EXPECT_EQ(WindowText(window), caption);
    }
    if (control.kind == ControlKind::Label) continue;  // labels size themselves
    EXPECT_EQ(rect.right - rect.left, control.width);
    EXPECT_EQ(rect.bottom - rect.top, control.height);
  }
  EXPECT_EQ(Text("Button3"), L"\u0422\u0435\u0441\u0442");
  EXPECT_EQ(Text("GroupBox3"), L" 3. LCD Setup  ");

  HWND dll = Find("dll");
  EXPECT_EQ(::SendMessageW(dll, CB_GETITEMHEIGHT, 0, 0), 13);
  for (const char* name : {"tbBright", "tbContrast"}) {
    HWND slider = Find(name);
    EXPECT_EQ(::SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 255);
    EXPECT_EQ(::SendMessageW(slider, TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(::SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 2);
    // Ticks at every multiple of 20 between the ends (the ends have their own).
    EXPECT_EQ(::SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 2 + 12);
    EXPECT_EQ(::SendMessageW(slider, TBM_GETTIC, 0, 0), 20);
  }
}

// A control's caption as its own font draws it: the face the font realises and the caption's
// extent.
struct DrawnCaption {
  std::wstring face;
  SIZE size;
};

DrawnCaption MeasureCaption(HWND control) {
  const std::wstring text = WindowText(control);
  WindowDC dc(control);
  ScopedSelect font(dc.get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc.get(), LF_FACESIZE, face);
  SIZE size{};
  ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return {face, size};
}

SIZE CaptionSize(HWND label) {
  return MeasureCaption(label).size;
}

TEST_F(MainFormTest, LabelsSizeThemselvesToTheirCaptions) {
  // The table's sizes are those of Windows' own Tahoma; any font gives the caption's extent.
  auto check = [this](const std::string& name) {
    HWND label = Find(name);
    const RECT rect = ChildRect(label);
    const SIZE needed = CaptionSize(label);
    EXPECT_EQ(rect.right - rect.left, needed.cx) << name;
    EXPECT_EQ(rect.bottom - rect.top, needed.cy) << name;
    EXPECT_EQ(rect.bottom - rect.top, 13) << name;
  };
  for (const ControlInfo& control : app::MainFormControls()) {
    if (control.kind == ControlKind::Label) check(control.name);
  }
  Choose(L"recorder.dll");
  for (const char* name : {"lDName", "lUsage", "lDefParam"}) check(name);
  EXPECT_EQ(Text("lDName"), L"Recorder rec_full");
}

// The window asks for Tahoma and the table's label sizes are Windows' own Tahoma at 96 dpi; a
// face standing in for it (wine without its own fonts draws DejaVu Sans) is wider and runs the
// labels into the controls beside them. Wine's own Tahoma, a font of its own after the same
// design, sets these captions a little wider at this size: by at most half a pixel a character.
TEST_F(MainFormTest, CaptionsAreDrawnInTahomaAtTheTableSizes) {
  for (const ControlInfo& control : app::MainFormControls()) {
    if (control.kind == ControlKind::Slider) continue;
    SCOPED_TRACE(control.name);
    const DrawnCaption caption = MeasureCaption(Find(control.name));
    EXPECT_EQ(caption.face, FromUtf8(app::kFontFamily));
    if (control.kind != ControlKind::Label) continue;
    const int characters = static_cast<int>(FromUtf8(control.caption).size());
    EXPECT_EQ(caption.size.cy, control.height);
    EXPECT_GE(caption.size.cx, control.width);
    EXPECT_LE(caption.size.cx, control.width + characters / 2);
  }
}

TEST_F(MainFormTest, GeometryAndFontScaleWithTheResolution) {
  Open(144);
  RECT client;
  ::GetClientRect(form_->Handle(), &client);
  EXPECT_EQ(client.right, 711);
  EXPECT_EQ(client.bottom, 581);
  for (const ControlInfo& control : app::MainFormControls()) {
    SCOPED_TRACE(control.name);
    HWND window = Find(control.name);
    const RECT rect = ChildRect(window);
    EXPECT_EQ(rect.left, ::MulDiv(control.left, 144, 96));
    EXPECT_EQ(rect.top, ::MulDiv(control.top, 144, 96));
    if (control.kind != ControlKind::Label && control.kind != ControlKind::DropDownList) {
      EXPECT_EQ(rect.right - rect.left, ::MulDiv(control.width, 144, 96));
      EXPECT_EQ(rect.bottom - rect.top, ::MulDiv(control.height, 144, 96));
    }
    if (control.kind == ControlKind::Slider) continue;
    LOGFONTW face{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof face,
                 &face);
    EXPECT_EQ(face.lfHeight, -16);
  }
}

TEST_F(MainFormTest, TabShiftTabAndArrowsFollowTheTableOrder) {
  const std::vector<std::string> expected = app::TabOrder();
  ::SetFocus(Find("dll"));
  std::vector<std::string> forward = {ControlName(::GetFocus())};
  for (size_t i = 1; i < expected.size(); ++i) {
    Press(VK_TAB);
    forward.push_back(ControlName(::GetFocus()));
  }
  EXPECT_EQ(forward, expected);
  Press(VK_TAB);  // round to the first again
  EXPECT_EQ(ControlName(::GetFocus()), expected.front());
  Press(VK_TAB, true);
  EXPECT_EQ(ControlName(::GetFocus()), expected.back());
  Press(VK_TAB, true);
  EXPECT_EQ(ControlName(::GetFocus()), expected[expected.size() - 2]);

  // From a button the arrow keys move on as Tab does; an edit keeps them for its caret.
  ::SetFocus(Find("Button1"));
  Press(VK_RIGHT);
  EXPECT_EQ(ControlName(::GetFocus()), "tbBright");
  ::SetFocus(Find("Button1"));
  Press(VK_UP);
  EXPECT_EQ(ControlName(::GetFocus()), "eparams");
  Press(VK_LEFT);
  EXPECT_EQ(ControlName(::GetFocus()), "eparams");
  // A toggle cell is never a stop on the way.
  ::SetFocus(Find("Button3"));
  Press(VK_DOWN);
  EXPECT_EQ(ControlName(::GetFocus()), "Button4");
}

TEST_F(MainFormTest, MemoTakesEnterForANewLineAndLeavesTab) {
  TypeInto("Txt", L"ab");
  Press(VK_RETURN);
  Type(L"cd");
  EXPECT_EQ(Text("Txt"), L"ab\r\ncd");
  EXPECT_EQ(ControlName(::GetFocus()), "Txt");
  Press(VK_TAB);
  EXPECT_EQ(ControlName(::GetFocus()), "Button2");
  EXPECT_EQ(Text("Txt"), L"ab\r\ncd");
}

// Esc anywhere leaves every control in place (a multi-line edit that took Esc would have its
// group box closed) and reaches no driver.
TEST_F(MainFormTest, EscapeClosesNothing) {
  Choose(L"recorder.dll");
  recorder_->Reset();
  for (const char* name : {"Txt", "eSizex", "eparams", "dll", "tbBright", "Button2"}) {
    ::SetFocus(Find(name));
    Press(VK_ESCAPE);
    for (const app::ControlInfo& control : app::MainFormControls()) {
      EXPECT_TRUE(::IsWindow(form_->FindComponent(control.name)))
          << control.name << " after Esc in " << name;
    }
  }
  EXPECT_TRUE(Calls(*recorder_).empty());
  EXPECT_EQ(Text("Txt").substr(0, 12), L"Quorvel Test");
}

TEST_F(MainFormTest, BindingFailureKeepsTheLabelsAndShowsTheError) {
  // failing_recorder.dll sits right after bad_recorder.dll: one key press up reaches it.
  Choose(L"failing_recorder.dll");
  TypeInto("eparams", L"edited");
  boxes_.clear();

  ::SetFocus(Find("dll"));
  Press(VK_UP);
  EXPECT_EQ(ItemText(Selected()), L"bad_recorder.dll");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, FromAnsi("Wrong dll file \"" + RecorderPath(L"bad_recorder.dll") +
                                     "\"\n\nDISPLAYDLL_SetPosition (required) is not exported."));
  EXPECT_EQ(boxes_[0].caption, L"Quorvel Demo");
  EXPECT_EQ(Text("lDName"), L"Recorder rec_init_fails");
  EXPECT_EQ(Text("lUsage"), L"Any text; it is only recorded");
  EXPECT_EQ(Text("lDefParam"), L"rec:1");
  EXPECT_EQ(Text("eparams"), L"edited");
  EXPECT_EQ(form_->Lcd.DLLName(), RecorderPath(L"failing_recorder.dll"));

  // Choosing the same failing file again from the open list retries and reports again, once.
  boxes_.clear();
  ChooseFromOpenList(Selected());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, FromAnsi("Wrong dll file \"" + RecorderPath(L"bad_recorder.dll") +
                                     "\"\n\nDISPLAYDLL_SetPosition (required) is not exported."));

  // Once the list is left for another control, it names the driver that stays bound.
  EXPECT_EQ(ItemText(Selected()), L"bad_recorder.dll");
  ::SetFocus(Find("eSizex"));
  Pump();
  EXPECT_EQ(ItemText(Selected()), L"failing_recorder.dll");

  // Choosing another item from the open list binds it, once.
  boxes_.clear();
  recorder_->Reset();
  ChooseFromOpenList(ItemIndex(L"recorder.dll"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Text("lDName"), L"Recorder rec_full");
  EXPECT_EQ(Calls(*recorder_),
            (std::vector<std::string>{"DriverName()", "Usage()", "DefaultParameters()"}));
}

// A failure while the list does not have the keyboard (a program sets it) shows the bound
// driver at once; with no driver bound, no item.
TEST_F(MainFormTest, BindingFailureOutsideTheListShowsTheBoundDriverAtOnce) {
  HWND dll = Find("dll");
  const auto choose_from_elsewhere = [&](int index) {
    ::SetFocus(Find("eSizex"));
    ::SendMessageW(dll, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(dll));
    Pump();
  };
  choose_from_elsewhere(ItemIndex(L"bad_recorder.dll"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Selected(), -1);
  choose_from_elsewhere(ItemIndex(L"recorder.dll"));
  boxes_.clear();
  choose_from_elsewhere(ItemIndex(L"bad_recorder.dll"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ItemText(Selected()), L"recorder.dll");
}

// Reads the real message box that a timer finds open, then presses its OK button.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
  bool error_icon = false;
  bool ok_only = false;
};
SeenBox g_seen;

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM) {
  if (::GetWindowLongPtrW(child, GWLP_ID) == 0xFFFF) g_seen.text = WindowText(child);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
  if ((style & SS_TYPEMASK) == SS_ICON) {
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    g_seen.error_icon = icon && icon == ::LoadIconW(nullptr, IDI_ERROR);
  }
  return TRUE;
}

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = ::FindWindowW(L"#32770", nullptr);
  if (!box) return;
  ::KillTimer(nullptr, timer);
  g_seen.caption = WindowText(box);
  ::EnumChildWindows(box, ReadBoxChild, 0);
  g_seen.ok_only = ::GetDlgItem(box, IDOK) && !::GetDlgItem(box, IDCANCEL);
  ::SendMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

TEST_F(MainFormTest, RealErrorBoxAndTheFocusComesBackAfterIt) {
  form_->SetMessageBox(nullptr);  // the window's own box
  ::SetFocus(Find("Button1"));
  g_seen = {};
  ::SetTimer(nullptr, 0, 50, AnswerBox);
  ::SendMessageW(Find("Button1"), BM_CLICK, 0, 0);  // no driver yet: Init fails
  Pump();
  EXPECT_EQ(g_seen.caption, L"Error");
  EXPECT_EQ(g_seen.text, L"Error while initialization!");
  EXPECT_TRUE(g_seen.error_icon);
  EXPECT_TRUE(g_seen.ok_only);
  EXPECT_EQ(ControlName(::GetFocus()), "Button1");

  // The binding error box: the message as it is, its reasons on lines of their own after a blank
  // line, the application's title as caption.
  ::SetFocus(Find("dll"));
  g_seen = {};
  ::SetTimer(nullptr, 0, 50, AnswerBox);
  Press(VK_DOWN);  // bad_recorder.dll
  EXPECT_EQ(g_seen.caption, L"Quorvel Demo");
  EXPECT_EQ(g_seen.text, FromAnsi("Wrong dll file \"" + RecorderPath(L"bad_recorder.dll") +
                                  "\"\n\nDISPLAYDLL_SetPosition (required) is not exported."));
  EXPECT_TRUE(g_seen.error_icon);
  EXPECT_EQ(ControlName(::GetFocus()), "dll");
}

TEST_F(MainFormTest, CdeclDriverIsToldOncePerBindingAndKeepsWorking) {
  const std::wstring init_fault =
      L"DISPLAYDLL_Init is not stdcall: it left 16 bytes on the stack. Declare the driver's entry "
      L"points stdcall.";
  Recorder cdecl_driver = Recorder::AtPath(ProgramFolder() + "recorder_cdecl.dll");
  Choose(L"recorder_cdecl.dll");
  boxes_.clear();  // items passed over on the way may have failed to bind
  TypeInto("Txt", L"ab\rcd");
  cdecl_driver.Reset();

  Click("Button1");
  Click("Button2");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, init_fault);
  EXPECT_EQ(boxes_[0].caption, L"Quorvel Demo");
  const std::vector<std::string> calls = Calls(cdecl_driver);
  ASSERT_EQ(calls.size(), 16u);
  EXPECT_EQ(calls[0], "Init(16,2,\"rec:1\",flag=0)");
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
            (std::vector<std::string>{"SetPosition(1,1)", "Write(\"ab              \")",
                                      "SetPosition(1,2)", "Write(\"cd              \")"}));

  // It keeps being driven, and every later fault goes untold.
  cdecl_driver.Reset();
  ::SetFocus(Find("tbContrast"));
  Press(VK_RIGHT);
  Click("Button3");
  Click("Button1");
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Calls(cdecl_driver).front(), "SetContrast(129)");
  EXPECT_EQ(Calls(cdecl_driver)[1], "CustomChar(1,[4,10,10,21,21,10,10,4])");

  // Bound anew, it is told anew, in the application's real error box.
  Choose(L"recorder.dll");
  Choose(L"recorder_cdecl.dll");
  EXPECT_EQ(boxes_.size(), 1u);
  form_->SetMessageBox(nullptr);
  g_seen = {};
  ::SetTimer(nullptr, 0, 50, AnswerBox);
  ::SendMessageW(Find("Button1"), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(g_seen.caption, L"Quorvel Demo");
  EXPECT_EQ(g_seen.text, init_fault);
  EXPECT_TRUE(g_seen.error_icon);
  EXPECT_TRUE(g_seen.ok_only);
}

TEST_F(MainFormTest, FocusReturnsWhenTheWindowIsActivatedAgain) {
  ::SetFocus(Find("esizey"));
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
  ::SetActiveWindow(other);
  Pump();
  EXPECT_NE(::GetFocus(), Find("esizey"));
  ::SetActiveWindow(form_->Handle());
  Pump();
  EXPECT_EQ(ControlName(::GetFocus()), "esizey");
  ::DestroyWindow(other);
}

TEST_F(MainFormTest, TextReachesTheDriverInTheAnsiCodePage) {
  if (::GetACP() != 1252) GTEST_SKIP() << "expects the Western code page, have " << ::GetACP();
  Choose(L"recorder.dll");
  TypeInto("eSizex", L"9");
  TypeInto("eparams", L"caf\u00e9");
  Click("Button1");
  EXPECT_EQ(Calls(*recorder_)[3], "Init(9,2,\"caf\\xE9\",flag=0)");
  recorder_->Reset();
  // Cyrillic is outside the code page; an emoji is one character; e + combining acute is é;
  // the last, empty line is not counted.
  TypeInto("Txt", L"\u0422\u0435 \U0001F600e\u0301\r");
  Click("Button2");
  EXPECT_EQ(Calls(*recorder_),
            (std::vector<std::string>{"SetPosition(1,1)", "Write(\"?? ?\\xE9    \")"}));
}

TEST_F(MainFormTest, WrappedLinesAreWrittenAsShown) {
  Choose(L"recorder.dll");
  TypeInto("eSizex", L"40");
  Click("Button1");
  const std::wstring text = L"a line far too long for the memo, so that it wraps onto several rows";
  TypeInto("Txt", text);
  const std::vector<std::wstring> lines = form_->TxtLines();
  ASSERT_GT(lines.size(), 1u);
  std::wstring joined;
  for (const std::wstring& line : lines) joined += line;
  EXPECT_EQ(joined, text);

  recorder_->Reset();
  Click("Button2");
  const std::vector<std::string> calls = Calls(*recorder_);
  ASSERT_EQ(calls.size(), 2 * lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(calls[2 * i], "SetPosition(1," + std::to_string(i + 1) + ")");
    std::string padded = ToAnsi(lines[i]);
    padded.resize(40, ' ');
    EXPECT_EQ(calls[2 * i + 1], "Write(\"" + padded + "\")");
  }
}

TEST_F(MainFormTest, CellsToggleWithoutTakingTheFocusAndShowTheirSquare) {
  ::SetFocus(Find("Button3"));
  HWND cell = Find("sb00");
  EXPECT_EQ(::SendMessageW(cell, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Click("sb00");
  EXPECT_EQ(::SendMessageW(cell, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(ControlName(::GetFocus()), "Button3");
  ::SetFocus(cell);
  EXPECT_EQ(ControlName(::GetFocus()), "Button3");

  // Down: the blue square in the middle of the face; up: the bare face.
  auto centre_colour = [&] {
    ::RedrawWindow(cell, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client;
    ::GetClientRect(cell, &client);
    HDC dc = ::GetDC(cell);
    const COLORREF colour = ::GetPixel(dc, client.right / 2 + 1, client.bottom / 2);
    ::ReleaseDC(cell, dc);
    return colour;
  };
  EXPECT_EQ(centre_colour(), RGB(0, 38, 255));
  Click("sb00");
  EXPECT_EQ(::SendMessageW(cell, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(centre_colour(), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(MainFormTest, CloseBoxDoesNotShutTheDriverDown) {
  Choose(L"recorder.dll");
  Click("Button1");
  recorder_->Reset();
  ::SendMessageW(form_->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(form_->Handle(), nullptr);
  EXPECT_TRUE(Calls(*recorder_).empty());
}

TEST_F(MainFormTest, TypingALetterBindsTheDriverItReaches) {
  ::SetFocus(Find("dll"));
  Type(L"z");
  EXPECT_EQ(ItemText(Selected()), L"zero_codes_recorder.dll");
  EXPECT_EQ(form_->Lcd.DLLName(), RecorderPath(L"zero_codes_recorder.dll"));
  EXPECT_EQ(Text("lDName"), L"Recorder rec_own_codes");
}

TEST_F(MainFormTest, NameOutsideAsciiIsListedShownAndBound) {
  const std::wstring name = L"\u00e9t\u00e9.dll";
  ASSERT_GE(ItemIndex(name), 0);
  Choose(name);
  EXPECT_TRUE(boxes_.empty() || boxes_.back().text.find(name) == std::wstring::npos);
  EXPECT_EQ(form_->Lcd.DLLName(), RecorderPath(name.c_str()));
  Recorder accented = Recorder::AtPath(form_->Lcd.DLLName());
  accented.Reset();
  Click("Button1");
  ASSERT_FALSE(Calls(accented).empty());
  EXPECT_EQ(Calls(accented)[0], "Init(16,2,\"\",flag=0)");  // its default parameters are null
}

TEST_F(MainFormTest, ShowingAgainDoesNotListTheDriversTwice) {
  HWND dll = Find("dll");
  const auto count = ::SendMessageW(dll, CB_GETCOUNT, 0, 0);
  ::ShowWindow(form_->Handle(), SW_MINIMIZE);
  ::ShowWindow(form_->Handle(), SW_RESTORE);
  ::ShowWindow(form_->Handle(), SW_HIDE);
  ::ShowWindow(form_->Handle(), SW_SHOW);
  Pump();
  EXPECT_EQ(::SendMessageW(dll, CB_GETCOUNT, 0, 0), count);
}

// The keys move the sliders as the Linux window's sliders move them: Up and Page Up lower.
TEST_F(MainFormTest, SlidersTakeKeysAsTheTrackBarDoes) {
  struct KeyCase {
    UINT key;
    LRESULT expected;
  };
  constexpr KeyCase kCases[] = {{VK_LEFT, 127},  {VK_RIGHT, 129}, {VK_UP, 127}, {VK_DOWN, 129},
                                {VK_PRIOR, 126}, {VK_NEXT, 130},  {VK_HOME, 0}, {VK_END, 255}};
  for (const char* name : {"tbBright", "tbContrast"}) {
    HWND slider = Find(name);
    for (const KeyCase& test : kCases) {
      ::SendMessageW(slider, TBM_SETPOS, TRUE, 128);
      ::SetFocus(slider);
      Press(test.key);
      EXPECT_EQ(::SendMessageW(slider, TBM_GETPOS, 0, 0), test.expected)
          << name << " key " << test.key;
    }
  }
}

TEST_F(MainFormTest, EnterPressesTheFocusedButton) {
  ::SetFocus(Find("Button1"));
  Press(VK_RETURN);  // Init with no driver bound
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Error while initialization!");
  ::SetFocus(Find("eSizex"));
  Press(VK_RETURN);  // an edit has no button to press
  EXPECT_EQ(boxes_.size(), 1u);
}

// End to end: every control wired to its handler, the driver folder and the journal handed on,
// and the journal the one every window leaves (typical_run.h), whichever recorder plays
// recorder.dll: the C++ one or its twin built by Free Pascal.
class JournalledTypicalRun : public MainFormTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(JournalledTypicalRun, HasALineForEveryCall) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "calls.log").string();
  std::string error;
  auto journal = app::TCallJournal::Open(path, error);
  ASSERT_TRUE(journal) << error;
  ASSERT_TRUE(::CopyFileW(FromAnsi(DriverPath(GetParam())).c_str(),
                          (dir.Path() / "recorder.dll").wstring().c_str(), FALSE));
  const std::string folder = (dir.Path() / "").string();
  form_ = std::make_unique<TMainForm>(::GetModuleHandleW(nullptr), TMainForm::Options{96, false});
  form_->SetMessageBox([this](const std::wstring& text, const std::wstring& caption) {
    boxes_.push_back({text, caption});
  });
  form_->SetDriverFolder(folder);
  form_->SetCallJournal(journal.get());
  ::ShowWindow(form_->Handle(), SW_SHOW);
  ::SetForegroundWindow(form_->Handle());
  Pump();
  EXPECT_EQ(form_->AppFolder, folder);
  EXPECT_EQ(::SendMessageW(Find("dll"), CB_GETCOUNT, 0, 0), 1);

  Choose(L"recorder.dll");
  EXPECT_EQ(Text("lDName"), L"Recorder rec_full");
  Click("Button1");
  ::SetFocus(Find("tbBright"));
  Press(VK_RIGHT);
  ::SetFocus(Find("tbContrast"));
  Press(VK_NEXT);
  Click("cbLight");
  TypeInto("Txt", FromUtf8(testing::kTypicalRunMemo));
  Click("Button2");
  Click("Button3");
  Click("Button4");
  EXPECT_EQ(form_->Handle(), nullptr);

  EXPECT_EQ(testing::JournalCalls(path), testing::TypicalRunJournal(folder + "recorder.dll"));
  EXPECT_TRUE(boxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Recorders, JournalledTypicalRun,
                         ::testing::Values("rec_full", "rec_pascal"),
                         [](const auto& param) { return std::string(param.param); });

// --replay with a journal recorded on Linux: the controls themselves show the state the calls
// left, and setting them sends nothing more to the driver.
TEST_F(MainFormTest, ReplayShowsTheStateItLeftInTheControls) {
  testing::TempDir dir;
  ASSERT_TRUE(::CopyFileW(FromAnsi(DriverPath("rec_full")).c_str(),
                          (dir.Path() / "recorder.dll").wstring().c_str(), FALSE));
  std::istringstream recorded(
      "# quorvel journal 1\n# driver /home/author/drivers/recorder.dll\n"
      "Init(20, 4, \"rec:2\") = 1  1.0 ms\nSetBrightness(40)  1.0 \u00b5s\n"
      "SetContrast(200)  1.0 \u00b5s\nSetBacklight(0)  1.0 \u00b5s\n");
  std::string error;
  const auto journal = app::ReadJournal(recorded, error);
  ASSERT_TRUE(journal) << error;
  const Recorder recorder = Recorder::AtPath((dir.Path() / "recorder.dll").string());
  form_ = std::make_unique<TMainForm>(::GetModuleHandleW(nullptr), TMainForm::Options{96, false});
  form_->SetMessageBox([this](const std::wstring& text, const std::wstring& caption) {
    boxes_.push_back({text, caption});
  });
  form_->SetDriverFolder((dir.Path() / "").string());
  form_->SetReplayJournal(&*journal);
  ::ShowWindow(form_->Handle(), SW_SHOW);
  Pump();

  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Selected(), ItemIndex(L"recorder.dll"));
  EXPECT_EQ(Text("lDName"), L"Recorder rec_full");
  EXPECT_EQ(Text("eSizex"), L"20");
  EXPECT_EQ(Text("esizey"), L"4");
  EXPECT_EQ(Text("eparams"), L"rec:2");
  EXPECT_EQ(::SendMessageW(Find("tbBright"), TBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(::SendMessageW(Find("tbContrast"), TBM_GETPOS, 0, 0), 200);
  EXPECT_EQ(::SendMessageW(Find("cbLight"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  const std::vector<std::string> calls = recorder.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "SetBacklight(0)");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetBrightness(40)"), 1);
}

}  // namespace
}  // namespace quorvel::win32
