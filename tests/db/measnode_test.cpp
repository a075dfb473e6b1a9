// Measurement-point settings and the creation of new points on real files.
#include "db/measnode.h"

#include "core/softid.h"
#include "db/deviceinfo.h"
#include "db/node.h"
#include "db_fixture.h"
#include "support/captured.h"

#include <cmath>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// The smallest tree the tests need: a root, node 1, and a position, node 2, under which new points
// are created. The PC information row carries database version 17, which lets a survey point copy
// its template's greasing settings.
constexpr const char* TREE = "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
                             "insert into tbl_mast_nodes values (2, 'position', 1, 1, 1);"
                             "insert into tbl_pc_information values (1, 3, 2, 17, 0, 0, '2026-01-15 08:00:00');";

// A settings row fails to insert: the PC application's file refuses it.
constexpr const char* REFUSE_SETTINGS =
    "create trigger refuse before insert on tbl_mast_categorydetail begin select raise(abort, 'refused'); end;";

// Gives each test a database that holds the tree above and no settings rows. TREE goes in after
// the base class's SetUp, because it needs the tables to be there. Tests that rebuild or empty the
// database insert TREE again themselves.
class MeasNodeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec_sql(db, TREE);
    }
    // The table name is pasted into the statement as it stands, so it has to be a plain name from
    // the test.
    long count(const char* table) { return query_int(db, std::string("select count(*) from ") + table + ";"); }
};

// The same row is read by two loaders. Both give -1 for a null intervel_type, but a null
// cat_intervel is -1 in the measure node and 0 in the category detail. Their results differ too:
// the first returns 0 for success, the second the number of rows found.
TEST_F(MeasNodeTest, NullIntervalsReadDifferentlyInTheTwoViews)
{
    exec_sql(db,
             "insert into tbl_mast_categorydetail (node_id, soft_id, emissivity, filter) "
             "values (20, '0x0903', 0.95, 3);");
    MeasureNode m{};
    // The loader does not set ready from the row, so a value put there by the caller must survive
    // the read.
    m.ready = 1;
    ASSERT_EQ(MeasNode_GetMeasureNode(20, &m, db), 0);
    EXPECT_EQ(m.intervel_type, -1);
    EXPECT_EQ(m.cat_intervel, -1);
    EXPECT_EQ(m.soft_id, 0x0903u);
    EXPECT_FLOAT_EQ(m.emissivity, 0.95f);
    EXPECT_EQ(m.filter, 3);
    EXPECT_EQ(m.ready, 1);
    CategoryDetail d{};
    ASSERT_EQ(CategoryDetail_GetDetailOnNodeID(20, &d, db), 1);
    EXPECT_EQ(d.intervel_type, -1);
    EXPECT_EQ(d.cat_intervel, 0);
    EXPECT_EQ(d.soft_id, 0x0903u);
}

TEST_F(MeasNodeTest, ARowOfANewPointLoadsWithItsDefaults)
{
    ASSERT_EQ(createCategoryDetail(30, 5, 2, 0x020A, db), 0);
    // The stored row stays the same and only the flag changes: without a record time of its own
    // the point reads 1 in a survey and 0 otherwise.
    for (int survey : {0, 1}) {
        dbtest::survey_flag = survey;
        MeasureNode m{};
        testing::internal::CaptureStdout();
        ASSERT_EQ(MeasNode_GetMeasureNode(30, &m, db), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("MeasNode_LoadMeasureNodeFromRow: NULL value for emissivity.\n"), std::string::npos);
        EXPECT_EQ(m.emissivity, 0.0f);
        EXPECT_EQ(m.filter + m.mixer + m.samplerate, 0);
        EXPECT_EQ(m.recordtime, survey);
        EXPECT_EQ(m.sensivity, 50);
        EXPECT_EQ(m.volume, 30);
    }
    MeasureNode none{};
    testing::internal::CaptureStdout();
    // A node without a settings row gives -1 and a printed line, not a record of defaults.
    EXPECT_EQ(MeasNode_GetMeasureNode(31, &none, db), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No measnode records found.\n");
}

// Each select builds a row from literals, so every column can have a storage class that the real
// table might convert on insert. A case spoils one column, and the expected text names that
// column; the first case has one column too few.
TEST_F(MeasNodeTest, TheLoaderRefusesAWrongStorageClassAndNamesTheColumn)
{
    struct Case {
        const char* select;
        // The start of the message after the function's name, spelled as the loader prints it,
        // "3th" included.
        const char* line;
    } cases[] = {
        {"select 1, 2, 3, 4, '0x020A', 0.5, 1, 2, 3", "Number of columns in node record should be >= 10 and not 9!"},
        {"select 'a', 2, 3, 4, '0x020A', 0.5, 1, 2, 3, 4", "1st column type isn't INTEGER!"},
        {"select 1, 2, 3, 'w', '0x020A', 0.5, 1, 2, 3, 4", "4th column type isn't INTEGER/NULL!"},
        {"select 1, 2, 1.5, 4, '0x020A', 0.5, 1, 2, 3, 4", "3th column type isn't INTEGER!"},
        {"select 1, 2, 3, 4, 522, 0.5, 1, 2, 3, 4", "5th column type isn't SQLITE_TEXT!"},
        {"select 1, 2, 3, 4, '0x020A', 'e', 1, 2, 3, 4", "6th column type isn't FLOAT/NULL/INTEGER!"},
        {"select 1, 2, 3, 4, '0x020A', 0.5, 1, 2, 3, 4.5", "10th column type isn't INTEGER!"},
    };
    // The soft id 522 is the same number as 0x020A, yet it is refused, because the loader takes
    // the fifth column as text only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        DbStatement st;
        ASSERT_EQ(st.prepare(sharedDbHandle, c.select), SQLITE_OK);
        // The loader reads the current row of the statement, so the step has to come first and the
        // statement has to stay open until the load is done.
        ASSERT_EQ(sqlite3_step(st.stmt), SQLITE_ROW);
        MeasureNode m{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(MeasNode_LoadMeasureNodeFromRow(st.stmt, &m), -1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string("MeasNode_LoadMeasureNodeFromRow: ") + c.line), std::string::npos) << out;
    }
}

TEST_F(MeasNodeTest, AmplificationAndVolumeAreWrittenBackWhereTheColumnsExist)
{
    ASSERT_EQ(createCategoryDetail(30, 0, 0, 0x020A, db), 0);
    // Each written as the "%f" text of the amplification gave it, class and
    // value; a second update runs the statement the first one left.
    const struct {
        float sensivity;
        // Storage class and value of each column, with SQLite's own class numbers: 1 integer, 2
        // real, 5 null. The float nearest to 42.7 prints with "%f" as 42.700001, so that is the
        // value stored.
        const char* stored;
    } writes[] = {{42.7f, "2:42.700001 1:21"}, {40.0f, "2:40 1:21"}, {NAN, "5:- 1:21"}};
    for (const auto& w : writes) {
        EXPECT_EQ(MeasNode_UpdateVolumeSensivity(30, 21, w.sensivity, db), 0);
        EXPECT_EQ(dbtest::row_classes("select sensivity, volume from tbl_mast_categorydetail where node_id=30;"),
                  w.stored);
    }
    // The row holds a null amplification after the loop, so a real value is written again before
    // the read.
    EXPECT_EQ(MeasNode_UpdateVolumeSensivity(30, 20, 42.7f, db), 0);
    MeasureNode m{};
    ASSERT_EQ(MeasNode_GetMeasureNode(30, &m, db), 0);
    // The amplification is a whole number in the measure node: the stored 42.700001 is cut to 42,
    // not rounded to 43.
    EXPECT_EQ(m.sensivity, 42);
    EXPECT_EQ(m.volume, 20);
    EXPECT_EQ(MeasNode_UpdateVolumeSensivity(30, 20, NAN, db), 0);
    EXPECT_EQ(query_text(db, "select ifnull(sensivity, 'NULL') from tbl_mast_categorydetail where node_id=30;"),
              "NULL");

    // An older file without the two columns: nothing written, defaults read.
    exec_sql(db,
             "alter table tbl_mast_categorydetail drop column sensivity;"
             "alter table tbl_mast_categorydetail drop column volume;");
    // The missing columns are reported by the result alone; the check at the end shows that no
    // error is logged for them.
    EXPECT_EQ(MeasNode_UpdateVolumeSensivity(30, 10, 12.0f, db), -1);
    // The record still holds 42 and 20 from the read above, so 50 and 30 show that the defaults
    // are really assigned and not just left standing.
    ASSERT_EQ(MeasNode_GetMeasureNode(30, &m, db), 0);
    EXPECT_EQ(m.sensivity, 50);
    EXPECT_EQ(m.volume, 30);
    EXPECT_TRUE(dbtest::logged_errors.empty());
}

// One point with a grease and a gun from the catalogue tables. Settings that the row leaves open
// get defaults: nb_shot_step2, not named in the insert, reads 1, and the null churning_time reads
// 2, while nb_shot_step1 keeps its 3.
TEST_F(MeasNodeTest, GreasingDataWithTheCatalogueNamesCut)
{
    exec_sql(db,
             "insert into tbl_mast_grease values (1, 'Lithium complex EP2');"
             "insert into tbl_mast_greasegun values (4, 'GUN-LONG-NAME', 1.5);"
             "insert into tbl_mast_categorydetail (node_id, soft_id, grease_id, greasegun_id, max_grease_qty, "
             "nb_shot_step1, churning_time) values (40, '0x0222', 1, 4, 12, 3, null);");
    LubMeasureNode lub{};
    testing::internal::CaptureStdout();
    ASSERT_EQ(MeasNode_GetLubMeasureNode(40, &lub, db), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // Too long for their fields: each name's start, and ".." that says it
    // goes on.
    EXPECT_STREQ(lub.greasegun_name, "GUN-LONG-N..");
    EXPECT_STREQ(lub.grease_type, "Lithium comp..");
    // The amount per shot comes from the gun's catalogue row and not from the settings row.
    EXPECT_FLOAT_EQ(lub.amount_of_grease_half_stroke, 1.5f);
    EXPECT_EQ(lub.max_grease_qty, 12);
    EXPECT_EQ(lub.nb_shot_step1, 3);
    EXPECT_EQ(lub.nb_shot_step2, 1);
    EXPECT_EQ(lub.churning_time, 2);
    EXPECT_EQ(lub.sensivity, 50);
    // The printed line uses the shortened name as well, not the one in the catalogue.
    EXPECT_NE(out.find("Grease gun type: GUN-LONG-N.. 1.5 unit/shot\n"), std::string::npos);

    // A node without a settings row gives -1. The next test gets -2 where the columns themselves
    // are missing.
    EXPECT_EQ(MeasNode_GetLubMeasureNode(41, &lub, db), -1);
}

TEST_F(MeasNodeTest, WithoutGreasingColumnsTheDefaultsAreFilled)
{
    exec_sql(db,
             "drop table tbl_mast_categorydetail;"
             "create table tbl_mast_categorydetail (mn_id INTEGER PRIMARY KEY, node_id INTEGER, cat_intervel "
             "INTEGER, intervel_type INTEGER, soft_id TEXT, emissivity FLOAT, filter INTEGER, mixer INTEGER, "
             "recordtime INTEGER, samplerate INTEGER);");
    LubMeasureNode lub{};
    // A preset that the failed read must leave alone. The greasing defaults are filled in around
    // it, so the caller gets a mix of defaults and its own values.
    lub.sensivity = 77;
    EXPECT_EQ(MeasNode_GetLubMeasureNode(40, &lub, db), -2);
    EXPECT_EQ(lub.node_id, 40);
    // The sum stands for three shot counts of 1 each.
    EXPECT_EQ(lub.nb_shot_step1 + lub.nb_shot_step2 + lub.nb_shot_other_step, 3);
    EXPECT_EQ(lub.churning_time, 2);
    EXPECT_EQ(lub.sensivity, 77);
    ShoppingListLine lines[4];
    // Without the greasing columns the list is empty, without even the two headings.
    EXPECT_EQ(GetOverallLubeInfo(1, lines, 4, "Guns", "Grease", db), 0);
}

// The gun's field holds 12 bytes of text and the grease's 14, and a longer name gives up two of
// them to the dots. "Fettpress" takes 9 of the 10 bytes left; the next character needs two in
// UTF-8 and is dropped whole. "Lithium EP2 " would just fill its 12 bytes, but its last blank is
// taken off.
TEST_F(MeasNodeTest, AGreasingNameReadsWholeWhereItFitsItsFieldElseItsStartAndTwoDots)
{
    const struct {
        const char* gun;
        const char* grease;
        // What the gun's name must read as: the whole name if it fits, else the shortened one.
        const char* gun_read;
        const char* grease_read;
    } cases[] = {
        {"GUN-LONG-NAM", "Lithium compl2", "GUN-LONG-NAM", "Lithium compl2"},  // the fields full
        {"GUN-LONG-NAME", "Lithium complex", "GUN-LONG-N..", "Lithium comp.."},
        // Never half a character, nor a blank before the dots.
        {"Fettpress\xc3\xa9 gro\xc3\x9f", "Lithium EP2 complex", "Fettpress..", "Lithium EP2.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gun);
        // The tables are emptied first, so each case can use the same ids 1, 4 and 40 and the read
        // finds just one settings row.
        exec_sql(db,
                 std::string("delete from tbl_mast_grease; delete from tbl_mast_greasegun;"
                             "delete from tbl_mast_categorydetail;"
                             "insert into tbl_mast_grease values (1, '") +
                     c.grease + "'); insert into tbl_mast_greasegun values (4, '" + c.gun +
                     "', 1.5); insert into tbl_mast_categorydetail (node_id, soft_id, grease_id, greasegun_id) "
                     "values (40, '0x0222', 1, 4);");
        LubMeasureNode lub{};
        testing::internal::CaptureStdout();
        ASSERT_EQ(MeasNode_GetLubMeasureNode(40, &lub, db), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(lub.greasegun_name, c.gun_read);
        EXPECT_STREQ(lub.grease_type, c.grease_read);
    }
}

// List 1 holds points 40 to 42. The result is a heading and its two guns, then a heading and its
// two greases, six lines in all. A gun or grease used by two points gets one line, and names stand
// here in full, unlike in the point's own record.
TEST_F(MeasNodeTest, ShoppingListOfASurveyListStaysWithinTheCallersArray)
{
    exec_sql(db,
             "insert into tbl_mast_grease values (1, 'Lithium complex EP2'), (2, 'Polyurea');"
             "insert into tbl_mast_greasegun values (4, 'GUN-LONG-NAME', 1.5), (5, 'G2', 0.8);"
             "insert into tbl_mast_categorydetail (node_id, soft_id, grease_id, greasegun_id, max_grease_qty) values "
             "(40, '0x0222', 1, 4, 12), (41, '0x0222', 1, 5, 8), (42, '0x0222', 2, 5, 5), (43, '0x020A', null, "
             "null, null);"
             "insert into tbl_mast_listnodes values (1, 1, 40, 1), (2, 1, 41, 2), (3, 1, 42, 3), (4, 2, 43, 1);");
    ShoppingListLine lines[8];
    ASSERT_EQ(GetOverallLubeInfo(1, lines, 8, "Grease guns", "Grease", db), 6);
    EXPECT_EQ(lines[0].kind, 0);
    EXPECT_STREQ(lines[0].text, "Grease guns");
    EXPECT_STREQ(lines[1].text, "G2");
    // G2 comes first although its id is the higher one and the first point of the list uses the
    // other gun.
    EXPECT_STREQ(lines[2].text, "GUN-LONG-NAME");
    EXPECT_STREQ(lines[3].text, "Grease");
    EXPECT_EQ(lines[4].kind, 2);
    EXPECT_STREQ(lines[4].text, "Lithium complex EP2");
    // Points 40 and 41 use the same grease, so their quantities are added: 12 + 8 = 20.
    EXPECT_EQ(lines[4].quantity, 20);
    EXPECT_STREQ(lines[5].text, "Polyurea");
    EXPECT_EQ(lines[5].quantity, 5);

    ShoppingListLine few[3];
    ShoppingListLine guard{};
    guard.kind = 99;
    // The same list needs six lines; with room for three the call stops there and returns the
    // number it filled in.
    EXPECT_EQ(GetOverallLubeInfo(1, few, 3, "Grease guns", "Grease", db), 3);
    EXPECT_EQ(guard.kind, 99);
    // List 2 has only point 43, whose grease and gun are null, so nothing follows either heading.
    EXPECT_EQ(GetOverallLubeInfo(2, lines, 8, "Grease guns", "Grease", db), 2);  // headings only
}

// Nothing keeps a node from having two settings rows, and the two views then disagree. The
// category detail reads both, returns 2 and ends with the later row's 0x030A; the measure node
// keeps the first row's 0x020A.
TEST_F(MeasNodeTest, TwoSettingsRowsForOneNode)
{
    exec_sql(db, "insert into tbl_mast_categorydetail (node_id, soft_id) values (20, '0x020A'), (20, '0x030A');");
    CategoryDetail d{};
    EXPECT_EQ(CategoryDetail_GetDetailOnNodeID(20, &d, db), 2);
    EXPECT_EQ(d.soft_id, 0x030Au);
    MeasureNode m{};
    ASSERT_EQ(MeasNode_GetMeasureNode(20, &m, db), 0);
    EXPECT_EQ(m.soft_id, 0x020Au);
}

// Ids of new points start at 10000. With 250 as the highest id in the tree the point gets 10000;
// with 10007 it gets the next one, 10008.
TEST_F(MeasNodeTest, NewPointsTakeIdTenThousandOrTheNextAutomaticId)
{
    struct Case {
        const char* highest;
        int32_t expected_id;
    } cases[] = {
        {"insert into tbl_mast_nodes values (250, 'x', 2, 1, 2);", 10000},
        {"insert into tbl_mast_nodes values (10007, 'x', 2, 1, 2);", 10008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_id);
        // TREE also inserts the PC information row, so that table has to be emptied along with the
        // nodes and the settings.
        exec_sql(
            db,
            std::string(
                "delete from tbl_mast_nodes; delete from tbl_mast_categorydetail; delete from tbl_pc_information;") +
                TREE + c.highest);
        testing::internal::CaptureStdout();
        ASSERT_EQ(createEPNodeForSensor(2, "QORDANode", 0x020A, 0, db), 0);
        testing::internal::GetCapturedStdout();
        NodeRecord node{};
        ASSERT_EQ(getNode(c.expected_id, db, &node), 0);
        // The node is named after its sensor type, not after the "QORDANode" passed to the call.
        EXPECT_STREQ(node.node_name, "Sonvek50(ST-Ht)");
        EXPECT_EQ(node.node_parentid, 2);
        EXPECT_EQ(node.node_key, EndPointNode);
        MeasureNode m{};
        ASSERT_EQ(MeasNode_GetMeasureNode(c.expected_id, &m, db), 0);
        EXPECT_EQ(m.soft_id, 0x020Au);
        int64_t found = 0;
        // Finds the point again by its parent, sensor type and node key. The result is the number
        // of matches, and the id comes back through the first argument.
        EXPECT_EQ(getMeasurementNodeIdForNode(&found, 2, 0x020A, EndPointNode, db), 1);
        EXPECT_EQ(found, c.expected_id);
    }
}

TEST_F(MeasNodeTest, NoPointForAnUnknownSensorOrAnEmptyTree)
{
    long nodes = count("tbl_mast_nodes");
    // A sensor type without a short name is refused with -2 before a row is written to either
    // table.
    EXPECT_EQ(createEPNodeForSensor(2, "QORDANode", 0x0D01, 0, db), -2);
    EXPECT_STREQ(getSensorTypeShortName(0x0D01), "");
    EXPECT_EQ(count("tbl_mast_nodes"), nodes);
    EXPECT_EQ(count("tbl_mast_categorydetail"), 0);

    exec_sql(db, "delete from tbl_mast_nodes;");
    // With no nodes at all the call returns 1, a positive failure, so a caller that tests only for
    // negative results would miss it.
    EXPECT_EQ(createEPNodeForSensor(2, "QORDANode", 0x020A, 0, db), 1);
    EXPECT_EQ(count("tbl_mast_nodes"), 0);
}

// A point is created with its settings row or not at all, whether the
// instrument owns the storage or the PC holds it.
TEST_F(MeasNodeTest, APointIsCreatedWithItsSettingsRowOrNotAtAll)
{
    // The survey call takes a template. This one names node 2, which has no settings row of its
    // own.
    MeasureNode templ{};
    templ.node_id = 2;
    // Four rounds: storage owned (0) or lent (2), each with the sensor call and the survey call.
    // Each round begins with a rebuilt database, so the counts and the id 10000 hold in all four.
    for (int mode : {0, 2}) {
        for (bool survey : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (survey ? " survey" : " sensor"));
            rebuild_database();
            exec_sql(db, TREE);
            if (mode == 2)
                lend_storage();
            // The trigger lets the node insert through and stops the settings insert that follows
            // it, which is the moment when half a point could remain.
            exec_sql(db, REFUSE_SETTINGS);
            testing::internal::CaptureStdout();
            int rc = survey ? createEPNode_survey(2, "QORDANode", 0x030A, 1, templ, db)
                            : createEPNodeForSensor(2, "QORDANode", 0x030A, 0, db);
            std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(rc, -1);
            EXPECT_NE(out.find("insert query failed."), std::string::npos);
            // Still the root and the position only: the node row that was already inserted has
            // been taken back.
            EXPECT_EQ(count("tbl_mast_nodes"), 2);
            EXPECT_EQ(count("tbl_mast_categorydetail"), 0);

            // With the trigger gone the same call succeeds and gets id 10000, so the failed
            // attempt has not used up the id.
            exec_sql(db, "drop trigger refuse;");
            testing::internal::CaptureStdout();
            rc = survey ? createEPNode_survey(2, "QORDANode", 0x030A, 1, templ, db)
                        : createEPNodeForSensor(2, "QORDANode", 0x030A, 0, db);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(count("tbl_mast_nodes"), 3);
            EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_categorydetail where node_id=10000;"), 1);
            // The second round of mode 2 rebuilds the database before it lends the storage, and
            // has to find mode 0 again for that.
            if (mode == 2)
                dbAccessMode = 0;
        }
    }
}

TEST_F(MeasNodeTest, ASurveyPointCopiesTheTemplatesGreasingFromVersionSeventeen)
{
    exec_sql(db,
             "insert into tbl_mast_nodes values (20, 'template', 2, 2, 1);"
             "insert into tbl_mast_categorydetail (node_id, cat_intervel, intervel_type, soft_id, filter, mixer, "
             "recordtime, samplerate, grease_id, greasegun_id, max_grease_qty, churning_time) values "
             "(20, 2, 1, '0x020A', 4, 1, 10, 2, 3, 5, 12, null);");
    MeasureNode templ{};
    // The timed settings reach the new point through this record, which is loaded from the
    // template's own row.
    ASSERT_EQ(MeasNode_GetMeasureNode(20, &templ, db), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(createEPNode_survey(2, "QORDANode", 0x030A, 1, templ, db), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("createCategoryDetail_survey: id: 10000"), std::string::npos);
    // Only the soft id comes from the call; the rest equals the template's row. Its null
    // churning_time is copied as null and not replaced by the default of 2 that a read would give.
    EXPECT_EQ(query_text(db,
                         "select soft_id || ' ' || filter || ' ' || mixer || ' ' || recordtime || ' ' || samplerate "
                         "|| ' ' || cat_intervel || ' ' || intervel_type || ' ' || grease_id || ' ' || "
                         "greasegun_id || ' ' || max_grease_qty || ' ' || ifnull(churning_time, 'NULL') from "
                         "tbl_mast_categorydetail where node_id=10000;"),
              "0x030A 4 1 10 2 2 1 3 5 12 NULL");

    // A database of version 13 gets the timed settings only.
    exec_sql(db, "update tbl_pc_information set sqlite=13;");
    testing::internal::CaptureStdout();
    // The point made above already has id 10000, so this one gets 10001.
    ASSERT_EQ(createEPNode_survey(2, "QORDANode", 0x040A, 1, templ, db), 0);
    testing::internal::GetCapturedStdout();
    // The filter of 4 is still copied from the template, while the grease stays null.
    EXPECT_EQ(query_text(db,
                         "select ifnull(grease_id, 'NULL') || ' ' || filter from tbl_mast_categorydetail where "
                         "node_id=10001;"),
              "NULL 4");
    // The global holds the version changed just above, so it is read from the database again when
    // a point is created and not kept from the first call.
    EXPECT_EQ(pcInformation.sqlite, 13);
}

}  // namespace

namespace {

TEST_F(MeasNodeTest, WhileLentTheTreeAndSettingsReadsUseConnectionsOfTheirOwn)
{
    exec_sql(db,
             "insert into tbl_mast_categorydetail (node_id, soft_id, filter) values (2, '0x020A', 4);"
             "insert into tbl_mast_grease values (1, 'Lithium');");
    // The rows are inserted before the storage is lent. From here on each call has to open the
    // file by its path; a call through the shared connection would look in the other file that the
    // last check names.
    lend_storage();
    NodeRecord node{};
    EXPECT_EQ(getNode(2, db, &node), 0);
    EXPECT_STREQ(node.node_name, "position");
    int64_t ids[4] = {};
    EXPECT_EQ(scanChildNodeTree(1, db, ids, 4), 1);
    EXPECT_EQ(getLatestNodeId(db), 2);
    MeasureNode m{};
    EXPECT_EQ(MeasNode_GetMeasureNode(2, &m, db), 0);
    EXPECT_EQ(m.filter, 4);
    LubMeasureNode lub{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(MeasNode_GetLubMeasureNode(2, &lub, db), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(MeasNode_UpdateVolumeSensivity(2, 25, 33.0f, db), 0);
    // The update ran on a connection of its own, and this later read finds its value in the file.
    EXPECT_EQ(query_int(db, "select volume from tbl_mast_categorydetail where node_id=2;"), 25);
    // The file of the shared connection saw none of it.
    EXPECT_EQ(query_int("/home/other.db", "select count(*) from sqlite_master;"), 1);
}

}  // namespace

namespace {

// This loader is less strict than the one for measure nodes: it takes null in both interval
// columns. The last case puts texts in the sixth and seventh columns and is still accepted, so
// those two are not checked here.
TEST_F(MeasNodeTest, TheIntervalViewRefusesAWrongStorageClassAndNamesTheColumn)
{
    struct Case {
        const char* select;
        int result;
        // Part of the expected message. An empty text marks the row that must load without
        // printing anything.
        const char* line;
    } cases[] = {
        {"select 1, 2, 3, 4, '0x020A', 0.5, 1, 2, 3", -1, "should be >= 10 and not 9!"},
        {"select 1, 'n', 3, 4, '0x020A', 0.5, 1, 2, 3, 4", -1, "2nd column type isn't INTEGER!"},
        {"select 1, 2, 'i', 4, '0x020A', 0.5, 1, 2, 3, 4", -1, "Third column type isn't INTEGER/NULL!"},
        {"select 1, 2, 3, 4.5, '0x020A', 0.5, 1, 2, 3, 4", -1, "4th column type isn't INTEGER/NULL!"},
        {"select 1, 2, 3, 4, 522, 0.5, 1, 2, 3, 4", -1, "5th column type isn't STRING but type 1!"},
        {"select 1, 2, null, null, '0x0903', 'anything', 'x', 2, 3, 4", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        DbStatement st;
        ASSERT_EQ(st.prepare(sharedDbHandle, c.select), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st.stmt), SQLITE_ROW);
        CategoryDetail d{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(CategoryDetail_LoadFromRow(st.stmt, &d), c.result);
        std::string out = testing::internal::GetCapturedStdout();
        if (c.line[0]) {
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        } else {
            // An accepted row prints nothing, and its two null intervals read as 0 and -1, as they
            // do through the full query.
            EXPECT_EQ(out, "");
            EXPECT_EQ(d.cat_intervel, 0);
            EXPECT_EQ(d.intervel_type, -1);
            EXPECT_EQ(d.soft_id, 0x0903u);
        }
    }
}

}  // namespace

namespace {

// Another writer adds a node with a higher id right after the point's node
// row (here a trigger stands in for it): the settings row still belongs to
// the point's own node, not to the highest id in the table.
TEST_F(MeasNodeTest, TheSettingsRowGoesToTheIdTheNodeInsertGot)
{
    // The point gets 10000 and the trigger at once adds 10100. Looking up the highest id after the
    // insert would attach the settings to node 10100.
    exec_sql(db,
             "create trigger other_writer after insert on tbl_mast_nodes when new.node_key = 2 begin "
             "insert into tbl_mast_nodes values (new.node_id + 100, 'other', 1, 1, 9); end;");
    testing::internal::CaptureStdout();
    ASSERT_EQ(createEPNodeForSensor(2, "QORDANode", 0x020A, 0, db), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(query_int(db, "select max(node_id) from tbl_mast_nodes;"), 10100);
    // The list of ids is just "10000", so there is one settings row and it belongs to the point.
    EXPECT_EQ(query_text(db, "select group_concat(node_id) from tbl_mast_categorydetail;"), "10000");
    int64_t found = 0;
    EXPECT_EQ(getMeasurementNodeIdForNode(&found, 2, 0x020A, EndPointNode, db), 1);
    EXPECT_EQ(found, 10000);
}

TEST_F(MeasNodeTest, ASettingsRowOfTheOlderLayoutKeepsEachValueInItsColumn)
{
    exec_sql(db, "drop table tbl_mast_categorydetail;");
    // The table is dropped and made again by the program's own call, so the columns tested are the
    // ones it creates.
    ASSERT_EQ(printed([&] { (void)createCategoryDetailTable(db); }), "table tbl_mast_categorydetail created.\n");
    // The result is kept outside the lambda, since printed() itself returns the captured output.
    int rc = 0;
    (void)printed([&] {
        // Every field gets a different value, 2 to 8 and 0.5, so two exchanged columns would
        // change the text compared below.
        rc = createCategoryDetailLegacy({.node_id = 2,
                                         .st_id = 3,
                                         .node_interval = 4,
                                         .softid = 0x020A,
                                         .emissivity = 0.5f,
                                         .filter = 5,
                                         .mixer = 6,
                                         .recordtime = 7,
                                         .samplerate = 8},
                                        db);
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(query_text(db,
                         "select node_id || ' ' || st_id || ' ' || node_interval || ' ' || soft_id || ' ' || "
                         "emissivity || ' ' || filter || ' ' || mixer || ' ' || recordtime || ' ' || samplerate "
                         "from tbl_mast_categorydetail;"),
              "2 3 4 0x020A 0.5 5 6 7 8");
    // An emissivity that is not a number is stored as NULL.
    (void)printed([&] { rc = createCategoryDetailLegacy({.node_id = 9, .softid = 0x020A}, db); });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(query_text(db, "select emissivity from tbl_mast_categorydetail where node_id=9;"), "NULL");
}

}  // namespace
