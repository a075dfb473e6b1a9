// The contact sheet shows a text table as the list of its texts, one per
// line, not at the place of its items (where they overlap at the top).
#include <gtest/gtest.h>

#include "design/compiler/sheet.h"
#include "design_ids.h"
#include "display/display_test_support.h"

namespace {

TEST(DesignSheet, ATextTableIsAListOfItsTexts)
{
    engine_start();
    EXPECT_TRUE(design_sheet_is_text_table(GuiStruct_MainMenuTexts));
    EXPECT_FALSE(design_sheet_is_text_table(GuiStruct_MainTextMenu));
    EXPECT_EQ(design_sheet_pages(GuiStruct_MainMenuTexts), 2);  // twelve texts
    EXPECT_EQ(design_sheet_pages(GuiStruct_MainTextMenu), 1);
    EXPECT_EQ(design_sheet_pages(0), 0);  // not designed
    design_sheet_table_page(GuiStruct_MainMenuTexts, 0, 0);
    EXPECT_EQ(compare_golden("sheet_main_menu_texts"), "");
    // The second page holds texts 7 to 11, the top line text 7.
    design_sheet_table_page(GuiStruct_MainMenuTexts, 0, 1);
    EXPECT_GT(dark_pixels(0, 0, 127, 8), 0);
    EXPECT_EQ(dark_pixels(0, 46, 127, 63), 0);
}

}  // namespace
