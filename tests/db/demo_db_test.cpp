// The demo route database: the sqlite3 tool opens it, every loader reads
// it without a refusal, and the instrument's start-up uses it.
#include "tools/demo_db.h"

#include "db/brisel_measurement.h"
#include "db/brisel_operator.h"
#include "db/brisel_survey.h"
#include "db/deviceinfo.h"
#include "db/measnode.h"
#include "db/node.h"
#include "db/acceleroextended.h"
#include "db/accelerobasic.h"
#include "db/events.h"
#include "db/humiditybasic.h"
#include "db/massflowbasic.h"
#include "db/operators.h"
#include "db/rpmbasic.h"
#include "db/survey.h"
#include "db/tanktest.h"
#include "db/tempbasic.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db/units.h"
#include "db/table_rows.h"
#include "db/wavefile.h"
#include "db_fixture.h"
#include "store/alarm_check.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// Returns everything the command writes to standard output. Its exit status is dropped, and a
// failed popen gives "", so callers compare the text: a tool that cannot run yields no output and
// the comparison fails.
std::string run_command(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    // fgets keeps the newline and hands over at most 255 characters at a time. Appending the
    // pieces puts longer lines together again, and expected texts must end in "\n".
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

// True when captured output holds one of three refusal texts. The match is case sensitive and
// takes the texts as they stand, so rewording a message in a loader would make this check pass
// without testing anything.
bool refused(const std::string& out)
{
    return out.find("Cannot parse") != std::string::npos || out.find("Not allowed") != std::string::npos ||
        out.find("could not parse") != std::string::npos;
}

// Characters of a UTF-8 text: its bytes less the continuation bytes.
size_t utf8_characters(const char* text)
{
    // A continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 and adds 0; any
    // other byte starts a character and adds 1. "Dupré" has 6 bytes, the last two C3 A9: C3
    // counts, A9 does not, which gives 5.
    size_t n = 0;
    for (const char* p = text; *p; ++p)
        n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return n;
}

// Unlike DbTest this fixture makes and opens no database. Each test creates the file it needs,
// sets the access mode and active path before db_open_shared, and closes the shared connection
// itself, since there is no TearDown to do it.
class DemoDbTest : public ::testing::Test {
protected:
    // Host directory that stands for the instrument's file system. Tests that start the whole
    // instrument pass it on in InstrumentRun, so that the run finds the files the test prepared.
    std::string root;
    void SetUp() override
    {
        // A fixed zone keeps local times the same on every machine; tzset makes the C library take
        // up the changed variable.
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
        sim_reset();
        // The running test's name goes into the directory name, so tests do not find each other's
        // databases.
        root = test_root(std::string("demo-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        sim_set_root(root);
    }
};

// Checks the file from outside the program with the sqlite3 command line tool, which must be
// installed, then checks that an existing database is not replaced.
TEST_F(DemoDbTest, TheSqliteToolOpensIt)
{
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    // The shell needs the real host path, while exec_sql and query_int take the instrument path
    // and map it themselves.
    std::string file = board_path(ROUTE_DB_PATH);
    EXPECT_EQ(run_command("sqlite3 '" + file + "' 'pragma integrity_check;'"), "ok\n");
    EXPECT_EQ(run_command("sqlite3 '" + file + "' 'select sqlite from tbl_pc_information;'"), "17\n");
    // Present already: left as it is.
    exec_sql(ROUTE_DB_PATH, "create table marker (x);");
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    // The marker table is not part of the demo, so it would be gone had the second call built the
    // file anew.
    EXPECT_EQ(query_int(ROUTE_DB_PATH, "select count(*) from sqlite_master where name='marker';"), 1);
    // The two entry points differ on an existing file: ensure accepts it and returns 0, create
    // refuses it with -1.
    EXPECT_EQ(demo_db_create(file.c_str()), -1);
}

// The PC application writes every text in UTF-8 (the instrument converts
// what it shows): so does the demo, accented names included.
TEST_F(DemoDbTest, ItsTextsAreUtf8AsThePcApplicationWritesThem)
{
    // Reads the stored bytes over a plain connection instead of through the loaders, whose results
    // may already be converted: the narrative checked further down arrives in cp1252.
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(board_path(ROUTE_DB_PATH).c_str(), &db), SQLITE_OK);
    // The table names are collected first, and the block ends that statement's lifetime before the
    // tables themselves are read.
    std::vector<std::string> tables;
    {
        DbStatement st;
        ASSERT_EQ(st.prepare(db, "select name from sqlite_master where type = 'table';"), SQLITE_OK);
        while (sqlite3_step(st.stmt) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0)));
    }
    int texts = 0;
    for (const std::string& table : tables) {
        DbStatement st;
        // A table name cannot be bound as a parameter, so it is joined into the SQL. The names
        // come from sqlite_master, which makes tables added to the demo later part of the test
        // without a change here.
        ASSERT_EQ(st.prepare(db, ("select * from " + table + ";").c_str()), SQLITE_OK);
        while (sqlite3_step(st.stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st.stmt); ++c) {
                // SQLite keeps the type with each value, not with the column, so it is asked for
                // in every row. Numbers and NULL are passed over.
                if (sqlite3_column_type(st.stmt, c) != SQLITE_TEXT)
                    continue;
                ++texts;
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, c));
                // cp1252 takes one byte for each character, so the converted length must equal the
                // character count: "Entrée palier" is 14 bytes in UTF-8, 13 characters, and 13
                // bytes here. The buffer limits a text to 255 characters; a longer one would fail
                // the comparison.
                char out[256];
                db_utf8_to_cp1252(text, strlen(text), out, sizeof out);
                // Every character converts: nothing is cut short.
                EXPECT_EQ(strlen(out), utf8_characters(text)) << table << ": " << text;
            }
        }
    }
    sqlite3_close(db);
    // Without this lower bound the loop would also pass on a database with empty tables.
    EXPECT_GT(texts, 100);
    // hex() compares the bytes themselves, whatever the encoding of this source file: é must be
    // stored as C3A9, where cp1252 would give E9.
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select hex(op_name) from tbl_mast_operators where op_id = 2;"),
              "4A65616E2044757072C3A9");  // "Jean Dupré"
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select hex(node_name) from tbl_mast_nodes where node_id = 9;"),
              "456E7472C3A9652070616C696572");  // "Entrée palier"
}

// Walks the node tree from the root and loads each node it reaches, the settings of each end point
// and its basic ultrasound measurements. Return codes are checked on the way, the captured output
// at the end.
TEST_F(DemoDbTest, EveryRowLoadsWithoutARefusal)
{
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    dbAccessMode = 0;
    db_set_active_path(ROUTE_DB_PATH);
    ASSERT_EQ(db_open_shared("test"), 0);
    const char* db = ROUTE_DB_PATH;

    testing::internal::CaptureStdout();
    PcInformation info{};
    EXPECT_EQ(getPcInforation(db, &info), 0);
    NodeRecord root_node{};
    EXPECT_EQ(getRootNodes(&root_node, db), 0);
    // Walk the tree from the root: every node loads, every end point has
    // its settings, the internal sensor has points.
    std::set<uint32_t> kinds;
    int end_points = 0, levels = 0;
    // Node ids still to be expanded, each with its depth; the root has depth 0. Taking from the
    // back makes the walk depth first. Visited nodes are not remembered, so the tree must be free
    // of cycles.
    std::vector<std::pair<int32_t, int>> stack = {{root_node.node_id, 0}};
    while (!stack.empty()) {
        auto [id, depth] = stack.back();
        stack.pop_back();
        // Only nodes that are not end points are pushed, so this is the depth of the deepest inner
        // node. The check for at least 3 asks for three inner levels below the root, end points
        // not counted.
        levels = std::max(levels, depth);
        int64_t ids[32];
        int n = scanChildNodeTree(id, db, ids, 32);
        // The child ids are read from ids[1] to ids[n]; entry 0 is not used. A node in the demo
        // may therefore have at most 31 children before this array must grow.
        for (int i = 1; i <= n; ++i) {
            NodeRecord child{};
            EXPECT_EQ(getNode(ids[i], db, &child), 0);
            if (child.node_key == EndPointNode) {
                MeasureNode m{};
                EXPECT_EQ(MeasNode_GetMeasureNode(child.node_id, &m, db), 0) << child.node_id;
                // Keeps only the third hex digit, the group of the sensor: 0x020A and 0x0201 both
                // become 0x200.
                kinds.insert(m.soft_id & 0xF00);
                if (m.soft_id == 0x020A)
                    ++end_points;
                // Measurements are numbered from 1 within their node. An end point for which the
                // scan gives 0 skips the loop, so having none is no failure.
                for (int k = 1; k <= scanUltraBasicMeasTree(child.node_id, db); ++k) {
                    UltraBasicMeasurement u{};
                    EXPECT_EQ(getUltraBasicMeasFromTree(child.node_id, k, db, &u), 0);
                }
            } else {
                stack.push_back({child.node_id, depth + 1});
            }
        }
    }
    LubMeasureNode lub{};
    EXPECT_EQ(MeasNode_GetLubMeasureNode(103, &lub, db), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(refused(out)) << out;
    EXPECT_EQ(info.sqlite, 17);
    EXPECT_GE(levels, 3);
    EXPECT_GE(end_points, 2);
    // An exact set: a group missing from the demo fails the test, and so does a new one until it
    // is listed here.
    EXPECT_EQ(kinds, (std::set<uint32_t>{0x200, 0x300, 0x400, 0x800, 0x900, 0xA00, 0xB00, 0xC00, 0xE00}));
    EXPECT_STREQ(lub.greasegun_name, "GG-01");
    EXPECT_EQ(MeasUltraBasic_GetTotal(db), 5);
    EXPECT_EQ(db_close_shared(), SQLITE_OK);
}

// Makes the same calls twice: with mode 0 over the open shared connection, then with mode 2 while
// the shared connection is closed, so that each call has to manage without it. The results must be
// the same.
TEST_F(DemoDbTest, EveryTableModuleReadsItInEitherAccessMode)
{
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    const char* db = ROUTE_DB_PATH;
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        dbAccessMode = mode;
        db_set_active_path(ROUTE_DB_PATH);
        if (mode == 0) {
            ASSERT_EQ(db_open_shared("test"), 0);
        }
        // Results are checked after the capture, which also takes gtest's own lines.
        std::vector<std::pair<std::string, std::pair<long, long>>> results;
        testing::internal::CaptureStdout();
        // Each entry holds the call as text, the value it returned and the value expected, so a
        // failure after the capture still names its call.
        results.push_back({"getPcInforation(db, &pcInformation)", {getPcInforation(db, &pcInformation), 0}});
        UltraExtendedMeasurement ue{};
        results.push_back({"MeasUltraExtended_GetChildFromParent(102, 2, db, &ue)",
                           {MeasUltraExtended_GetChildFromParent(102, 2, db, &ue), 0}});
        WaveFileRecord w{};
        // Uses the mes_id that the call before has loaded into ue, so these two must stay in this
        // order.
        results.push_back({"MeasWave_getItemOnMeasID(ue.mes_id, 102, db, &w)",
                           {MeasWave_getItemOnMeasID(ue.mes_id, 102, db, &w), 0}});
        results.push_back({"MeasWave_getNextID(db)", {MeasWave_getNextID(db), 4}});
        TempMeasurement tm{};
        results.push_back({"getTempMeasFromTree(107, 2, db, &tm)", {getTempMeasFromTree(107, 2, db, &tm), 0}});
        RpmMeasurement rm{};
        results.push_back({"getRpmMeasurement(108, db, &rm)", {getRpmMeasurement(108, db, &rm), 0}});
        HumidityMeasurement hm{};
        results.push_back({"getHumidityMeasurement(110, db, &hm)", {getHumidityMeasurement(110, db, &hm), 0}});
        MassflowMeasurement mm{};
        results.push_back({"getmassflowMeasurement(112, db, &mm)", {getmassflowMeasurement(112, db, &mm), 0}});
        AcceleroBasicMeasurement ab{};
        results.push_back(
            {"getAcceleroBasicMeasurement(104, db, &ab)", {getAcceleroBasicMeasurement(104, db, &ab), 0}});
        AcceleroExtendedMeasurement ae{};
        results.push_back({"MeasAcceleroExtended_GetChildFromParent(105, 1, db, &ae)",
                           {MeasAcceleroExtended_GetChildFromParent(105, 1, db, &ae), 0}});
        results.push_back({"UserList_GetCount(db)", {UserList_GetCount(db), 3}});
        OperatorRecord op{};
        results.push_back({"UserList_getItem(2, db, &op)", {UserList_getItem(2, db, &op), 0}});
        int32_t last = 0;
        results.push_back(
            {"UserList_getLatestLogBookOperatorID(&last, db)", {UserList_getLatestLogBookOperatorID(&last, db), 0}});
        int32_t nar[100];
        results.push_back({"scanForNarratives(db, nar, 100)", {scanForNarratives(db, nar, 100), 6}});
        NarrativeRecord n{};
        // Return values differ between modules: here and in getUnitSetting success is 1, in the
        // loaders above it is 0, and the scans return a count.
        results.push_back({"getNarrativeFromTable(4, db, &n)", {getNarrativeFromTable(4, db, &n), 1}});
        UnitSetting unit{};
        results.push_back({"getUnitSetting(3, db, &unit)", {getUnitSetting(3, db, &unit), 1}});
        SurveyList list{};
        results.push_back({"MeasSurveyList_getItem(1, &list, db)", {MeasSurveyList_getItem(1, &list, db), 0}});
        int due = 0;
        int32_t ids[10];
        // Two items of survey 1 are due. Their ids, 2 and 4, are checked after the capture.
        results.push_back({"MeasSurvey_ScanConditionalTree(1, &due, 10, ids, db)",
                           {MeasSurvey_ScanConditionalTree(1, &due, 10, ids, db), 2}});
        char texts[7][30];
        results.push_back({"MeasSurvey_GetPhysicalPointDescriptionStrings(1, 0, texts, db)",
                           {MeasSurvey_GetPhysicalPointDescriptionStrings(1, 0, texts, db), 5}});
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(refused(out)) << out;
        for (const auto& [what, r] : results)
            EXPECT_EQ(r.first, r.second) << what;
        EXPECT_EQ(last, 2);
        // The loader delivers cp1252, where é is the single byte E9. The literal is split because
        // a hex escape takes in every hex digit that follows: "\xE9e" would be read as one number,
        // E9E.
        EXPECT_STREQ(n.text,
                     "Temp\xE9"
                     "rature \xE9"
                     "lev\xE9"
                     "e");
        EXPECT_STREQ(unit.unit_text, "g");
        EXPECT_EQ(ids[0], 2);
        EXPECT_EQ(ids[1], 4);
        if (mode == 0) {
            EXPECT_EQ(db_close_shared(), SQLITE_OK);
        }
    }
    // The mode is a global that outlives the test, so it must not stay at 2 for the next one.
    dbAccessMode = 0;
}

TEST_F(DemoDbTest, TheInternalSensorsPointsCarryRmsThresholds)
{
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    dbAccessMode = 0;
    db_set_active_path(ROUTE_DB_PATH);
    ASSERT_EQ(db_open_shared("test"), 0);
    const char* db = ROUTE_DB_PATH;
    // One reading and the alarm it must raise; detail is empty where none is expected. The limit
    // itself does not count as exceeded for the absolute thresholds: node 101 stays quiet at 40.0
    // and alerts at 45.0.
    struct Case {
        int32_t node;
        float rms;
        AlarmResultLevel level;
        const char* detail;
    } cases[] = {
        {101, 40.0f, AlarmNone, ""},
        {101, 45.0f, AlarmAlert, "Abs RMS Alert > 40.0"},
        {106, 55.0f, AlarmWarning, "Abs RMS Warning > 50.0"},
        {111, 61.0f, AlarmDanger, "Abs RMS Danger > 60.0"},
        {111, 22.0f, AlarmNone, ""},
        {107, 81.0f, AlarmDanger, "Temperature 81.0 > 80.0"},  // the safe zone of the infrared point
        {107, -20.0f, AlarmNone, ""},  // open below
        {109, 31.5f, AlarmWarning, "Rel RMS Increasing > 31.5"},  // kept value 25.0, 6 dB up
    };
    testing::internal::CaptureStdout();
    // Results are kept in the order of cases and compared by index once the capture has ended, so
    // that failure messages are not swallowed.
    std::vector<std::pair<AlarmResultLevel, std::string>> got;
    std::string title;
    for (const Case& c : cases) {
        // Cleared for every case so no text carries over from the one before. Their length must
        // match the size of 30 passed in the answer.
        char detail[30] = "", t[30] = "";
        AlarmResultLevel level = AlarmNone;
        (void)CheckTriggeredAlarmForNodeID({
            .node_id = c.node,
            .values = {.rms = c.rms, .peak = c.rms + 5, .crest = 1.2f, .realpeak = c.rms + 6, .speed = -500.0f},
            .time = static_cast<int32_t>(board_time()),
            .answer = {.level = &level, .size = 30, .detail = detail, .title = t},
            .path = db,
        });
        // The detail text counts only with an alarm; what the buffer holds without one is left
        // untested.
        got.push_back({level, level == AlarmNone ? "" : detail});
        // Only the reading of 45.0 on node 101 gets here, so the title checked below belongs to
        // that alert.
        if (c.node == 101 && level != AlarmNone)
            title = t;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(refused(out)) << out;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, cases[i].level) << cases[i].node << " " << cases[i].rms;
        EXPECT_EQ(got[i].second, cases[i].detail) << cases[i].node << " " << cases[i].rms;
    }
    EXPECT_EQ(title, "Bearing RMS");
    EXPECT_EQ(db_close_shared(), SQLITE_OK);
}

// The survey lists: the greasing round needs two greases and two guns
// (12 g of Lithium EP2 for each of its two lubrication points);
// the full round holds a point of every kind survey mode measures, and a
// conditional survey of it finds some due and some not.
TEST_F(DemoDbTest, TheSurveyListsCoverEveryKindAndTwoGreases)
{
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    dbAccessMode = 0;
    db_set_active_path(ROUTE_DB_PATH);
    ASSERT_EQ(db_open_shared("test"), 0);
    const char* db = ROUTE_DB_PATH;
    testing::internal::CaptureStdout();
    ShoppingListLine lines[20]{};
    const int n = GetOverallLubeInfo(2, lines, 20, "TOOLS", "LUBRICANTS", db);
    std::vector<std::string> texts;
    // Each line becomes "kind text quantity", so one comparison covers content and order, and a
    // failure prints the whole list.
    for (int i = 0; i < n; ++i)
        texts.push_back(std::to_string(lines[i].kind) + " " + lines[i].text + " " + std::to_string(lines[i].quantity));
    std::set<uint32_t> kinds;
    int total = 0;
    int32_t ids[20]{};
    // The return value is the number of ids to read from the array, while total is reported apart
    // from it and checked on its own below.
    const int stored = MeasSurvey_ScanTree(3, &total, 20, ids, db);
    for (int i = 0; i < stored; ++i) {
        SurveyItem item{};
        MeasureNode m{};
        // Goes from survey item to node to sensor settings. The second lookup runs only when the
        // first has filled item; an item that fails to load shows up as a missing kind below.
        if (MeasSurvey_getSurveyItemOnID(ids[i], &item, db) == 0 && MeasNode_GetMeasureNode(item.node_id, &m, db) == 0)
            kinds.insert(m.soft_id);
    }
    int due = 0;
    int32_t due_ids[20]{};
    (void)MeasSurvey_ScanConditionalTree(3, &due, 20, due_ids, db);
    // Ends the capture so that the checks below can print; the text itself is not used.
    testing::internal::GetCapturedStdout();
    // Kind 0 is a heading with the caption passed in, kind 1 a grease gun, kind 2 a grease with
    // its amount. Amounts of the same grease are added up: two points of 12 g give 24.
    const std::vector<std::string> expected = {"0 TOOLS 0",      "1 GG-01 0",        "1 GG-02 0",
                                               "0 LUBRICANTS 0", "2 Lithium EP2 24", "2 Polyurea HT 8"};
    EXPECT_EQ(texts, expected);
    // Here the full soft_id counts, so 0x020A and 0x0201 are two kinds. Ten kinds against a total
    // of ten means that no kind occurs twice.
    EXPECT_EQ(kinds,
              (std::set<uint32_t>{0x020A, 0x030A, 0x0406, 0x0903, 0x0802, 0x0201, 0x0B01, 0x0A02, 0x0C01, 0x0E01}));
    EXPECT_EQ(total, 10);
    EXPECT_GT(due, 0);
    EXPECT_LT(due, 10);
    EXPECT_EQ(db_close_shared(), SQLITE_OK);
}

// First loads the tank test records through the shared connection, then starts the whole
// instrument on the same root and checks that it picks this database.
TEST_F(DemoDbTest, TheTankTestDatabaseLoads)
{
    ASSERT_EQ(demo_db_ensure_tank_test_database(), 0);
    const char* tank = TANKTEST_DB_PATH;
    dbAccessMode = 0;
    db_set_active_path(tank);
    ASSERT_EQ(db_open_shared("test"), 0);
    testing::internal::CaptureStdout();
    UltraBasicMeasurement m{};
    EXPECT_EQ(getQvkRefBasicMeasFromTree(31, 1, tank, &m), 0);
    EXPECT_EQ(getQvkTestSummaryMeasFromTree(32, 1, tank, &m), 0);
    EXPECT_DOUBLE_EQ(MeasQvkInterval_Records(32, tank), 3.0);
    EXPECT_DOUBLE_EQ(MeasQvkInterval_Timespan(32, tank), 10.0);
    EXPECT_EQ(getLastQvkIntervalSummaryId(tank), 1);
    EXPECT_EQ(getNodeKey(32, tank), QvkIntervalNode);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(refused(out)) << out;
    // The test lets go of the file before the instrument opens it in the run below.
    EXPECT_EQ(db_close_shared(), SQLITE_OK);

    InstrumentRun run;
    run.root = root;
    // This file selects the configuration, so it must be written before the run starts.
    write_file(root + "/uboot/qordavariant", "tank_test\n");
    run.until_s = 2;
    run_instrument(run);
    EXPECT_NE(run.out.find("Database name: /home/tanktest.db\n"), std::string::npos) << run.out;
    EXPECT_FALSE(refused(run.out)) << run.out;
    EXPECT_EQ(run.out.find("Can't open database"), std::string::npos);
}

// The same survey row is read before and after updateDeviceInformationBrisel: the first read must
// fail and the second succeed, which ties the success to the added columns.
TEST_F(DemoDbTest, TheHatchTestDatabaseLoadsOnceItsSurveyColumnsAreAdded)
{
    ASSERT_EQ(demo_db_ensure_hatch_test_database(), 0);
    const char* hatch = BRISEL_DB_PATH;
    dbAccessMode = 0;
    db_set_active_path(hatch);
    ASSERT_EQ(db_open_shared("test"), 0);
    testing::internal::CaptureStdout();
    PcInformation pc{};
    ASSERT_EQ(getPcInforation(hatch, &pc), 0);
    EXPECT_GE(pc.sqlite, 2);
    BriselSurveyItem s{};
    EXPECT_EQ(BriselSurvey_getItem(1, hatch, &s), -1);  // 19 columns until the mode adds two
    EXPECT_EQ(updateDeviceInformationBrisel(hatch), 0);
    ASSERT_EQ(BriselSurvey_GetTotal(hatch), 2);
    ASSERT_EQ(BriselSurvey_getItem(1, hatch, &s), 0);
    EXPECT_EQ(s.functionalTestEnd, 1);
    ASSERT_EQ(BriselSurvey_getItem(2, hatch, &s), 0);
    EXPECT_EQ(s.functionalTestEnd, 0);
    int32_t ops[50];
    EXPECT_EQ(BriselOperator_GetTotal(hatch, ops, 50), 3);
    int32_t ids[1000];
    int n = BriselPanelInfo_ScanTree(2, hatch, ids, 1000);
    // Guards ids[n - 1] below. Unlike the child scan of the route tree, this one is read from
    // entry 0.
    ASSERT_GT(n, 0);
    BriselPanelInfoItem last{};
    ASSERT_EQ(BriselPanelInfo_getFromTree(0, ids[n - 1], hatch, &last), 0);
    EXPECT_EQ(last.spare2, 40);
    // The last panel is left half measured: it has an entry for BRISEL_OPEN_HATCH_IN but none for
    // BRISEL_OPEN_HATCH_OUT.
    EXPECT_GT(BriselMeasurement_CheckMeasurementExist(last.nrOfSubHatch, last.nrOfHatch, last.nrOfHold, 2,
                                                      BRISEL_OPEN_HATCH_IN, hatch),
              0);
    EXPECT_EQ(BriselMeasurement_CheckMeasurementExist(last.nrOfSubHatch, last.nrOfHatch, last.nrOfHold, 2,
                                                      BRISEL_OPEN_HATCH_OUT, hatch),
              0);
    std::set<int> types;
    // Overwrites the panel ids with measurement ids, which is possible because the last panel has
    // already been loaded.
    int m = BriselMeasurement_ScanTree(2, hatch, ids, 1000);
    for (int i = 0; i < m; ++i) {
        BriselMeasurementItem item{};
        ASSERT_EQ(BriselMeasurement_getFromTree(0, ids[i], hatch, &item), 0);
        types.insert(item.type);
    }
    EXPECT_GE(types.size(), 4u);
    EXPECT_EQ(query_int(hatch, "select count(*) from tbl_emmitter_coord;"), 4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(db_close_shared(), SQLITE_OK);
}

// Runs the whole start-up and shutdown on the demo database, then reads the device row back from
// the file over a separate connection.
TEST_F(DemoDbTest, StartUpReadsItAndRewritesTheDeviceRow)
{
    InstrumentRun run;
    run.root = root;
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    run.until_s = 3;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Database name: /home/dodezazo_qorda_mk2.db\n"), std::string::npos) << run.out;
    // Shows that the run got as far as closing the database in order, not just that it stopped.
    EXPECT_NE(run.out.find("database close OK!!!\n"), std::string::npos);
    EXPECT_EQ(run.out.find("Invalid database version"), std::string::npos);
    EXPECT_EQ(run.out.find("Can't open database"), std::string::npos);
    EXPECT_FALSE(refused(run.out)) << run.out;
    // Row count and firmware come back as one text. With a single row the firmware can only be
    // that row's, so "1 20375" also rules out a second row being added.
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select count(*) || ' ' || dev_firmware from tbl_device_information;"),
              "1 20375");
}

TEST_F(DemoDbTest, StartUpVersionRules)
{
    // The message depends on the version differing from 13, the device row does not: version 12
    // gives the message and still gets its row, version 1 gives the message and gets none, version
    // 13 gets the row without a message.
    struct Case {
        int version;
        bool device_row;
        bool message;
    } cases[] = {{12, true, true}, {1, false, true}, {13, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Every case has a root of its own, so a device row written in one is not counted in the
        // next.
        root = test_root("demo-version-" + std::to_string(c.version));
        sim_set_root(root);
        dbtest::make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        exec_sql(ROUTE_DB_PATH,
                 "insert into tbl_pc_information values (1, 3, 2, " + std::to_string(c.version) +
                     ", 0, 0, '2026-01-15 08:00:00');");
        InstrumentRun run;
        run.root = root;
        run.until_s = 2;
        run_instrument(run);
        // Compares found with expected, so the same line demands the message for 12 and 1 and its
        // absence for 13.
        EXPECT_EQ(run.out.find("Invalid database version. Must be 13 but is " + std::to_string(c.version) + "\n") !=
                      std::string::npos,
                  c.message)
            << run.out;
        EXPECT_EQ(query_int(ROUTE_DB_PATH, "select count(*) from tbl_device_information;"), c.device_row ? 1 : 0);
    }
}

TEST_F(DemoDbTest, TheTankTestConfigurationUsesItsOwnDatabase)
{
    write_file(root + "/uboot/qordavariant", "tank_test\n");
    dbtest::make_db(TANKTEST_DB_PATH, SQL_ROUTE_TABLES);
    // Version 5 would bring up the version message in the route configuration; the checks below
    // expect none here, and a device row all the same.
    exec_sql(TANKTEST_DB_PATH, "insert into tbl_pc_information values (1, 3, 2, 5, 0, 0, '2026-01-15 08:00:00');");
    InstrumentRun run;
    run.root = root;
    run.until_s = 2;
    run_instrument(run);
    EXPECT_NE(run.out.find("Database name: /home/tanktest.db\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Invalid database version"), std::string::npos);
    EXPECT_EQ(query_int(TANKTEST_DB_PATH, "select count(*) from tbl_device_information;"), 1);
}

}  // namespace
