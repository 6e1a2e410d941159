// Window procedures, owned handles and fonts of the Windows support layer, on real windows.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "win_font.h"
#include "win_handles.h"
#include "win_procedure.h"

namespace quorvel::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuorvelSupportTestWindow";

// An object whose window forwards every message to it.
struct Owner {
  // Records every message and its window, and answers WM_USER itself with 42 so the return value
  // can be traced back through SendMessageW. Everything else goes to DefWindowProcW.
  LRESULT OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    messages.push_back(message);
    windows.push_back(window);
    if (message == WM_USER) return 42;
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  std::vector<UINT> messages;
  std::vector<HWND> windows;
};

class OwnedWindow : public ::testing::Test {
 protected:
  // Registered once for the whole suite: RegisterClassExW fails for a class name the process has
  // already registered.
  static void SetUpTestSuite() {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpfnWndProc = OwnedWindowProc<Owner, &Owner::OnMessage>;
    cls.lpszClassName = kClassName;
    ASSERT_TRUE(::RegisterClassExW(&cls));
  }
  // The owner goes in as the creation parameter, the last argument; the tests expect OwnerOf to
  // give it back, or null when none was given.
  static HWND Create(Owner* owner) {
    return ::CreateWindowExW(0, kClassName, L"owned", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                             nullptr, ::GetModuleHandleW(nullptr), owner);
  }
};

TEST_F(OwnedWindow, ForwardsEveryMessageFromFirstToLastToItsOwner) {
  Owner owner;
  HWND window = Create(&owner);
  ASSERT_TRUE(window);
  EXPECT_EQ(OwnerOf<Owner>(window), &owner);
  ASSERT_FALSE(owner.messages.empty());
  EXPECT_EQ(owner.messages.front(), static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(::SendMessageW(window, WM_USER, 0, 0), 42);
  ::DestroyWindow(window);
  // WM_NCDESTROY is the last message a window receives, so the owner saw the window to its end.
  EXPECT_EQ(owner.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  for (HWND seen : owner.windows) EXPECT_EQ(seen, window);
}

TEST_F(OwnedWindow, WithoutAnOwnerGetsTheDefaultHandling) {
  HWND window = Create(nullptr);
  ASSERT_TRUE(window);
  EXPECT_EQ(OwnerOf<Owner>(window), nullptr);
  EXPECT_EQ(::SendMessageW(window, WM_USER, 0, 0), 0);
  wchar_t title[16] = {};
  ::GetWindowTextW(window, title, 16);
  EXPECT_STREQ(title, L"owned");
  ::DestroyWindow(window);
}

// A plain window procedure has no context, so the count lives in a global; the test resets it
// after subclassing.
int g_set_texts = 0;

LRESULT CALLBACK CountSetText(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETTEXT) ++g_set_texts;
  // Returning here without CallBaseProc keeps WM_USER from the edit control, so SendMessageW gives
  // 7.
  if (message == WM_USER) return 7;  // handled here alone
  return CallBaseProc(window, message, wparam, lparam);
}

TEST(Subclass, SeesMessagesFirstAndLeavesTheRestToTheControlsOwnProcedure) {
  HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPED, 0, 0, 100, 20, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(edit);
  Subclass(edit, CountSetText);
  g_set_texts = 0;
  ::SetWindowTextW(edit, L"typed");
  EXPECT_EQ(g_set_texts, 1);
  wchar_t text[16] = {};
  ::GetWindowTextW(edit, text, 16);
  EXPECT_STREQ(text, L"typed");  // the edit control's own procedure kept it
  EXPECT_EQ(::SendMessageW(edit, WM_USER, 0, 0), 7);
  ::DestroyWindow(edit);
}

struct ScaleCase {
  int value;
  int dpi;
  int expected;
};

// For example, 13 at 120 dpi is 13 × 120 / 96 = 16.25, giving 16. 10 at 120 dpi is 12.5, giving
// 13, so a half rounds up. Negative lengths scale too.
TEST(Scale, TakesLengthsFrom96PixelsPerInchRoundingToNearest) {
  const ScaleCase cases[] = {
      {8, 96, 8}, {8, 144, 12}, {13, 120, 16}, {10, 120, 13}, {0, 192, 0}, {-4, 192, -8},
  };
  for (const ScaleCase& c : cases) EXPECT_EQ(Scale(c.value, c.dpi), c.expected) << c.value;
}

TEST(SystemDpi, IsAResolutionAWindowCanBeLaidOutFor) {
  EXPECT_GT(SystemDpi(), 0);
}

struct FontCase {
  int points;
  int dpi;
  LONG height;
};

TEST(PointFont, AsksForTheCharacterHeightOfItsPointsAtTheResolution) {
  // Each height is minus points × dpi / 72, rounded to nearest: 8 pt at 96 dpi is 10.67, giving
  // -11, and at 192 dpi is 21.33, giving -21. A negative LOGFONT height asks for character height.
  const FontCase cases[] = {{8, 96, -11}, {8, 144, -16}, {9, 96, -12}, {8, 192, -21}};
  for (const FontCase& c : cases) {
    UniqueFont font = CreatePointFont(c.points, c.dpi, L"Courier New", FIXED_PITCH | FF_MODERN);
    ASSERT_TRUE(font);
    LOGFONTW described{};
    ASSERT_EQ(::GetObjectW(font.get(), sizeof described, &described),
              static_cast<int>(sizeof described));
    EXPECT_EQ(described.lfHeight, c.height) << c.points << " pt at " << c.dpi;
    EXPECT_EQ(described.lfWeight, FW_NORMAL);
    EXPECT_EQ(described.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    EXPECT_STREQ(described.lfFaceName, L"Courier New");
  }
}

TEST(OwnedHandles, AFontIsDeletedWithItsOwnerAndASelectionUndoneAtTheEndOfItsScope) {
  HFONT raw = nullptr;
  WindowDC screen(nullptr);
  ASSERT_TRUE(screen.get());
  // The screen DC's font before the selection, which ScopedSelect must put back when its scope
  // ends.
  const HGDIOBJ before = ::GetCurrentObject(screen.get(), OBJ_FONT);
  {
    UniqueFont font = CreatePointFont(kWindowFontPoints, 96, L"Tahoma");
    raw = font.get();
    ASSERT_EQ(::GetObjectType(raw), static_cast<DWORD>(OBJ_FONT));
    {
      ScopedSelect selected(screen.get(), raw);
      EXPECT_EQ(::GetCurrentObject(screen.get(), OBJ_FONT), raw);
    }
    EXPECT_EQ(::GetCurrentObject(screen.get(), OBJ_FONT), before);
  }
  // GetObjectType gives 0 once the handle names no GDI object, so the font was deleted.
  EXPECT_EQ(::GetObjectType(raw), 0u);
}

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != FALSE;
}

TEST(OwnedHandles, AKernelHandleIsClosedOnceByWhicheverOwnerHoldsItLast) {
  HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(raw);
  {
    UniqueHandle first(raw);
    UniqueHandle second(std::move(first));
    // A moved-from UniqueHandle holds nothing. After the move-assignment only third holds the
    // event, so the event is closed once, when third leaves the scope.
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), raw);
    UniqueHandle third;
    third = std::move(second);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

TEST(OwnedHandles, AFailedCallsInvalidHandleIsHeldAsNone) {
  // CreateFileW fails with INVALID_HANDLE_VALUE rather than null; the test expects UniqueHandle to
  // hold it as empty, with get() giving nullptr.
  const UniqueHandle file(::CreateFileW(L"Z:\\no such folder\\x.dll", GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(file);
  EXPECT_EQ(file.get(), nullptr);
}

}  // namespace
}  // namespace quorvel::win32
