// Device and PC information rows on real database files.
#include "db/deviceinfo.h"

#include "core/process.h"
#include "db/timestamp.h"
#include "db_fixture.h"

#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::make_db;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// Runs the PC and device information calls against a database file, with the globals that the
// device row is made from set to known values. The four numbers all differ, so a value written to
// the wrong column shows up in the compared text. The base class is set up before these globals
// and torn down after them.
class DeviceInfoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        saved_identity = board_identity_code;
        equipment_number = 1234;
        pcb_number = 77;
        fpga_version = 42;
        kernel_version = 26;
    }
    void TearDown() override
    {
        board_identity_code = saved_identity;
        // These four go back to zero and not to what they held before. Only the identity is saved
        // and restored.
        equipment_number = pcb_number = fpga_version = kernel_version = 0;
        DbTest::TearDown();
    }
    uint64_t saved_identity = 0;
};

// The row gives major 3, minor 2 and sqlite 17 from its second to fourth columns, and the time
// from its seventh.
TEST_F(DeviceInfoTest, PcInformationIsOneRowOfSevenColumns)
{
    exec_sql(db, "insert into tbl_pc_information values (1, 3, 2, 17, 0, 0, '2026-01-15 08:00:00');");
    PcInformation info{};
    ASSERT_EQ(getPcInforation(db, &info), 0);
    EXPECT_EQ(info.major, 3);
    EXPECT_EQ(info.minor, 2);
    EXPECT_EQ(info.sqlite, 17);
    time_t t = 0;
    // The expected time goes through the same conversion as the row, so the comparison holds in
    // whatever time zone the test runs.
    ASSERT_EQ(convertStringToTimestamp(&t, "2026-01-15 08:00:00"), 0);
    EXPECT_EQ(info.timestamp, t);

    exec_sql(db, "insert into tbl_pc_information values (2, 4, 0, 18, 0, 0, '2026-02-01 08:00:00');");
    testing::internal::CaptureStdout();
    EXPECT_EQ(getPcInforation(db, &info), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not unique"), std::string::npos);
    EXPECT_EQ(info.sqlite, 17);  // the first row stays
}

TEST_F(DeviceInfoTest, ARefusedRowKeepsTheFieldsBeforeTheFailingColumn)
{
    // The null stands in the fourth column. Columns are taken in order, so 5 and 6 are already
    // stored when the load stops, and the preset 99 shows that sqlite was not touched.
    exec_sql(db, "insert into tbl_pc_information values (1, 5, 6, null, 0, 0, '2026-01-15 08:00:00');");
    PcInformation info{};
    info.sqlite = 99;
    testing::internal::CaptureStdout();
    EXPECT_EQ(getPcInforation(db, &info), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("loadPCInformationFromRow: 4th column type isn't INTEGER! Cannot parse correctly.\n"),
              std::string::npos);
    EXPECT_EQ(info.major, 5);
    EXPECT_EQ(info.minor, 6);
    EXPECT_EQ(info.sqlite, 99);

    // Here the date column has the right type, text, and fails only when it is parsed.
    exec_sql(db, "delete from tbl_pc_information; insert into tbl_pc_information values (1, 5, 6, 17, 0, 0, 'soon');");
    testing::internal::CaptureStdout();
    EXPECT_EQ(getPcInforation(db, &info), -1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("loadPCInformationFromRow: could not parse date string soon"), std::string::npos);

    EXPECT_EQ(getPcInforation("/home/no-tables.db", &info), -1);
}

TEST_F(DeviceInfoTest, TheDeviceRowIsRewrittenAsOneRow)
{
    dbtest::calibration_value = 1546300800;  // 2019-01-01 01:00:00 in Amsterdam
    // Shifted right by eight bits the identity gives 0x12345678, which is the 305419896 expected
    // as pcbId below.
    board_identity_code = 0x0000001234567800ull;
    ASSERT_EQ(updateDeviceInformation(db), 0);
    // The second run must replace the row of the first; a plain insert would leave two.
    ASSERT_EQ(updateDeviceInformation(db), 0);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_device_information;"), 1);
    // Most of the values come from the fixture and the two lines above. The leading 20375 and the
    // spare 0 are set by neither.
    EXPECT_EQ(query_text(db,
                         "select dev_firmware || ' ' || dev_fpga || ' ' || dev_kernel || ' ' || dev_eqNr || ' ' || "
                         "dev_pcbNr || ' ' || pcbId || ' ' || spare || ' ' || dev_calibDate from "
                         "tbl_device_information;"),
              "20375 42 26 1234 77 305419896 0 2019-01-01 01:00:00");
    time_t created = 0;
    EXPECT_EQ(convertStringToTimestamp(&created,
                                       query_text(db, "select dev_creationDate from tbl_device_information;").c_str()),
              0);
}

TEST_F(DeviceInfoTest, AFailedInsertLeavesTheOldRow)
{
    ASSERT_EQ(updateDeviceInformation(db), 0);
    // The trigger aborts the insert itself. The old row can then survive only if its removal is
    // undone or never happens, and the 999 must not appear.
    exec_sql(db, "create trigger refuse before insert on tbl_device_information begin select raise(abort, 'no'); end;");
    equipment_number = 999;
    testing::internal::CaptureStdout();
    EXPECT_EQ(updateDeviceInformation(db), -2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("insert query failed."), std::string::npos);
    EXPECT_EQ(query_text(db, "select count(*) || ' ' || dev_eqNr from tbl_device_information;"), "1 1234");
}

TEST_F(DeviceInfoTest, WhileLentTheRewriteRunsOnAConnectionOfItsOwn)
{
    lend_storage();
    ASSERT_EQ(updateDeviceInformation(db), 0);
    ASSERT_EQ(updateDeviceInformation(db), 0);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_device_information;"), 1);
    EXPECT_EQ(scanForDeviceInformation(db), 1);
}

TEST_F(DeviceInfoTest, TheSerialNumberIsBitsEightToThirtyNineOfTheIdentity)
{
    // Shifting right by eight drops the low byte 0x12, and the low 32 bits that remain are
    // 0x80000000, a negative number as int32_t. The last case sets only bits outside the range and
    // gives 0.
    EXPECT_EQ(board_serial_number(0xFFFFFF8000000000ull | 0x12), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(board_serial_number(0x000000ABCDEF1234ull), static_cast<int32_t>(0xABCDEF12u));
    EXPECT_EQ(board_serial_number(0xFF000000000000FFull), 0);
}

TEST_F(DeviceInfoTest, TheHatchTestDatabaseGainsItsSurveyColumnsOnce)
{
    const char* brisel = BRISEL_DB_PATH;
    make_db(brisel, SQL_BRISEL_TABLES);
    // This row is there before the two columns are added, so it shows what an existing survey gets
    // in them.
    exec_sql(brisel, "insert into tbl_survey (immo, vesselName) values ('9123456', 'Nordic Star');");
    dbtest::calibration_value = 1546300800;
    db_neighbours.calibration_due_date = [] { return static_cast<time_t>(1577836800); };  // 2020-01-01 00:00 UTC
    lend_storage();  // the hatch database is not the shared connection's
    testing::internal::CaptureStdout();
    EXPECT_EQ(updateDeviceInformationBrisel(brisel), 0);
    testing::internal::GetCapturedStdout();
    // The hook is a global; left in place it would give later tests this due date.
    db_neighbours.calibration_due_date = nullptr;
    // The query would fail if either column were missing. The nulls show that the old row was not
    // filled in.
    EXPECT_EQ(query_text(brisel, "select typeof(uid) || ' ' || typeof(datetimeEnd) from tbl_survey;"), "null null");
    EXPECT_EQ(query_text(brisel, "select dev_calibTillDate from tbl_device_information;"), "2020-01-01 01:00:00");
    std::string schema = query_text(brisel, "select sql from sqlite_master where name='tbl_survey';");
    // Both present now: the checks succeed and alter nothing.
    EXPECT_EQ(checkBriselDatabaseSurveyEndDate(brisel), 0);
    EXPECT_EQ(checkBriselDatabaseSurveyUID(brisel), 0);
    EXPECT_EQ(query_text(brisel, "select sql from sqlite_master where name='tbl_survey';"), schema);
    EXPECT_NE(schema.find("uid TEXT"), std::string::npos);
}

}  // namespace
