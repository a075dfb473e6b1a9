// The jump tree on its test database: the levels it shows, descending and
// returning with the history and its path line, the end points' basic
// ultrasound measurements, and the tables it checks.
#include "route/list_fixture.h"

#include "display/structure.h"
#include "route/jumptree.h"
#include "design_ids.h"

#include <string>

namespace {

// The tree has a database file of its own, built afresh for each test beside the route database of
// the base class. The helpers fetch one line or press one key and keep the printed text out of the
// way or return it.
class JumpTree : public ListScreenTest {
protected:
    void SetUp() override
    {
        // The base class comes first: it sets the first screen to the logon and dbAccessMode to 0,
        // and would undo the two settings below if it ran after them.
        ListScreenTest::SetUp();
        gui_first_screen = nullptr;
        // Every operation on a connection of its own, on the test database.
        dbAccessMode = 2;
        dbtest::make_db(JUMP_TREE_DB_PATH, SQL_ROUTE_TABLES);
        // The columns are id, name, parent, key and order. Site (1) holds Pump (3) and Fan, Pump
        // holds Bearing (5), and Bearing with key 2 is the end point that owns both measurements.
        // Here the top level has parent 0.
        jsql("insert into tbl_mast_nodes values (1,'Site',0,1,1);"
             "insert into tbl_mast_nodes values (2,'Annex',0,1,2);"
             "insert into tbl_mast_nodes values (3,'Pump',1,1,1);"
             "insert into tbl_mast_nodes values (4,'Fan',1,1,2);"
             "insert into tbl_mast_nodes values (5,'Bearing',3,2,1);"
             "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
             "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
             "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values "
             "(5,0,'0x020A',20.0,25.0,40.0,3,38400,1,'2025-12-12 09:15:42',0,0,null,'2025-06-01 00:00:00',25.0,0,0),"
             "(5,0,'0x020A',21.0,26.0,40.0,3,38400,1,'2025-12-14 10:05:09',0,0,null,'2025-06-01 00:00:00',26.0,0,0);");
    }
    void TearDown() override
    {
        // The mode goes back to 0 before the base class closes the shared connection.
        dbAccessMode = 0;
        ListScreenTest::TearDown();
    }
    void jsql(const std::string& text) { dbtest::exec_sql(JUMP_TREE_DB_PATH, text); }
    static std::string node_line(int16_t n)
    {
        // The scroll function leaves its text in a shared display variable, so the line is copied
        // at once, before another call overwrites it.
        std::string line;
        printed([&] {
            JumpScrollNodeLine(n);
            line = GuiVar_NodeTreeLine;
        });
        return line;
    }
    // Measurement lines arrive in the same variable as node lines; only the function that fills it
    // differs.
    static std::string meas_line(int16_t n)
    {
        std::string line;
        printed([&] {
            JumpScrollMeasLine(n);
            line = GuiVar_NodeTreeLine;
        });
        return line;
    }
    static std::string right() { return printed(HandleRight_JumpTreeNodeMenu); }
    static std::string left() { return printed(HandleLeft_JumpTreeNodeMenu); }
};

TEST_F(JumpTree, DescendsToTheMeasurementsOfAnEndPointAndComesBack)
{
    printed(CreateJumpTreeMenu);
    EXPECT_EQ(nav.menu, JumpTreeMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_RouteSubList);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\");
    EXPECT_EQ(jump_tree.jumpNodeCount, 2);  // every child the scan found
    EXPECT_EQ(node_line(0), "Site");
    EXPECT_EQ(node_line(1), "Annex");
    EXPECT_EQ(node_line(2), "No nodes");
    right();
    EXPECT_EQ(jump_tree.jumpNodeCount, 2);
    EXPECT_EQ(node_line(0), "Pump");
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Site");
    right();
    // The history grows by one for each node entered: Site and Pump make 2, and Bearing makes 3.
    EXPECT_EQ(jump_tree.jmp_nr_hist, 2);
    std::string out = right();  // the end point (key 2): its measurements
    EXPECT_TRUE(has(out, "Endpoint node.")) << out;
    EXPECT_EQ(jump_tree.measurement_view, 1);
    EXPECT_EQ(jump_tree.jumpMeasCount, 2);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Site\\Pump\\Bearing");
    EXPECT_EQ(meas_line(2), "No meas");
    EXPECT_NE(meas_line(0), "No meas");
    EXPECT_TRUE(has(meas_line(0), "09:15")) << meas_line(0);
    // The time stored as 09:15:42 is shown without its seconds.
    EXPECT_FALSE(has(meas_line(0), "09:15:42"));
    // Right on measurements prints its lines only.
    out = right();
    // The whole output is compared, so one more printed line would fail here; the history stays at
    // 3.
    EXPECT_EQ(out,
              "HandleRight_JumpTreeNodeMenu: entering (jmp_nr_hist=3)\n"
              "HandleRight_JumpTreeNodeMenu: exiting (jmp_nr_hist=3)\n");
    left();
    EXPECT_EQ(jump_tree.measurement_view, 0);
    EXPECT_EQ(node_line(0), "Bearing");
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Site\\Pump");
    left();
    left();
    EXPECT_EQ(jump_tree.jmp_nr_hist, 0);
    EXPECT_EQ(node_line(0), "Site");
    // Left with no history redraws the path line only.
    out = left();
    EXPECT_TRUE(has(out, "jmp_path = \\\n"));
    EXPECT_FALSE(has(out, "previous"));
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\");
}

TEST_F(JumpTree, ALongHistoryStopsDescendingAndCutsThePath)
{
    // A chain of 25 levels below "Site".
    for (int i = 0; i < 25; ++i)
        jsql("insert into tbl_mast_nodes values (" + std::to_string(100 + i) + ",'L" + std::to_string(i) + "'," +
             std::to_string(i == 0 ? 1 : 99 + i) + ",1,3);");
    printed(CreateJumpTreeMenu);
    // Site is the first entry of the history and the loop adds L0 to L18, which makes 20. L19 is
    // then the line on show.
    right();  // Site
    for (int i = 0; i < 19; ++i) {
        GuiLib_ScrollActiveLine = static_cast<int16_t>(i == 0 ? 2 : 0);  // L0 stands after Pump and Fan
        right();
    }
    EXPECT_EQ(jump_tree.jmp_nr_hist, 20);
    EXPECT_EQ(node_line(0), "L19");
    // The path is emptied first, so that the check below proves the refused step writes it again.
    GuiVar_NodeTreePath[0] = '\0';
    // The chain goes on to L24, so it is the full history that stops this step and not the end of
    // the tree.
    std::string out = right();
    EXPECT_EQ(jump_tree.jmp_nr_hist, 20);
    EXPECT_EQ(node_line(0), "L19");  // no deeper
    EXPECT_STREQ(GuiVar_NodeTreePath, "..\\L14\\L15\\L16\\L17\\L18");  // set again: ".." and the last 20
    EXPECT_TRUE(has(out, "trunc jmp_path = ..\\L14\\L15\\L16\\L17\\L18\n"));
}

TEST_F(JumpTree, ALevelWhoseTableIsMissingLeavesTheScreen)
{
    printed(CreateJumpTreeMenu);
    right();
    right();
    // The table goes only once Bearing is on show, so the failure falls on the step into its
    // measurements, and the node list must stay.
    jsql("drop table tbl_tran_measur_ultrabasic;");
    std::string out = right();
    EXPECT_TRUE(has(out, "table measurement does not exist."));
    EXPECT_EQ(jump_tree.measurement_view, 0);
    EXPECT_EQ(node_line(0), "Bearing");
    jsql("drop table tbl_mast_nodes;");
    EXPECT_EQ(printed([] { EXPECT_EQ(JumpCreateListBoxFromNodeTree(0, JUMP_TREE_DB_PATH), -1); }),
              "table did not exist.\n");
    // The first call left JumpTreeMenu here. Setting another menu shows that a failed opening does
    // not change it.
    nav.menu = MainMenu;
    out = printed(CreateJumpTreeMenu);
    EXPECT_TRUE(has(out, "CreateJumpTreeMenu: Error reading nodes.\n"));
    EXPECT_EQ(nav.menu, MainMenu);
}

}  // namespace
