// The whole program on the simulated board: start-up, exit codes, shutdown.
#include "support/instrument_run.h"
#include "support/text.h"
#include "tools/demo_db.h"

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string info_file(int kernel, int fpga, int uboot, int issue, int pcb, int eq, int serial, int pid)
{
    char buf[1024];
    snprintf(buf, sizeof buf,
             "<DeviceInformation version=\"2\">\r\n"
             "<InfoVersion>101</InfoVersion>\r\n"
             "<KernelVersion>%d</KernelVersion>\r\n"
             "<FpgaVersion>%d</FpgaVersion>\r\n"
             "<UBootVersion>%d</UBootVersion>\r\n"
             "<FirmwareVersion>20375</FirmwareVersion>\r\n"
             "<PcbIssue>%d</PcbIssue>\r\n"
             "<PcbNr>%d</PcbNr>\r\n"
             "<EqNr>%d</EqNr>\r\n"
             "<SerialNr>%d</SerialNr>\r\n"
             "<ProcesID>%d</ProcesID>\r\n"
             "</DeviceInformation>\r\n",
             kernel, fpga, uboot, issue, pcb, eq, serial, pid);
    return buf;
}

// The board time of the first journal line that holds what.
double journal_time(const InstrumentRun& run, const std::string& what)
{
    for (const std::string& l : run.journal)
        if (has(l, what))
            return std::stod(l);
    return -1;
}

TEST(Startup, SigintShutsDownWithCodeZeroAndNoPowerOff)
{
    InstrumentRun run;
    run.root = test_root("sigint");
    run.scenario = "2.0 signal INT\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "Version 20375 - 210628.1816\n"));
    EXPECT_TRUE(has(run.out, "qordaapp: signal_int_handler: got signal SIGINT (2)\n"));
    EXPECT_TRUE(has(run.out, "number of floating point exceptions handled 0\n"));
    EXPECT_TRUE(has(run.out, "qordaapp: exiting\n"));
    EXPECT_FALSE(has(run.out, "poweroff"));
    EXPECT_FALSE(has(read_file(run.root + ".run/journal"), "/sbin/poweroff"));
    // The lock file is removed through the shell; the key descriptor is closed.
    EXPECT_TRUE(journal_has(run, "command: rm -f /var/lock/qordaapp.pid -> 0"));
    EXPECT_FALSE(file_exists(run.root + "/var/lock/qordaapp.pid"));
    EXPECT_TRUE(journal_has(run, "close /dev/keyboard"));
    EXPECT_NEAR(journal_time(run, "close /dev/keyboard"), 2.0, 0.011);
}

TEST(Startup, DeviceInformationFileHoldsTheSecondWrite)
{
    InstrumentRun run;
    run.root = test_root("infofile");
    run.scenario = "1.0 signal INT\n";
    run_instrument(run);
    std::string path = run.root + "/var/lock/qordaappInfo.xml";
    // The board's own values: its identity memory and its device block.
    EXPECT_EQ(read_file(path), info_file(2636, 42, 201, 3, 272100042, 270100042, 27440068, run.pid));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Written twice, each time after the version line.
    size_t first = run.out.find("createInfoFile: infoname /var/lock/qordaappInfo.xml created\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(run.out.find("createInfoFile: infoname /var/lock/qordaappInfo.xml created\n", first + 1),
              std::string::npos);
}

TEST(Startup, WorldWritableInformationFileIsMadePrivate)
{
    InstrumentRun run;
    run.root = test_root("infomode");
    run.prepare_only = true;
    run_instrument(run);
    std::string path = run.root + "/var/lock/qordaappInfo.xml";
    write_file(path, "old");
    chmod(path.c_str(), 0777);
    run.prepare_only = false;
    run.scenario = "1.0 signal INT\n";
    run_instrument(run);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Startup, LockFileThatCannotBeCreatedEndsWithCodeOne)
{
    InstrumentRun run;
    run.root = test_root("nolock");
    run.prepare_only = true;
    run_instrument(run);
    mkdir((run.root + "/var/lock/qordaapp.pid").c_str(), 0755);
    run.prepare_only = false;
    run_instrument(run);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "createlockfile: Could not create lockfile /var/lock/qordaapp.pid.\n");
    EXPECT_FALSE(journal_has(run, "open /dev/keyboard"));
}

TEST(Startup, FailedDeviceEndsWithCodeFourAfterEightHundredPasses)
{
    InstrumentRun run;
    run.root = test_root("devfail");
    run.scenario = "fail_ioctl /dev/keyboard -100\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "Unable to get properties.\n"));
    EXPECT_TRUE(has(run.out, "ERROR: openAllDevice: Could not open keyboard device!\n"));
    EXPECT_TRUE(has(run.out, "ERROR: system_init: Could not open a device!\n"));
    EXPECT_TRUE(has(run.out, "qordaapp: poweroff 4 command (rc=0) before exiting.\n"));
    // The loop counts from 1: 800 passes of 10 ms, then one second of
    // farewell before the power-off, which is recorded and never run.  The
    // start screen's sensor detection runs beside the passes: every 200 ms
    // a cycle whose two resistor measurements settle 10 ms each, 0.925 s
    // of board time in all.  Each of the 50 refreshes of the panel up to
    // then holds for the panel's pause of 10,000 rounds (0.4 ms).
    double loop_end = journal_time(run, "close /dev/keyboard");
    EXPECT_NEAR(loop_end, 8.0 + 0.925 + 50 * 0.0004, 0.011);
    // Both times are the journal's, each to the millisecond.
    EXPECT_NEAR(journal_time(run, "command recorded: /sbin/poweroff -> 0"), loop_end + 1.0, 0.0015);
}

TEST(Startup, OnThenEnterSwitchesOffWithCodeOne)
{
    InstrumentRun run;
    run.root = test_root("switchoff");
    run.scenario = "command_status 256 /sbin/poweroff\n1.0 ON\n2.5 ENTER\n";
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "KB ON!!!!! exit application qordax : 0 \n"));
    EXPECT_TRUE(has(run.out, "je quitte le variable mixer 2\nConfirm !!!!! exit application qordax : 1 \n"));
    EXPECT_TRUE(has(run.out, "qordaapp: close pgm 1 command (rc=256) before exiting.\n"));
    EXPECT_NEAR(journal_time(run, "command recorded: /sbin/poweroff"), 3.51, 0.011);
}

// The README's example on the demo database: the first key after the
// logon list is taken, so ON and Enter half a second later switch off.
TEST(Startup, FirstKeyAfterTheLogonIsTakenAndSetsTheDefaultVolume)
{
    InstrumentRun run;
    run.root = test_root("first-key");
    run.demo = true;
    run.scenario = "1.0 ON\n1.5 ENTER\n";
    run.until_s = 10;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "KB ON!!!!! exit application qordax : 0 \n")) << run.out;
    EXPECT_TRUE(has(run.out, "qordaapp: close pgm 1 command (rc=0) before exiting.\n"));
    EXPECT_NEAR(journal_time(run, "command recorded: /sbin/poweroff"), 2.51, 0.011);
    // After the second open of the keypad: the default volume 30, command
    // word 575 - 30.
    std::vector<std::string> events = journal_events(run);
    size_t keypad = 0, volume = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == "open /dev/keyboard")
            keypad = i;
        if (events[i] == "headphone word 0x0221")
            volume = i;
    }
    EXPECT_GT(volume, keypad);
    EXPECT_GT(keypad, 0u);
}

TEST(Startup, SignalsReportTheirLinesFromTheMainLoop)
{
    InstrumentRun run;
    run.root = test_root("signals");
    run.scenario = "1.0 signal FPE\n1.1 signal 28\n1.2 signal USR2\n1.3 signal USR1\n2.0 signal QUIT\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "qordaapp: signal_fpe_handler: got signal SIGFPE (8)\n"));
    EXPECT_TRUE(has(run.out, "!!!!!!! signal_watchdog_handler !!!!!!!!\n"));
    EXPECT_TRUE(has(run.out, "signal_quit_handler: got signal SIGQUIT, request from qordastop. (3)\n"));
    EXPECT_TRUE(has(run.out, "number of floating point exceptions handled 1\n"));
    EXPECT_TRUE(has(run.out, "qordaapp: exiting\n"));
}

TEST(Startup, DatabaseJournalsAreLeftForRecovery)
{
    InstrumentRun run;
    run.root = test_root("journals");
    run.prepare_only = true;
    run_instrument(run);
    write_file(run.root + "/home/dodezazo_qorda_mk2.db-journal", "hot journal");
    run.prepare_only = false;
    run.scenario = "1.0 signal INT\n";
    run_instrument(run);
    EXPECT_TRUE(
        has(run.out, "deleteJournalFiles: Journal files left for recovery: /home/dodezazo_qorda_mk2.db-journal\n"));
    // Nothing deletes it: SQLite takes it up when it opens the database.
    EXPECT_FALSE(has(read_file(run.root + ".run/journal"), "rm /home/*.db-journal"));
    EXPECT_FALSE(has(run.out, "Journal files were deleted"));
}

TEST(Startup, LubricationLogIsCreatedWhenMissingAndKeptOtherwise)
{
    InstrumentRun run;
    run.root = test_root("lubelog");
    run.scenario = "1.0 signal INT\n";
    run_instrument(run);
    EXPECT_TRUE(file_exists(run.root + "/home/lube_log.txt"));
    write_file(run.root + "/home/lube_log.txt", "greased\n");
    run_instrument(run);
    EXPECT_EQ(read_file(run.root + "/home/lube_log.txt"), "greased\n");
}

TEST(Startup, KeyboardThatCannotBeOpenedEndsTheProcess)
{
    InstrumentRun run;
    run.root = test_root("nokeyboard");
    run.scenario = "fail_open /dev/keyboard\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.out, "Error opening keyboard device.\n"));
    EXPECT_TRUE(has(run.out, "ERROR: open_gui: Unable to open /dev/keyboard"));
}

TEST(Startup, NetworkCommandsAreRecordedNeverRun)
{
    InstrumentRun run;
    run.root = test_root("network");
    run.scenario = "command_status 512 ifconfig usb0\n1.0 signal INT\n";
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "setup_networking: setting up USB network 192.168.200.1\n"));
    EXPECT_TRUE(has(run.out, "setup_networking: USB network setup error 512\n"));
    EXPECT_TRUE(journal_has(run, "command recorded: ifconfig usb0 192.168.200.1 up -> 512"));
    EXPECT_TRUE(journal_has(run, "command recorded: ifconfig eth0 down -> 0"));
}

}  // namespace

namespace {

// A write cut short by a power loss leaves its hot journal beside the
// route database; the start-up leaves it, and SQLite rolls the database
// back when the program opens it.
TEST(Startup, HotJournalIsRolledBackWhenTheDatabaseOpens)
{
    InstrumentRun run;
    run.root = test_root("hotjournal");
    run.prepare_only = true;
    run_instrument(run);
    std::string db = run.root + "/home/dodezazo_qorda_mk2.db";
    ASSERT_EQ(demo_db_create(db.c_str()), 0);
    auto count = [&](sqlite3* h) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select count(*) from tbl_mast_nodes;", -1, &st, nullptr);
        sqlite3_step(st);
        long n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    long before = count(h);
    // A large write in a small cache spills into the file before its commit.
    sqlite3_exec(h, "pragma cache_size=2; begin;", nullptr, nullptr, nullptr);
    for (int i = 0; i < 3000; ++i) {
        std::string sql =
            "insert into tbl_mast_nodes (node_parentid, node_key, node_name) values (1, 1, 'half written " +
            std::to_string(i) + "');";
        ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The power goes: copy the file and its journal as they are now.
    std::string saved = run.root + ".saved";
    ASSERT_EQ(system(("cp '" + db + "' '" + saved + "' && cp '" + db + "-journal' '" + saved + "-journal'").c_str()),
              0);
    sqlite3_exec(h, "rollback;", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    // The spilled pages are in the saved file: without its journal it would
    // not be the database it was before the write.
    ASSERT_NE(read_file(saved), read_file(db));
    ASSERT_GT(read_file(saved + "-journal").size(), 0u);
    ASSERT_EQ(system(("cp '" + saved + "' '" + db + "' && cp '" + saved + "-journal' '" + db + "-journal'").c_str()),
              0);

    run.prepare_only = false;
    run.scenario = "1.0 signal INT\n";
    run_instrument(run);
    EXPECT_TRUE(
        has(run.out, "deleteJournalFiles: Journal files left for recovery: /home/dodezazo_qorda_mk2.db-journal\n"));
    EXPECT_TRUE(has(run.out, "Database name: /home/dodezazo_qorda_mk2.db\n"));
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(count(h), before);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "pragma integrity_check;", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(h);
    EXPECT_FALSE(file_exists(db + "-journal"));
}

}  // namespace
