/*
 * Checks the control table's shape. Names are unique and each parent is listed before its
 * children, the toggle cells sit on a grid inside GroupBox5, and siblings have distinct tab
 * orders. It also pins down the window's full tab chain.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "quorvel/app/form_layout.h"

namespace quorvel::app {
namespace {

TEST(FormLayout, NamesAreUniqueAndParentsComeFirst) {
  std::set<std::string> seen;
  for (const ControlInfo& control : MainFormControls()) {
    EXPECT_TRUE(control.parent.empty() || seen.count(control.parent)) << control.name;
    EXPECT_TRUE(seen.insert(control.name).second) << "duplicate " << control.name;
  }
  // 27 other controls plus 40 cells, the 8 rows by 5 bits the grid's corners sb00 to sb74 span.
  EXPECT_EQ(seen.size(), 27u + 40u);
}

TEST(FormLayout, ToggleCellsFormTheGrid) {
  std::map<std::string, const ControlInfo*> by_name;
  for (const ControlInfo& control : MainFormControls()) by_name[control.name] = &control;
  struct Corner {
    const char* name;
    int left, top;
  };
  // Bit 4 is the leftmost column and rows and columns step by 24. Worked for sb32: left is 12 + (4
  // - 2) * 24 = 60, and top is 20 + 3 * 24 = 92.
  for (const Corner& corner :
       {Corner{"sb04", 12, 20}, Corner{"sb00", 108, 20}, Corner{"sb74", 12, 188},
        Corner{"sb70", 108, 188}, Corner{"sb32", 60, 92}}) {
    ASSERT_TRUE(by_name.count(corner.name)) << corner.name;
    const ControlInfo& cell = *by_name[corner.name];
    EXPECT_EQ(cell.kind, ControlKind::ToggleCell);
    EXPECT_EQ(cell.parent, "GroupBox5");
    EXPECT_EQ(cell.left, corner.left) << corner.name;
    EXPECT_EQ(cell.top, corner.top) << corner.name;
    EXPECT_EQ(cell.width, 23);
    EXPECT_EQ(cell.height, 22);
  }
  EXPECT_EQ(CellName(7, 4), "sb74");
}

TEST(FormLayout, TabOrdersAreDistinctAmongSiblings) {
  std::map<std::string, std::set<int>> orders;
  for (const ControlInfo& control : MainFormControls()) {
    // A negative tab order is out of the chain and skipped. Orders are grouped by parent, so the
    // same number under two parents is allowed.
    if (control.tab_order < 0) continue;
    EXPECT_TRUE(orders[control.parent].insert(control.tab_order).second) << control.name;
  }
}

// The one place the window's tab order is written out: both windows' suites check their focus
// chains against TabOrder().
TEST(FormLayout, TabOrderGoesThroughTheGroupsInTurn) {
  EXPECT_EQ(TabOrder(), (std::vector<std::string>{"dll", "eSizex", "esizey", "eparams", "Button1",
                                                  "tbBright", "tbContrast", "cbLight", "Txt",
                                                  "Button2", "Button3", "Button4"}));
}

}  // namespace
}  // namespace quorvel::app
