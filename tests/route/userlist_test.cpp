// The operator logon as the main loop's first screen: the logbook row
// written only for another operator than the latest, the list of two or
// more operators with Enter, and the start screen of the device variant.
#include "route/list_fixture.h"

#include "core/userparams.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "measure/sensorus.h"
#include "route/userlist.h"

#include <string>

namespace {

class Logon : public ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        // A start screen the tests can see: the main menu of a lubrication
        // instrument without an internal sensor.
        variant("no_internal_sensor\nlubrication\n");
        keep_style = user_menu_style;
        user_menu_style = 1;
    }
    void TearDown() override
    {
        user_menu_style = keep_style;
        ListScreenTest::TearDown();
    }
    uint8_t keep_style = 1;

    void operators(int n)
    {
        for (int i = 1; i <= n; ++i)
            sql("insert into tbl_mast_operators values (" + std::to_string(i) + ", 'Operator " + std::to_string(i) +
                "');");
    }
    long rows() { return int_of("select count(*) from tbl_mast_logbook;"); }
    std::string latest_row()
    {
        return text_of("select session || ' ' || op_id from tbl_mast_logbook order by session desc limit 1;");
    }
    bool on_start_screen()
    {
        return nav.menu == SensorUSMenu && nav.smenu == IconSMenu && iconmenu_type == 1 &&
            IconMenu_SelectedEntry() == Icon_Menu_survey;
    }
};

constexpr const char* CLOCK_TEXT = "2025-12-15 12:00:00";

TEST_F(Logon, OneOperatorOrNoneStartsAtOnce)
{
    struct Case {
        const char* name;
        int operators;
        const char* logbook;  // rows before the logon
        long rows_after;
        std::string latest;
    } cases[] = {
        {"nobody", 0, "", 0, ""},
        {"first logon", 1, "", 1, std::string(CLOCK_TEXT) + " 1"},
        {"same operator as the latest row", 1, "insert into tbl_mast_logbook values ('2025-12-01 08:00:00', 1);", 1,
         "2025-12-01 08:00:00 1"},
        {"another operator than the latest row", 1, "insert into tbl_mast_logbook values ('2025-12-01 08:00:00', 7);",
         2, std::string(CLOCK_TEXT) + " 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from tbl_mast_operators; delete from tbl_mast_logbook;");
        operators(c.operators);
        if (*c.logbook)
            sql(c.logbook);
        nav = NavigationState{};
        std::string out = printed([] { UserList_Logon(); });
        EXPECT_EQ(rows(), c.rows_after);
        EXPECT_EQ(latest_row(), c.latest);
        EXPECT_TRUE(on_start_screen());
        EXPECT_EQ(has(out, "UserList_Logon: operator id 1 was last active user.\n"),
                  std::string(c.name) == "same operator as the latest row");
    }
}

TEST_F(Logon, OneOperatorWithoutAClockIsLoggedOnAtTheStandInTime)
{
    operators(1);
    std::string out = run("rtc_field month 0\n1.0 signal INT\n");
    EXPECT_EQ(latest_row(), "1973-11-29 21:33:09 1");  // 123456789
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(on_start_screen());
}

TEST_F(Logon, AnUnreadableDatabaseLogsNobodyOn)
{
    sql("drop table tbl_mast_operators;");
    printed([] { UserList_Logon(); });
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(on_start_screen());
}

TEST_F(Logon, TwoOrMoreOperatorsOpenTheListAsTheFirstScreen)
{
    operators(3);
    std::string out = run("1.0 signal INT\n");
    EXPECT_TRUE(has(out, "found 3 users.\n"));
    EXPECT_EQ(nav.menu, UserListMenu);
    EXPECT_EQ(GuiLib_ScrollLineCount, 3);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    EXPECT_EQ(rows(), 0);  // nobody until one is chosen
    EXPECT_EQ(compare_golden("operator_list"), "");
    ScrollUserListTreeLineStrings(2);
    EXPECT_STREQ(GuiVar_ListLine, "Operator 3");
    ScrollUserListTreeLineStrings(3);
    EXPECT_STREQ(GuiVar_ListLine, "");
}

// Names come from the database in UTF-8; the list font draws
// Windows-1252 (0xE9 is "e" with an acute accent).
TEST_F(Logon, OperatorNamesReachTheListInTheFontsEncoding)
{
    sql("insert into tbl_mast_operators values (1, 'Anna de Vries');"
        "insert into tbl_mast_operators values (2, 'Jean Dupr\u00e9');"
        "insert into tbl_mast_operators values (3, 'Bj\u00f6rn \u0141ukasz');");
    (void)run("1.0 signal INT\n");
    ASSERT_EQ(nav.menu, UserListMenu);
    ScrollUserListTreeLineStrings(1);
    EXPECT_STREQ(GuiVar_ListLine, "Jean Dupr\xe9");
    // A letter Windows-1252 lacks ends the name there.
    ScrollUserListTreeLineStrings(2);
    EXPECT_STREQ(GuiVar_ListLine, "Bj\xf6rn ");
}

TEST_F(Logon, TheListHoldsTheFirstTwentyOperators)
{
    operators(25);
    printed([] { UserList_Logon(); });
    EXPECT_EQ(GuiLib_ScrollLineCount, USERLIST_MAX_ROWS);
    ScrollUserListTreeLineStrings(19);
    EXPECT_STREQ(GuiVar_ListLine, "Operator 20");
    ScrollUserListTreeLineStrings(20);
    EXPECT_STREQ(GuiVar_ListLine, "");
}

TEST_F(Logon, EnterLogsTheChosenOperatorOnUnlessItIsTheLatest)
{
    struct Case {
        const char* name;
        int32_t latest_before;
        long rows_after;
    } cases[] = {
        {"another was the latest", 1, 2},
        {"the chosen one was the latest", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from tbl_mast_operators; delete from tbl_mast_logbook;");
        operators(2);
        sql("insert into tbl_mast_logbook values ('2025-12-01 08:00:00', " + std::to_string(c.latest_before) + ");");
        nav = NavigationState{};
        keys("0.5 DOWN\n0.55 DOWN_UP\n1.0 ENTER\n1.05 ENTER_UP\n2.0 signal INT\n");
        EXPECT_EQ(rows(), c.rows_after);
        EXPECT_EQ(int_of("select op_id from tbl_mast_logbook order by session desc limit 1;"), 2);
        EXPECT_TRUE(on_start_screen());
    }
}

TEST_F(Logon, EnterWithoutAClockWritesNoLogbookRow)
{
    operators(2);
    run("rtc_field month 0\n1.0 ENTER\n1.05 ENTER_UP\n2.0 signal INT\n");
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(on_start_screen());
}

// The start screen after the logon and after the list's Enter alike.
TEST_F(Logon, StartScreenByDeviceVariant)
{
    struct Case {
        const char* flags;
        int operators;
        MenuId menu;
        SMenuId smenu;
        int32_t icon_type, icon;  // 0: no menu on show
    } cases[] = {
        {"", 1, SensorUSMenu, StatiqueSMenu, 0, 0},
        {"tank_test\n", 2, SensorUSMenu, StatiqueSMenu, 0, 0},
        {"hatch_test\n", 1, SensorUSMenu, IconSMenu, 8, Icon_Menu_Brisel},
        {"hatch_test\n", 2, SensorUSMenu, IconSMenu, 8, Icon_Menu_Brisel},
        {"no_internal_sensor\nlubrication\n", 2, SensorUSMenu, IconSMenu, 1, Icon_Menu_survey},
        {"no_internal_sensor\n", 1, TempMenu, StatiqueSMenu, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + std::to_string(c.operators));
        sql("delete from tbl_mast_operators;");
        operators(c.operators);
        variant(c.flags);
        sensorus_current_type = 7;
        SensorUS_SetAmplification(40);
        nav = NavigationState{};
        nav.menu = 99;
        iconmenu_type = 0;
        (void)acadc_select_channel(3);
        sensorus_current_channel = 3;  // the screen was on socket 3
        keys(c.operators > 1 ? "1.0 ENTER\n1.05 ENTER_UP\n2.0 signal INT\n" : "1.0 signal INT\n");
        EXPECT_EQ(nav.menu, c.menu);
        EXPECT_EQ(nav.smenu, c.smenu);
        if (c.icon_type != 0) {
            EXPECT_EQ(iconmenu_type, c.icon_type);
            EXPECT_EQ(IconMenu_SelectedEntry(), c.icon);
        }
        if (c.menu == SensorUSMenu && c.icon_type == 0) {
            // The ultrasound screen of the internal sensor.
            EXPECT_EQ(sim_acadc_selected_channel(), 1);
        } else if (std::string(c.flags) == "hatch_test\n") {
            EXPECT_EQ(sim_acadc_selected_channel(), 1);
            EXPECT_EQ(sensorus_current_channel, 1);  // the screen's channel is the one selected
            EXPECT_EQ(nav.preview_menu, SensorUSMenu);
            EXPECT_EQ(nav.preview_smenu, StatiqueSMenu);
        } else {
            // Without an internal sensor: the first stage of sensor 1 on,
            // of sensors 2 and 3 off, the bypass capacitors off, the clip
            // level of the mixer oscillator 65000; the internal
            // temperature screen then switches sensor 1's first stage off
            // too.
            const uint32_t bits = sim_analog_value();
            EXPECT_EQ(bits >> ANALOG_BIT_SENSOR1_STAGE1 & 1u, c.menu == TempMenu ? 1u : 0u);
            EXPECT_EQ(bits >> ANALOG_BIT_SENSOR2_STAGE1 & 1u, 1u);
            EXPECT_EQ(bits >> ANALOG_BIT_SENSOR3_STAGE1 & 1u, 1u);
            EXPECT_EQ(bits >> ANALOG_BIT_BYPASS_CAPS & 1u, 0u);
            EXPECT_EQ(sim_dds_clip_level(), 65000u);
            EXPECT_EQ(sensorus_current_type, 0);
            EXPECT_EQ(SensorUS_GetAmplification(), 0);
            // The sockets are watched; on the lubrication instrument its
            // icon menu stops that again.
            EXPECT_EQ(sim_event_slot_running(EVENT_DETECTION), c.icon_type == 0);
        }
    }
}

}  // namespace
