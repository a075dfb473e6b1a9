// The demo route database: the sqlite3 tool opens it, every loader reads
// it without a refusal, and the instrument's start-up uses it.
#include "tools/demo_db.h"

#include "db/deviceinfo.h"
#include "db/measnode.h"
#include "db/node.h"
#include "db/ultrabasic.h"
#include "db_fixture.h"

#include <cstdio>
#include <set>
#include <string>

using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

std::string run_command(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

bool refused(const std::string& out)
{
    return out.find("Cannot parse") != std::string::npos || out.find("Not allowed") != std::string::npos ||
           out.find("could not parse") != std::string::npos;
}

class DemoDbTest : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
        sim_reset();
        root = test_root(std::string("demo-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        sim_set_root(root);
    }
};

TEST_F(DemoDbTest, TheSqliteToolOpensIt)
{
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    std::string file = board_path(ROUTE_DB_PATH);
    EXPECT_EQ(run_command("sqlite3 '" + file + "' 'pragma integrity_check;'"), "ok\n");
    EXPECT_EQ(run_command("sqlite3 '" + file + "' 'select sqlite from tbl_pc_information;'"), "17\n");
    // Present already: left as it is.
    exec_sql(ROUTE_DB_PATH, "create table marker (x);");
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    EXPECT_EQ(query_int(ROUTE_DB_PATH, "select count(*) from sqlite_master where name='marker';"), 1);
    EXPECT_EQ(demo_db_create(file.c_str()), -1);
}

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
    std::vector<std::pair<int32_t, int>> stack = {{root_node.node_id, 0}};
    while (!stack.empty()) {
        auto [id, depth] = stack.back();
        stack.pop_back();
        levels = std::max(levels, depth);
        int32_t ids[32];
        int n = scanChildNodeTree(id, db, ids, 32);
        for (int i = 1; i <= n; ++i) {
            NodeRecord child{};
            EXPECT_EQ(getNode(ids[i], db, &child), 0);
            if (child.node_key == EndPointNode) {
                MeasureNode m{};
                EXPECT_EQ(MeasNode_GetMeasureNode(child.node_id, &m, db), 0) << child.node_id;
                kinds.insert(m.soft_id & 0xF00);
                if (m.soft_id == 0x020A)
                    ++end_points;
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
    EXPECT_EQ(kinds, (std::set<uint32_t>{0x200, 0x300, 0x800, 0x900, 0xA00, 0xB00, 0xC00, 0xE00}));
    EXPECT_STREQ(lub.greasegun_name, "GG-01");
    EXPECT_EQ(MeasUltraBasic_GetTotal(db), 4);
    EXPECT_EQ(db_close_shared(), SQLITE_OK);
}

TEST_F(DemoDbTest, StartUpReadsItAndRewritesTheDeviceRow)
{
    InstrumentRun run;
    run.root = root;
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    run.until_s = 3;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Database name: /home/dodezazo_qorda_mk2.db\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("database close OK!!!\n"), std::string::npos);
    EXPECT_EQ(run.out.find("Invalid database version"), std::string::npos);
    EXPECT_EQ(run.out.find("Can't open database"), std::string::npos);
    EXPECT_FALSE(refused(run.out)) << run.out;
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select count(*) || ' ' || dev_firmware from tbl_device_information;"),
              "1 20375");
}

TEST_F(DemoDbTest, StartUpVersionRules)
{
    struct Case {
        int version;
        bool device_row;
        bool message;
    } cases[] = {{12, true, true}, {1, false, true}, {13, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        root = test_root("demo-version-" + std::to_string(c.version));
        sim_set_root(root);
        dbtest::make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        exec_sql(ROUTE_DB_PATH, "insert into tbl_pc_information values (1, 3, 2, " + std::to_string(c.version) +
                                    ", 0, 0, '2026-01-15 08:00:00');");
        InstrumentRun run;
        run.root = root;
        run.until_s = 2;
        run_instrument(run);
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
