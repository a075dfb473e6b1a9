// Storage sharing: the signals, the 200 ms check on a real route database
// and the error log of failed writes.
#include "app/usbcheck.h"
#include "core/errorlog.h"
#include "core/localtime.h"
#include "core/rtc.h"
#include "core/usbshare.h"
#include "core/userparams.h"
#include "db/db_fixture.h"
#include "db/events.h"
#include "gui/frame_fixture.h"

#include <csignal>
#include <sys/stat.h>

namespace {

// Raises the two storage signals inside the test process and then runs usb_check_statut by hand,
// so each sharing test decides when a pending request is acted on. What the check does shows in
// global state: dbAccessMode, sharedDbHandle and usb_mode. Because those outlive a test, the
// fixture puts the sharing state back both before and after, and opens the shared connection on a
// fresh route database. The later tests follow failed writes into the error log, through the
// log_error hook or by calling the logger directly.
class StorageSharing : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        UsbShare_Reset();
        dbAccessMode = 0;
        // db_open_shared is given no path, so the active path must be set and the file made before
        // it is called.
        db_set_active_path(ROUTE_DB_PATH);
        dbtest::make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        ASSERT_EQ(db_open_shared("test"), 0);
        AutoPowerDown = 10;
    }
    void TearDown() override
    {
        dbAccessMode = 0;
        (void)db_close_shared();
        UsbShare_Reset();
        // The hook is a global pointer that one test sets; left in place, it would write log lines
        // during later tests.
        db_neighbours.log_error = nullptr;
    }
};

TEST_F(StorageSharing, LentOnSigusr2AndGivenBackOnSigusr1)
{
    raise(SIGUSR2);
    EXPECT_EQ(USB_statut(), 0);
    std::string out = printed(usb_check_statut);
    EXPECT_EQ(out, "USB ON\n");
    EXPECT_EQ(dbAccessMode, 2);
    EXPECT_EQ(sharedDbHandle, nullptr);
    EXPECT_EQ(usb_mode, 1u);
    EXPECT_EQ(event_callback(EVENT_POWER_DOWN), nullptr);  // no power-down while lent
    EXPECT_EQ(AutoPowerDown, 10);  // the user's setting stays
    EXPECT_EQ(printed(usb_check_statut), "");  // once only

    raise(SIGUSR1);
    out = printed(usb_check_statut);
    EXPECT_EQ(out, "USB OFF\n");
    EXPECT_EQ(dbAccessMode, 0);
    EXPECT_NE(sharedDbHandle, nullptr);
    EXPECT_EQ(usb_mode, 0u);
    EXPECT_NE(event_callback(EVENT_POWER_DOWN), nullptr);
    EXPECT_EQ(printed(usb_check_statut), "");
}

TEST_F(StorageSharing, LendAndReturnBetweenTwoChecksChangeNothing)
{
    // Comparing the handle before and after shows that the check did not replace the open
    // connection.
    sqlite3* shared = sharedDbHandle;
    raise(SIGUSR2);
    raise(SIGUSR1);
    EXPECT_EQ(printed(usb_check_statut), "");
    EXPECT_EQ(dbAccessMode, 0);
    EXPECT_EQ(sharedDbHandle, shared);
}

TEST_F(StorageSharing, ReopenThatFailsLeavesTheConnectionClosed)
{
    raise(SIGUSR2);
    (void)printed(usb_check_statut);
    // The path changes while the storage is lent, so the failure first shows when the return has
    // to reopen the database.
    db_set_active_path("/nofolder/route.db");
    raise(SIGUSR1);
    std::string out = printed(usb_check_statut);
    EXPECT_TRUE(has(out, "USB OFF\nusb_check_statut: Can't open database: /nofolder/route.db\n")) << out;
    EXPECT_EQ(sharedDbHandle, nullptr);
    // The mode returns to 0 although the reopen failed, so mode 0 alone does not promise an open
    // handle.
    EXPECT_EQ(dbAccessMode, 0);
}

TEST_F(StorageSharing, WriteWhileLentUsesAConnectionOfItsOwn)
{
    raise(SIGUSR2);
    (void)printed(usb_check_statut);
    EventLogRecord e{};
    e.node_id = 7;
    snprintf(e.event_desc, sizeof e.event_desc, "%s", "lent");
    e.event_date = 1767225600;
    EXPECT_EQ(createEventLog(e, activeDbPath, 1), 0);
    // The write succeeded with the shared handle still null, so it did not reopen that connection
    // behind the borrower's back.
    EXPECT_EQ(sharedDbHandle, nullptr);
    EXPECT_EQ(dbtest::query_text(ROUTE_DB_PATH, "select count(*) from tbl_mast_events where node_id = 7"), "1");
}

TEST_F(StorageSharing, FailedInsertAppendsATimeStampedLine)
{
    ASSERT_EQ(rtc_open(), 0);
    db_neighbours.log_error = LogError_StoreMessage;
    dbtest::exec_sql(ROUTE_DB_PATH, "drop table tbl_mast_events;");
    EventLogRecord e{};
    e.event_date = 1767225600;
    std::string out = printed([&] {
        EXPECT_NE(createEventLog(e, activeDbPath, 1), 0);
        EXPECT_NE(createEventLog(e, activeDbPath, 1), 0);
    });
    char stamp[100];
    ASSERT_EQ(GetTimeStampString(stamp, sizeof stamp), 19);
    const std::string log = read_file(board_path(ERROR_LOG_FILE));
    const std::string line = std::string(stamp) +
        ": insert into tbl_mast_events (node_id, event_desc, event_date, status, nar_id) "
        "values (?1, ?2, ?3, ?4, ?5);\r\n";
    EXPECT_EQ(log, line + line) << log;
    (void)rtc_close();
}

TEST_F(StorageSharing, ErrorLogLineIsCutAt599Characters)
{
    const std::string message(700, 'x');
    ASSERT_EQ(LogError_StoreMessage(message.c_str()), 0);
    // The stamp takes 19 characters and the separator 2, which leaves room for 578 of the 700; no
    // line end fits.
    EXPECT_EQ(read_file(board_path(ERROR_LOG_FILE)).size(), 599u);
    EXPECT_EQ(LogError_StoreMessage("y"), 0);
    // After the 599 come CR LF, then a 19-character stamp, the 2-character separator, the y and
    // its own CR LF: 625 bytes.
    const std::string log = read_file(board_path(ERROR_LOG_FILE));
    // The file only grows; the line cut short is ended before the next.
    EXPECT_EQ(log.size(), 599u + 2 + 19 + 2 + 1 + 2);
    EXPECT_EQ(log.substr(599, 2), "\r\n");
    EXPECT_EQ(log.substr(log.size() - 3), "y\r\n");
}

TEST_F(StorageSharing, ErrorLogThatCannotBeCreatedIsReported)
{
    // A folder in the file's place.
    ASSERT_EQ(mkdir(board_path(ERROR_LOG_FILE).c_str(), 0755), 0);
    std::string out = printed([] { EXPECT_EQ(LogError_StoreMessage("m"), -1); });
    EXPECT_EQ(out, "LogError_StoreMessage: could not create errorLogFile /home/error.log\n");
}

}  // namespace
