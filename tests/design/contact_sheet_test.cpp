// The contact sheets label each picture with its row's whole name: broken
// into lines of the picture's width, never cut at it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/compiler/contact_sheet.h"
#include "display/display_test_support.h"
#include "display/font.h"

namespace {

TEST(ContactSheet, ALabelKeepsTheWholeNameInLinesOfThePicturesWidth)
{
    engine_start();
    const GuiFontRecord* font = GuiLib_FontRecord(3);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"MainMenu", {"MainMenu"}},
        // Broken before a word's capital.
        {"OnKeyMenuMeasuringPowerDownLine", {"OnKeyMenuMeasuringPower", "DownLine"}},
        // After an underscore or before a capital.
        {"Plug_thermocouple_Socket2_and_Socket3_Swapped", {}},
        // No break in the line: where the width ends.
        {"abcdefghijklmnopqrstuvwxyzabcdefghij", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = sheet_label_lines(c.name, GuiConst_DISPLAY_WIDTH);
        std::string whole;
        for (const std::string& l : lines) {
            EXPECT_LE(GuiLib_TextWidthPixels(l.c_str(), font, 2), GuiConst_DISPLAY_WIDTH) << l;
            EXPECT_FALSE(l.empty());
            whole += l;
        }
        EXPECT_EQ(whole, c.name);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
    }
}

}  // namespace
