// The alarm check walks a point's headers of one kind in the order SQLite
// returns the header ids of its join: the link table's order on the PC's
// tables, which have no index, and the index's where the PC's file has an
// index on a definition table's ah_id.  The order decides where a danger
// stops the walk, and so whose texts the question shows.
#include "support/instrument_run.h"
#include "support/layout_run.h"

#include <gtest/gtest.h>

#include <string>

#include "design_ids.h"

namespace {

// Two absolute headers on the demo's "Motor DE bearing" point (node 101),
// each with a danger threshold every reading passes, linked in the order
// given; the demo's own links of the point removed.
std::string two_dangers(int first_linked, int second_linked, bool indexed)
{
    std::string sql = "delete from tbl_mast_alarminnode where node_id = 101;"
                      "insert into tbl_mast_alarmheader values (90, 'Pump ninety', 0, '0x0309', '', 0, 0);"
                      "insert into tbl_mast_alarmheader values (91, 'Fan ninety-one', 0, '0x0309', '', 0, 0);"
                      "insert into tbl_mast_absolutealarm (ah_id, al_id, threshold, valid_on) values (90, 5, 1.0, 1);"
                      "insert into tbl_mast_absolutealarm (ah_id, al_id, threshold, valid_on) values (91, 5, 2.0, 1);";
    sql += "insert into tbl_mast_alarminnode (ah_id, node_id) values (" + std::to_string(first_linked) + ", 101);";
    sql += "insert into tbl_mast_alarminnode (ah_id, node_id) values (" + std::to_string(second_linked) + ", 101);";
    if (indexed)
        sql += "create index absolute_by_header on tbl_mast_absolutealarm (ah_id);";
    return sql;
}

// The question after the store on the road to node 101.
ScreenLayout question(const std::string& name, const std::string& sql)
{
    InstrumentRun run;
    run.root = test_root(name);
    EXPECT_EQ(prepare_demo_db_with(run, sql), "");
    run.scenario = "signal 1 dbuv 45 39000\n" + key_stroke(3.0, "ENTER") + key_stroke(6.0, "MEASURE") +
        key_stroke(7.0, "SAVE") + key_stroke(9.0, "RIGHT") + key_stroke(10.0, "DOWN") + key_stroke(11.0, "RIGHT") +
        key_stroke(12.0, "DOWN") + key_stroke(13.0, "ENTER");
    run.until_s = 15.0;
    const ScreenLayout screen = run_to_screen(run, 14.5);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(screen.found);
    EXPECT_TRUE(screen.shown.count(GuiStruct_Question)) << run.out;
    return screen;
}

TEST(AlarmHeaderOrder, AnIndexOnADefinitionTableOrdersTheWalkByItsHeaderIds)
{
    // Linked 91 first: without an index the walk meets 91's danger first,
    // with the index 90's, as when 90 is linked first.
    const ScreenLayout unindexed = question("alarm-order-unindexed", two_dangers(91, 90, false));
    const ScreenLayout indexed = question("alarm-order-indexed", two_dangers(91, 90, true));
    const ScreenLayout ninety_first = question("alarm-order-ninety-first", two_dangers(90, 91, false));
    EXPECT_TRUE(unindexed.picture != ninety_first.picture) << "the two headers' texts look the same";
    EXPECT_TRUE(indexed.picture == ninety_first.picture) << "the question shows the texts of header 91";
}

}  // namespace
