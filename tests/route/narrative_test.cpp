// The narrative list: its lines in list order from the route database, the
// "No messages found" box, the keys that leave it, and the ways it opens
// (the main menu's entry, the alarm question's yes).
#include "route/list_fixture.h"
#include "core/event.h"

#include "core/userparams.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/popup.h"
#include "route/narrative.h"
#include "store/store.h"
#include "state/surveystate.h"
#include "route/route_fixture.h"
#include "state/measurement.h"

#include <string>

namespace {

// Starts each test as if the operator stood on the ultrasound screen, which makes SensorUSMenu the
// screen the list is opened over.
class Narratives : public ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        gui_first_screen = nullptr;  // the runs go on from the screen a test opened
        nav.menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
    }
    // The language is global to the GUI library, so one left by a test would change the texts that
    // the next one expects.
    void TearDown() override
    {
        GuiLib_SelectLanguage(0);
        ListScreenTest::TearDown();
    }
    // The text goes into the SQL between single quotes as it is, so it must not hold an
    // apostrophe. The third value, not the id, decides the place in the list.
    void narrative(int id, const std::string& text, int order)
    {
        sql("insert into tbl_mast_event_narratives values (" + std::to_string(id) + ", '" + text + "', " +
            std::to_string(order) + ");");
    }
    // Opens the list for a node, where 0 means without one, and swallows what is printed. The
    // result is 0 for a list shown and negative when there is nothing to list.
    static int32_t open(int32_t node)
    {
        int32_t rc = 0;
        printed([&] { rc = NarrativeList_CreateMenu(node); });
        return rc;
    }
    // The line is built in the shared GuiVar_ListLine and copied out, so the texts of several
    // calls can be compared.
    static std::string line(int16_t n)
    {
        ScrollNarrativeListTreeLineStrings(n);
        return GuiVar_ListLine;
    }
};

// The order numbers run against both the ids and the order of insertion: 8, 9, 7 is the sequence
// expected.
TEST_F(Narratives, ListedInTheirOrderUnderTheTitle)
{
    narrative(7, "Leaking seal", 3);
    narrative(8, "Bearing noise", 1);
    narrative(9, "Guard missing", 2);
    EXPECT_EQ(open(0), 0);
    EXPECT_EQ(nav.menu, NarrativeListMenu);
    EXPECT_EQ(return_preview_menu(), SensorUSMenu);
    EXPECT_STREQ(GuiVar_ListTitle, "Messaging");
    EXPECT_EQ(GuiLib_ScrollLineCount, 3);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    EXPECT_EQ(compare_golden("narrative_list"), "");
    EXPECT_EQ(line(0), "Bearing noise");
    EXPECT_EQ(line(1), "Guard missing");
    EXPECT_EQ(line(2), "Leaking seal");
    // Index 3 is one past the last line and gives the text for an empty line.
    EXPECT_EQ(line(3), "No lists");
}

TEST_F(Narratives, TitleAndEmptyLineInTheOperatorsLanguage)
{
    narrative(1, "Bearing noise", 1);
    struct Case {
        int language;
        const char* title;
        const char* no_lists;
    } cases[] = {
        {1, "Berichten", "Geen lijsten"}, {2, "Messages", "Aucune liste"}, {3, "Nachrichten", "Keine Listen"},
        {4, "Messaggi", "Nessuna lista"}, {5, "Mensajes", "Sin listas"},   {6, "Soobshcheniya", "Net spiskov"},
    };
    for (const Case& c : cases) {
        GuiLib_SelectLanguage(c.language);
        // The previous round left the narrative list as the current menu, so each language starts
        // again from the sensor screen.
        nav.menu = SensorUSMenu;
        EXPECT_EQ(open(0), 0);
        EXPECT_STREQ(GuiVar_ListTitle, c.title);
        EXPECT_EQ(line(1), c.no_lists);
    }
}

// A line that is too wide keeps 22 characters and adds two dots. The third text has 23 characters
// but 26 bytes in UTF-8; it fits whole because it is measured after conversion to one byte per
// character.
TEST_F(Narratives, ALineShowsTheDisplayTextWholeOrItsStartAndTwoDots)
{
    narrative(1, "Oil level below the minimum", 1);  // 27
    narrative(2, "Vibration above the limit ok", 2);  // 28: Windows-1252 keeps 29
    narrative(3, "Température trop élevée", 3);
    EXPECT_EQ(open(0), 0);
    // Wider than the line: the start and "..", which says that it goes on.
    EXPECT_EQ(line(0), "Oil level below the mi..");
    EXPECT_EQ(line(1), "Vibration above the li..");
    EXPECT_EQ(line(2),
              "Temp\xE9rature trop \xE9lev\xE9"
              "e");
}

// An empty table and a missing one give different codes, -1 and -2, but the operator sees the same
// box. Each case starts from a rebuilt database, so the dropped table does not carry over.
TEST_F(Narratives, NothingToListShowsTheBoxOverTheScreenOnShow)
{
    struct Case {
        const char* name;
        const char* sql;
        int32_t rc;
    } cases[] = {
        {"no narratives", "", -1},
        {"no narrative table", "drop table tbl_mast_event_narratives;", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        if (*c.sql)
            sql(c.sql);
        nav.menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        nav.preview_menu = 0;
        EXPECT_EQ(open(12), c.rc);
        EXPECT_EQ(nav.menu, InfoMenu);
        EXPECT_STREQ(GuiVar_InfoScreenLine2, "No messages found");
        // The box remembers the screen it covers. The return screen of the list stays 0, because
        // no list was opened.
        EXPECT_EQ(nav.old_menu, static_cast<int32_t>(SensorUSMenu));
        EXPECT_EQ(nav.old_smenu, StatiqueSMenu);
        EXPECT_EQ(nav.preview_menu, 0u);
    }
}

TEST_F(Narratives, WithoutADatabaseTheBoxShows)
{
    // The shared connection is closed before its file is removed, and opened again at the end, so
    // the teardown finds it as the test did.
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    ASSERT_EQ(remove(board_path(db).c_str()), 0);
    EXPECT_EQ(open(0), -2);
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_STREQ(GuiVar_InfoScreenLine2, "No messages found");
    ASSERT_EQ(db_open_shared("test"), 0);
}

// A narrative whose row is refused is left out; no line shows what the
// list held in its place before.
TEST_F(Narratives, ANarrativeThatDoesNotLoadIsLeftOut)
{
    narrative(1, "Bearing noise", 1);
    narrative(2, "Guard missing", 2);
    narrative(3, "Leaking seal", 3);
    // The first opening fills three lines. When the second loads only two, the old "Guard missing"
    // must not remain in the middle and the third line must be empty.
    EXPECT_EQ(open(0), 0);
    EXPECT_EQ(line(1), "Guard missing");
    sql("update tbl_mast_event_narratives set text = NULL where nar_id = 2;");
    nav.menu = SensorUSMenu;
    std::string out = printed([] { (void)NarrativeList_CreateMenu(0); });
    EXPECT_TRUE(has(out, "Second column type isn't TEXT! Cannot parse correctly."));
    // The item number counts from 0, so item 1 is the second narrative.
    EXPECT_TRUE(has(out, "CreateListBoxFromNarrativeLists: error loading narrative list item 1"));
    EXPECT_EQ(GuiLib_ScrollLineCount, 2);
    EXPECT_EQ(line(0), "Bearing noise");
    EXPECT_EQ(line(1), "Leaking seal");
    EXPECT_EQ(line(2), "No lists");
}

TEST_F(Narratives, TheFirstHundredAreListed)
{
    std::string rows = "begin;";
    for (int i = 1; i <= 120; ++i)
        rows += "insert into tbl_mast_event_narratives values (" + std::to_string(i) + ", 'Narrative " +
            std::to_string(i) + "', " + std::to_string(200 - i) + ");";
    sql(rows + "commit;");
    EXPECT_EQ(open(0), 0);
    EXPECT_EQ(GuiLib_ScrollLineCount, NARRATIVE_MAX_ROWS);
    EXPECT_EQ(line(0), "Narrative 120");
    EXPECT_EQ(line(99), "Narrative 21");
}

TEST_F(Narratives, UpAndDownMoveTheActiveLineLeftAndRightDoNothing)
{
    narrative(1, "Bearing noise", 1);
    narrative(2, "Guard missing", 2);
    narrative(3, "Leaking seal", 3);
    EXPECT_EQ(open(0), 0);
    // Each script line is a time in seconds and a key, and the signal ends the run. The third Down
    // stays on the last line, 2, so that Up leads to 1; a list that wrapped round would end
    // elsewhere.
    std::string out = keys("0.1 DOWN\n0.2 DOWN\n0.3 DOWN\n0.4 UP\n0.5 LEFT\n0.6 RIGHT\n1.0 signal INT\n");
    EXPECT_EQ(GuiLib_ScrollActiveLine, 1);
    EXPECT_EQ(nav.menu, NarrativeListMenu);
    EXPECT_TRUE(has(out, "unhandled menu LF case 36 for KBDOWN_LEFT\n"));
    EXPECT_TRUE(has(out, "unhandled menu AR case 36 for KBDOWN_RIGHT\n"));
}

// F1, F2 and F3 leave without storing: to the main menu on its messages
// entry when the list was opened without a node, else to the recorded
// return screen.
TEST_F(Narratives, FunctionKeysLeaveWithoutStoring)
{
    narrative(1, "Bearing noise", 1);
    user_menu_style = 1;
    // Each key is tried both ways, and the menu state is set afresh before each opening, since the
    // round before ended on another screen.
    for (const char* key : {"F1", "F2", "F3"}) {
        SCOPED_TRACE(key);
        nav.menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        nav.preview_menu = SensorUSMenu;
        EXPECT_EQ(open(0), 0);
        keys(std::string("0.1 ") + key + "\n1.0 signal INT\n");
        EXPECT_EQ(nav.smenu, IconSMenu);
        EXPECT_EQ(iconmenu_type, 1);
        EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_message);

        nav.menu = SensorUSMenu;
        // A screen that is neither the list nor the one it was opened from, so arriving there
        // shows that the recorded return screen was used.
        set_return_menu(InvalidPCB, 0);
        EXPECT_EQ(open(12), 0);
        keys(std::string("0.1 ") + key + "\n1.0 signal INT\n");
        EXPECT_EQ(nav.menu, InvalidPCB);
    }
    EXPECT_EQ(int_of("select count(*) from tbl_mast_events;"), 0);
}

TEST_F(Narratives, TheMainMenuOpensTheListWithoutANode)
{
    narrative(1, "Bearing noise", 1);
    // Both main menu styles have to lead to the same list and back to the same entry.
    for (uint8_t style : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(style);
        user_menu_style = style;
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        printed([] { CreateMainMenu(Icon_Menu_message); });
        keys("0.1 ENTER\n1.0 signal INT\n");
        EXPECT_EQ(nav.menu, NarrativeListMenu);
        EXPECT_EQ(GuiLib_ScrollLineCount, 1);
        // Without a node F1 goes back to the main menu.
        keys("0.1 F1\n1.0 signal INT\n");
        EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_message);
    }
    user_menu_style = 1;
}

TEST_F(Narratives, YesToTheAlarmQuestionOpensTheListForThePoint)
{
    narrative(1, "Bearing noise", 1);
    // Recorded before the question appears. Later return_preview_menu() names the question, yet F1
    // still leads to this screen.
    set_return_menu(InvalidPCB, 0);
    (void)start_event(EVENT_SENSOR_READOUT, 100, 1,
                      [] { Popup_Question("Alarm on point 12", "Add a narrative?", 12); });
    keys("0.5 F2\n1.0 signal INT\n");
    EXPECT_EQ(nav.menu, NarrativeListMenu);
    EXPECT_EQ(return_preview_menu(), QuestionMenu);
    EXPECT_EQ(line(0), "Bearing noise");
    // With a node F1 goes back to the recorded screen.
    keys("0.1 F1\n1.0 signal INT\n");
    EXPECT_EQ(nav.menu, InvalidPCB);
}

// Enter makes the narrative on the active line the event on hand: its id,
// its text as stored (at most 49 bytes) and the clock's time.
class NarrativeEnter : public Narratives {
protected:
    void SetUp() override
    {
        Narratives::SetUp();
        sql(routetest::TREE_SQL);
        narrative(1, "Bearing noise", 1);
        narrative(5, "Température élevée près du palier côté accouplement", 2);  // 57 bytes
        // Clears the event and sets another measurement type, so that what the tests find
        // afterwards can only come from the Enter key.
        current_event = EventLogRecord{};
        CurrentMeasurementType = USBasic;
    }
    // The survey state is global; left active, it would make Enter in a later test store an event
    // for the survey's point.
    void TearDown() override
    {
        survey_active = 0;
        current_measure_node = MeasureNode{};
        Narratives::TearDown();
    }
    // Joins the columns into one text for a single comparison. The date is cut to 16 characters,
    // down to the minute, so the seconds that pass in the run do not matter.
    std::string event_row()
    {
        return text_of(
            "select node_id || '|' || event_desc || '|' || substr(event_date, 1, 16) || '|' || status || '|' || "
            "nar_id from tbl_mast_events;");
    }
    // 43 characters, six of them accented and two bytes long in UTF-8, which makes the 49 bytes.
    // The limit counts bytes as stored, not characters.
    static constexpr const char* SECOND_TEXT_49 = "Température élevée près du palier côté acco";
};

TEST_F(NarrativeEnter, WithoutANodeTheRouteTreeOpensWithTheEventOnHand)
{
    EXPECT_EQ(open(0), 0);
    keys("0.1 DOWN\n0.2 ENTER\n1.0 signal INT\n");
    EXPECT_EQ(CurrentMeasurementType, Event);
    EXPECT_EQ(nav.menu, NodeTreeMenu);
    EXPECT_EQ(current_event.nar_id, 5);
    EXPECT_EQ(strlen(current_event.event_desc), 49u);
    EXPECT_STREQ(current_event.event_desc, SECOND_TEXT_49);
    // A few seconds of tolerance cover the time the run itself takes before Enter.
    EXPECT_NEAR(static_cast<double>(current_event.event_date), static_cast<double>(clock_at_start), 5.0);
    EXPECT_EQ(int_of("select count(*) from tbl_mast_events;"), 0);  // until a point is picked
}

TEST_F(NarrativeEnter, AfterTheAlarmQuestionTheEventIsStoredForTheAlarmedPoint)
{
    set_return_menu(InvalidPCB, 0);
    (void)start_event(EVENT_SENSOR_READOUT, 100, 1,
                      [] { Popup_Question("Alarm on point 12", "Add a narrative?", 12); });
    keys("0.5 F2\n0.8 ENTER\n1.0 signal INT\n");
    // The event row is written for the point's parent, with status 0.
    EXPECT_EQ(event_row(), "11|Bearing noise|2025-12-15 12:00|0|1");
    EXPECT_EQ(CurrentMeasurementType, Event);
}

// The list is opened with node 0, yet the event is stored at once: in a survey the current
// measuring point, 13, stands in for the node. Its parent, 11, is what the row holds.
TEST_F(NarrativeEnter, InASurveyTheEventIsStoredForTheSurveyPoint)
{
    survey_active = 1;
    current_measure_node.node_id = 13;
    current_measure_node.soft_id = 0x0802;
    nav.menu = SurveyMenu;
    EXPECT_EQ(open(0), 0);
    EXPECT_EQ(key_enable_mask, KEYMASK_ALL);
    keys("0.1 DOWN\n0.2 ENTER\n1.0 signal INT\n");
    EXPECT_EQ(event_row(), std::string("11|") + SECOND_TEXT_49 + "|2025-12-15 12:00|0|5");
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(SurveyMenu));
}

// Opened with a node, so Enter would store an event here. The script uses the moving keys and
// leaves with F3, and the table must stay empty.
TEST_F(NarrativeEnter, KeysOtherThanEnterStoreNothing)
{
    set_return_menu(InvalidPCB, 0);
    EXPECT_EQ(open(12), 0);
    keys("0.1 DOWN\n0.2 UP\n0.3 LEFT\n0.4 RIGHT\n0.5 F3\n1.0 signal INT\n");
    EXPECT_EQ(int_of("select count(*) from tbl_mast_events;"), 0);
    EXPECT_EQ(nav.menu, InvalidPCB);
}

}  // namespace
