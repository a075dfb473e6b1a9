// The survey-list chooser: its lists under the title of its kind, every
// list held, the pictures of no lists and no route, the shopping list with
// its grease quantities, starting a survey, and F1 back to the entry of the
// main menu the operator came from.
#include "route/survey_fixture.h"

#include "core/userparams.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "route/surveylist.h"
#include "design_ids.h"

#include <string>

namespace {

class SurveyLists : public SurveyFixture {
protected:
    static std::string list_line(int16_t n)
    {
        ScrollSurveyListTreeLineStrings(n);
        return GuiVar_SurveyListLine;
    }
    void open(int kind)
    {
        printed([&] { SurveyList_CreateMenu(kind); });
    }
    // A lubrication point with its grease, gun and quantity.
    void greased(int id, int grease, int gun, int quantity)
    {
        const std::string n = std::to_string(id);
        sql("insert into tbl_mast_nodes values (" + n + ",'Lube " + n + "',11,2," + n + ");");
        sql("insert into tbl_mast_categorydetail (node_id, soft_id, grease_id, greasegun_id, max_grease_qty) values (" +
            n + ",'0x0222'," + std::to_string(grease) + "," + std::to_string(gun) + "," + std::to_string(quantity) +
            ");");
    }
};

TEST_F(SurveyLists, ListsUnderTheTitleOfTheKind)
{
    list(2, "Greasing round", 2);
    list(1, "Weekly round with a long name", 1);
    struct Case {
        const char* variant;
        int kind;
        const char* title;
    } cases[] = {
        {"", 0, "Surveys"},
        {"", 1, "Surveys"},
        {"lubrication\n", 0, "WORK ORDERS"},
        {"lubrication\n", 1, "UNFINISHED ORDERS"},
    };
    for (const Case& c : cases) {
        variant(c.variant);
        nav.menu = MainMenu;
        open(c.kind);
        EXPECT_EQ(nav.menu, SurveyListMenu);
        EXPECT_STREQ(GuiVar_SurveyListTitle, c.title);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyListChooser);
        EXPECT_EQ(GuiLib_ScrollLineCount, 2);
        EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    }
    // 27 characters are wider than the line: its start and "..".
    EXPECT_EQ(list_line(0), "Weekly round with a lo..");
    EXPECT_EQ(list_line(1), "Greasing round");
    EXPECT_EQ(list_line(2), "");
}

TEST_F(SurveyLists, HoldsEveryList)
{
    for (int i = 1; i <= 25; ++i)
        list(i, ("List " + std::to_string(i)).c_str(), i);
    open(0);
    EXPECT_EQ(SurveyList_Count(), 25);
    EXPECT_EQ(GuiLib_ScrollLineCount, 25);
    EXPECT_EQ(list_line(24), "List 25");
    // Enter on the last one starts its survey.
    GuiLib_ScrollActiveLine = 24;
    printed(SurveyList_HandleBtnEnter);
    EXPECT_EQ(survey_state.survey_list_id, 25);
    EXPECT_EQ(nav.menu, SurveyMenu);
}

TEST_F(SurveyLists, NoListsShowTheirPictureAndNoNodeTableTheNoRoutePopUp)
{
    nav.menu = SensorUSMenu;
    nav.smenu = StatiqueSMenu;
    int rc = 0;
    printed([&] { rc = CreateListBoxFromSurveyLists(db); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_NoSurveyLists);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(SensorUSMenu));
    sql("drop table tbl_mast_nodes;");
    std::string out = printed([&] { rc = CreateListBoxFromSurveyLists(db); });
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupNoRoute);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_FALSE(has(out, "found"));
}

TEST_F(SurveyLists, TheShoppingListNamesTheGunsAndEachGreaseWithItsQuantity)
{
    sql("insert into tbl_mast_grease values (1,'Lithium EP2'), (2,'Polyurea HT');"
        "insert into tbl_mast_greasegun values (1,'GG-01',1.5), (2,'GG-02',0.8);"
        "insert into tbl_mast_unit (unit_type, unit_text, unit_factor_a, unit_factor_b, unit_value) values "
        "(3,'oz',0.5,0.0,0);");
    greased(101, 1, 1, 12);
    greased(102, 2, 2, 8);
    greased(103, 1, 2, 4);
    list(1, "Greasing round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    line(3, 1, 103, 3);
    open(0);
    printed(SurveyList_HandleBtnRight);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_ShoppingList);
    ASSERT_EQ(SurveyList_ShoppingCount(), 6);
    EXPECT_STREQ(SurveyList_ShoppingLine(0), "NEEDED TOOLS");
    EXPECT_STREQ(SurveyList_ShoppingLine(1), "GG-01");
    EXPECT_STREQ(SurveyList_ShoppingLine(2), "GG-02");
    EXPECT_STREQ(SurveyList_ShoppingLine(3), "NEEDED LUBRICANTS");
    EXPECT_STREQ(SurveyList_ShoppingLine(4), "Lithium EP2 8.0 oz");
    EXPECT_STREQ(SurveyList_ShoppingLine(5), "Polyurea HT 4.0 oz");
    EXPECT_EQ(compare_golden("survey_shopping_list"), "");
    // Enter and F1 do nothing there; Left goes back to the lists.
    std::string out = printed(SurveyList_HandleBtnEnter);
    EXPECT_TRUE(has(out, "SurveyList_HandleBtnEnter: entering. ShoppingList mode\n"));
    printed(SurveyList_HandleBtnFunction1);
    EXPECT_EQ(nav.menu, SurveyListMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_ShoppingList);
    printed(SurveyList_HandleBtnLeft);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyListChooser);
    EXPECT_EQ(SurveyList_ShoppingCount(), 0);
    // Without a unit table the quantities are in grams.
    sql("drop table tbl_mast_unit;");
    printed(SurveyList_HandleBtnRight);
    EXPECT_STREQ(SurveyList_ShoppingLine(4), "Lithium EP2 16.0 g");
}

TEST_F(SurveyLists, TheShoppingListHoldsEveryLine)
{
    for (int i = 1; i <= 24; ++i) {
        sql("insert into tbl_mast_greasegun values (" + std::to_string(i) + ",'G" + std::to_string(100 + i) +
            "',1.0);");
        greased(100 + i, 1, i, 2);
    }
    sql("insert into tbl_mast_grease values (1,'Lithium EP2');");
    list(1, "Everything", 1);
    for (int i = 1; i <= 24; ++i)
        line(i, 1, 100 + i, i);
    open(0);
    printed(SurveyList_HandleBtnRight);
    ASSERT_EQ(SurveyList_ShoppingCount(), 27);  // a heading, 24 guns, a heading, a grease
    EXPECT_STREQ(SurveyList_ShoppingLine(24), "G124");
    EXPECT_STREQ(SurveyList_ShoppingLine(26), "Lithium EP2 48.0 g");
    EXPECT_EQ(GuiLib_ScrollLineCount, 27);
}

// F1 in the chooser returns to the main menu's survey entry of the kind;
// the entry the operator came from stays the one F1 returns under, also
// after a survey started and left from the chooser.
TEST_F(SurveyLists, F1ReturnsToTheEntryTheOperatorCameFrom)
{
    point(101, "Sonvek50(ST-Ht)", "0x020A");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    struct Case {
        int kind;
        int32_t entry;
    } cases[] = {{0, Icon_Menu_survey}, {1, Icon_Menu_conditional_survey}};
    for (const Case& c : cases) {
        user_menu_style = 1;
        nav.menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        open(c.kind);
        printed(SurveyList_HandleBtnEnter);
        ASSERT_EQ(nav.menu, SurveyMenu);
        printed(Survey_HandleBtnFunction1);  // back to the chooser of the same kind
        EXPECT_EQ(nav.menu, SurveyListMenu);
        printed(SurveyList_HandleBtnFunction1);
        EXPECT_EQ(nav.preview_menu, SensorUSMenu) << c.kind;
        EXPECT_EQ(nav.smenu, IconSMenu);
        EXPECT_EQ(IconMenu_SelectedEntry(), c.entry);
    }
}

// The survey entries of the main menus open the chooser of their kind.
TEST_F(SurveyLists, TheMainMenusOpenTheChooser)
{
    list(1, "Round", 1);
    struct Case {
        const char* variant;
        uint8_t style;
        int32_t cursor;
        int16_t line;  // -1 icon style
        const char* title;
        int32_t back_entry;
    } cases[] = {
        {"", 1, Icon_Menu_survey, -1, "Surveys", Icon_Menu_survey},
        {"", 1, Icon_Menu_conditional_survey, -1, "Surveys", Icon_Menu_conditional_survey},
        {"", 0, Icon_Menu_setting2, 4, "Surveys", Icon_Menu_survey},
        {"", 0, Icon_Menu_setting2, 5, "Surveys", Icon_Menu_conditional_survey},
        {"lubrication\n", 0, Icon_Menu_setting2, 0, "WORK ORDERS", Icon_Menu_survey},
        {"lubrication\n", 0, Icon_Menu_setting2, 1, "UNFINISHED ORDERS", Icon_Menu_conditional_survey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " line " << c.line << " cursor " << c.cursor);
        variant(c.variant);
        user_menu_style = c.style;
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        printed([&] { IconMenu_CreateMenu(MENU_TYPE_MAIN, c.cursor, c.style); });
        if (c.line >= 0)
            GuiLib_ScrollActiveLine = c.line;
        printed(IconMenu_HandleBtnEnter);
        EXPECT_EQ(nav.menu, SurveyListMenu);
        EXPECT_STREQ(GuiVar_SurveyListTitle, c.title);
        user_menu_style = 1;
        printed(SurveyList_HandleBtnFunction1);
        EXPECT_EQ(IconMenu_SelectedEntry(), c.back_entry);
    }
}

}  // namespace
