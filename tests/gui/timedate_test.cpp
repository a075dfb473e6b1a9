// The date and time editor screen on the simulated clock and panel.
#include "gui/timedate.h"

#include "core/localtime.h"
#include "core/rtc.h"
#include "core/userparams.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "support/board_fixture.h"
#include "support/golden.h"

#include <algorithm>
#include <array>

namespace {

// Checks the date and time editor from the clock to the screen and back: opening it splits the
// simulated clock into fields, stepping changes the field under the cursor, and saving turns the
// fields into clock time again. The helpers give the tests a UTC start time and a copy of the
// display for comparing pictures. Format, zone and navigation are globals, so the fixture sets
// them before every test. The zone has to be set before the editor opens, since the fields are
// converted then.
time_t utc(int y, int mo, int d, int h, int mi)
{
    tm t{};
    // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    // timegm reads the fields as UTC; mktime would shift them by the time zone of the machine
    // running the test.
    return timegm(&t);
}

// Returns a copy, so a picture taken earlier stays unchanged while the display is drawn again.
std::array<uint8_t, 1024> image()
{
    std::array<uint8_t, 1024> a{};
    std::copy(std::begin(GuiDisplayBuffer), std::end(GuiDisplayBuffer), a.begin());
    return a;
}

class TimeDateScreen : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(rtc_open(), 0);
        GuiLib_Startup();
        TimeFormat = 0;
        time_editor.zone = 0;
        nav = NavigationState{};
        // Day 5 and month 3 differ and could each pass for the other, so a wrong field order shows
        // up in the checks; hour 7 and minute 8 differ for the same reason.
        sim_rtc_set(utc(2024, 3, 5, 7, 8));
    }
    void TearDown() override
    {
        TimeFormat = 0;
        time_editor.zone = 0;
        (void)rtc_close();
        // The clock is closed while the simulated board still stands, in reverse of the order in
        // SetUp.
        BoardTest::TearDown();
    }
};

TEST_F(TimeDateScreen, OpensWithTheClockInTheFormatsOrder)
{
    TimeDate_CreateMenu();
    EXPECT_EQ(nav.menu, TimeDateMenu);
    EXPECT_EQ(key_lock, 1u);
    EXPECT_EQ(GuiLib_CurrentStructure, 241);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
    EXPECT_EQ(GuiVar_TimeHour, 7);
    EXPECT_EQ(GuiVar_TimeMinute, 8);
    EXPECT_STREQ(GuiVar_DateField1, "05");
    EXPECT_STREQ(GuiVar_DateField2, "03");
    EXPECT_STREQ(GuiVar_DateField3, "2024");
    EXPECT_STREQ(GuiVar_TimeZoneStr, "GMT");
    EXPECT_STREQ(GuiVar_TimeFormatText, "dd/mm/yy 24h");
    EXPECT_EQ(golden_compare("time_date_editor", image()), "");
}

TEST_F(TimeDateScreen, UpStepsTheActiveFieldAndTheScreenRedrawsIt)
{
    TimeDate_CreateMenu();
    GuiLib_UpdateScreen();
    auto before = image();
    IncrementTimeDate();
    EXPECT_EQ(GuiVar_TimeHour, 8);
    GuiLib_UpdateScreen();
    EXPECT_NE(image(), before);
    DecrementTimeDate();
    GuiLib_UpdateScreen();
    // The whole picture must match again, so stepping forth and back leaves no remains of the
    // other digit.
    EXPECT_EQ(image(), before);
}

TEST_F(TimeDateScreen, FormatChangeLaysTheDateOutAgain)
{
    TimeDate_CreateMenu();
    GuiLib_ActiveCursorFieldNo = 5;  // the cursor keys' move to the format
    IncrementTimeDate();
    EXPECT_EQ(TimeFormat, 1);
    EXPECT_EQ(GuiVar_TimeFormat, 1);
    // Laying the date out again must not move the cursor, or the next step would change another
    // field than the format.
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 5);
    EXPECT_STREQ(GuiVar_DateField1, "03");  // month first
    EXPECT_STREQ(GuiVar_DateField2, "05");
    EXPECT_STREQ(GuiVar_TimeFormatText, "mm/dd/yy 24h");
    // Two more steps take the format from 1 to 3.
    for (int i = 0; i < 2; ++i)
        IncrementTimeDate();
    EXPECT_STREQ(GuiVar_DateField1, "05");  // format 3: day first, 12-hour clock
    EXPECT_STREQ(GuiVar_TimeAmPm, "AM");
}

TEST_F(TimeDateScreen, HatchTestVariantsKeepTheMenu)
{
    // TimeDate_CreateMenu sets nav.menu to its own screen; these two variants must leave the
    // number found here.
    nav.menu = 43;
    BriselTimeDateView_CreateMenu();
    EXPECT_EQ(GuiLib_CurrentStructure, 201);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 6);
    EXPECT_EQ(nav.menu, 43u);
    BriselTimeDateEdit_CreateMenu();
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
}

TEST_F(TimeDateScreen, SavingWritesTheLocalTimeBackToTheClock)
{
    time_editor.zone = 2;
    TimeDate_CreateMenu();
    EXPECT_EQ(GuiVar_TimeHour, 9);  // two hours east of the clock
    IncrementTimeDate();  // 10:08 local
    ASSERT_EQ(LocalTimeToRtcAndSave(), 0);
    // Reduces the clock to minutes of the day: 10:08 local less two hours is 08:08, or 488.
    EXPECT_EQ(sim_rtc_now() / 60 % (24 * 60), 8 * 60 + 8);
}

}  // namespace

namespace {

// The editor reached and left through the keys of its screen.
TEST_F(TimeDateScreen, KeysOfTheEditorAndTheSettingsMenu)
{
    user_menu_style = 1;  // icon menus
    nav.preview_menu = 31;  // shown over the ultrasound screen
    CreateSettingsMenu(87);
    EXPECT_EQ(IconMenu_SelectedEntry(), 87);
    Gui_HandleBtnEnterDown();
    EXPECT_EQ(nav.menu, TimeDateMenu);
    Gui_HandleBtnArrowUpDown();
    EXPECT_EQ(GuiVar_TimeHour, 8);
    Gui_HandleBtnArrowDownDown();
    // The hour goes from 7 up to 8, then down twice to 6.
    Gui_HandleBtnArrowDownDown();
    EXPECT_EQ(GuiVar_TimeHour, 6);
    // Right moves to the minute, Left back to the hour.
    Gui_HandleBtnArrowRightDown();
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 1);
    Gui_HandleBtnArrowUpDown();
    EXPECT_EQ(GuiVar_TimeMinute, 9);
    Gui_HandleBtnArrowLeftDown();
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
    Gui_HandleBtnFuction1Down();
    EXPECT_NE(nav.menu, TimeDateMenu);
    // Leaving the editor returns to the settings menu with the entry it was opened from still
    // selected.
    EXPECT_EQ(IconMenu_SelectedEntry(), 87);
    // The fixture does not reset the menu style, so the test puts it back itself.
    user_menu_style = 0;
}

}  // namespace
