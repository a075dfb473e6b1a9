// The measurement list of a point: the rows listed by kind, the line
// texts, the detail values, the two-press delete with its file removal,
// playback and the volume keys.
#include "route/measlist.h"

#include "core/event.h"
#include "core/localtime.h"
#include "db/timestamp.h"
#include "core/sensorparams.h"
#include "db/acceleroextended.h"
#include "db/humiditybasic.h"
#include "db/tempbasic.h"
#include "core/sensorparams.h"
#include "db/rpmbasic.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "drivers/headphone.h"
#include "drivers/playback.h"
#include "drivers/wave.h"
#include "gui/volume.h"
#include "display/structure.h"
#include "gui_vars.h"
#include "route/route_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using dbtest::exec_sql;
using dbtest::query_int;

// Measurement rows are stamped with this fixed instant, or with it plus an offset in seconds, so
// the expected times do not depend on the clock.
constexpr time_t T0 = 1700000000;

// The board path is first mapped by board_path, as the test host keeps the board's files
// elsewhere. A failing stat counts as absent, whatever its reason.
bool file_exists(const char* path)
{
    struct stat st {};
    return stat(board_path(path).c_str(), &st) == 0;
}

// Writes n samples of the constant value 100. The length in time is n / rate: 800 samples at 8000
// Hz last 0.1 s, 8000 samples one second. A failing ASSERT here returns only from this helper, so
// the calling test runs on with the failure recorded.
void write_recording(const char* path, uint32_t rate, uint32_t n)
{
    std::vector<int16_t> samples(n, 100);
    ASSERT_EQ(wave_write_mono_file(path, n, rate, samples.data()), 0);
}

class MeasListTest : public routetest::RouteTest {
protected:
    // The base class comes first, since the inserts below need its database. The devices opened
    // here are given back in TearDown. The new points lie under node 11, the parent that open()
    // also puts in its row.
    void SetUp() override
    {
        RouteTest::SetUp();
        sim_set_virtual_time(true);
        ASSERT_EQ(open_event_device(), 0);
        ASSERT_EQ(headphone_fpgamap(), 0);
        ASSERT_EQ(playback_open(), 0);
        setVolume(VOLUME_DEFAULT);
        // This flag is global and locks the list's keys while it is set, so a value left by an
        // earlier test would make key presses here do nothing.
        playactive = 0;
        // 30 ultrasound dynamic, 31 accelerometer dynamic, 32 humidity,
        // 33 ultrasound static, 34 a point without rows, all under "Pump".
        exec_sql(db,
                 "insert into tbl_mast_nodes values (30,'Dyn',11,2,3);"
                 "insert into tbl_mast_nodes values (31,'Acc',11,2,4);"
                 "insert into tbl_mast_nodes values (32,'Hum',11,2,5);"
                 "insert into tbl_mast_nodes values (33,'Stat',11,2,6);"
                 "insert into tbl_mast_nodes values (34,'Empty',11,2,7);"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (30,'0x0310');"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (31,'0x0E01');"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (32,'0x0B01');"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (33,'0x0210');"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (34,'0x0802');");
    }
    void TearDown() override
    {
        // A recording still playing is stopped while the playback device is open; closing comes
        // after the wait below.
        if (playactive)
            (void)playback_stop();
        // Lets the one-second timers (second delete press, volume bar) and the playback watch run
        // out while the drivers are still there, so that none of them reaches into the next test.
        run_ms(1500);
        (void)playback_close();
        (void)headphone_fpgaunmap();
        RouteTest::TearDown();
    }
    // Sleeps in steps of 10 ms and polls the events after each, so a timer is served close to the
    // moment it falls due and not in one burst at the end. The time is rounded up to whole steps:
    // 1100 gives 110 steps, 15 gives 2. Zero runs nothing.
    static void run_ms(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            board_sleep_us(10000);
            poll_events();
        }
    }
    // Opens the list of a point as Right on its tree row does.
    int open(int32_t id)
    {
        // The name is made from the id, so point 13 shows up as "P13" in the path text. What the
        // call prints goes to last_out for the tests of its messages. GoogleTest allows one stdout
        // capture at a time, so open() must not be called inside keys().
        PositionTreeNode row{};
        row.id = id;
        row.parentId = 11;
        row.type = 2;
        snprintf(row.name, sizeof row.name, "P%d", id);
        testing::internal::CaptureStdout();
        int rc = NodeTreeMenuList_CreateMenu(row);
        last_out = testing::internal::GetCapturedStdout();
        return rc;
    }
    // Runs f with stdout captured and returns what it printed. Captures cannot be nested, so f
    // must not call keys() or open(). A caller that ignores the result uses this just to keep the
    // test's output quiet.
    template <typename F>
    std::string keys(F f)
    {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
    // The row goes in through the same create function the database layer offers, for point 13,
    // the speed point of the route fixture.
    void add_rpm(float speed, time_t t)
    {
        RpmMeasurement m{};
        m.node_id = 13;
        m.mes_softid = 0x0802;
        m.mes_rms = speed;
        m.mes_datetime = t;
        ASSERT_EQ(createRpmMeasurement(m, db), 0);
    }
    // Stores a measurement together with its wave file record. The file itself is not made: a test
    // that needs it calls write_recording first, and one that wants a row without its file leaves
    // that out.
    void add_dynamic(int32_t node, uint32_t softid, const char* wave, int32_t rate)
    {
        UltraExtendedMeasurement m{};
        m.node_id = node;
        m.mes_softid = softid;
        m.mes_rms = 20.0f;
        m.mes_realpeak = 26.0f;
        m.mes_datetime = T0;
        m.mes_senlcdate = T0;
        WaveFileRecord w{};
        snprintf(w.wave_name, sizeof w.wave_name, "%s", wave);
        w.node_id = node;
        w.sample_rate = rate;
        // The third hex digit from the right picks the table: 0x0E01 & 0xF00 is 0xE00, an
        // accelerometer row, while 0x0310 gives 0x300 and goes to the ultrasound table.
        if ((softid & 0xF00) == 0xE00)
            ASSERT_EQ(MeasAcceleroExtended_createMeasurement(m, w, db), 0);
        else
            ASSERT_EQ(MeasUltraExtended_createMeasurement(m, w, db), 0);
    }
    // What the last open() printed, kept because open() itself returns only the result code.
    std::string last_out;
};

TEST_F(MeasListTest, ASpeedPointListsItsRpmRows)
{
    add_rpm(1480, T0);
    add_rpm(1500, T0 + 3600);
    ASSERT_EQ(open(13), 0);
    EXPECT_EQ(nav.menu, NodeTreeMenuList);
    ASSERT_EQ(measListCount, 2);
    EXPECT_FLOAT_EQ(measList[0].value1, 1480);
    EXPECT_EQ(measList[1].time, T0 + 3600);
    EXPECT_EQ(measList[1].softid, 0x0802);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\P13");
    NodeTree_ScrollMeasTreeLineStrings(0);
    std::string line = GuiVar_NodeTreeLine;
    // The last character tells whether the row can be played: a space for none, as for an RPM row,
    // and "(" for a playable recording.
    EXPECT_EQ(line.back(), ' ');
    EXPECT_EQ(measList[0].has_recording, 0);
    // Index 2 is one past the two rows. The text must come back empty and not keep the line built
    // before it.
    NodeTree_ScrollMeasTreeLineStrings(2);
    EXPECT_STREQ(GuiVar_NodeTreeLine, "");
}

// Follows one time beyond 32 bits through the whole path: stored, read back into the list, and
// formatted into the line.
TEST_F(MeasListTest, AMeasurementAfter2038IsListedAtItsTime)
{
    time_t later = 0;
    ASSERT_EQ(convertStringToTimestamp(&later, "2039-05-01 12:30:00"), 0);
    // Makes sure that the test tests something: the time has to be above 2147483647, the last
    // second a signed 32-bit value holds, in January 2038.
    ASSERT_GT(static_cast<int64_t>(later), INT32_MAX);
    add_rpm(1480, later);
    ASSERT_EQ(open(13), 0);
    ASSERT_EQ(measListCount, 1);
    EXPECT_EQ(measList[0].time, later);
    char when[32] = "";
    (void)TimeDate_convertTimestampToFormattedStringNoSec(later, when, sizeof when);
    EXPECT_NE(std::string(when).find("39"), std::string::npos) << when;
    NodeTree_ScrollMeasTreeLineStrings(0);
    EXPECT_EQ(std::string(GuiVar_NodeTreeLine), std::string(when) + " ");
}

// Node 12345 is not among the points added in SetUp. Opening its list has to report failure
// through the result code and name the node in the message.
TEST_F(MeasListTest, APointWithoutSettingsRowShowsNoTypeFound)
{
    EXPECT_NE(open(12345), 0);
    EXPECT_NE(last_out.find("could not create measurements listbox for node 12345."), std::string::npos);
}

// Each case starts with two fresh rows, presses F2 once, runs the step in between and presses F2
// again. A delete leaves one row in both the table and the list; otherwise both keep two.
TEST_F(MeasListTest, DeleteNeedsTwoPressesWithinOneSecond)
{
    struct Case {
        const char* name;
        // A null function means that there is no second press at all; an empty lambda means a
        // second press with nothing before it.
        std::function<void(MeasListTest&)> between;
        bool deleted;
    };
    const Case cases[] = {
        {"single press", nullptr, false},
        {"second press at once", [](MeasListTest&) {}, true},
        {"second press after 1.1 s", [](MeasListTest& t) { t.run_ms(1100); }, false},
        {"Down between", [](MeasListTest&) { NodeTreeMenuList_HandleBtnDown(); }, false},
    };
    for (const Case& c : cases) {
        exec_sql(db, "delete from tbl_tran_measur_rpmbasic;");
        add_rpm(1480, T0);
        add_rpm(1500, T0 + 60);
        ASSERT_EQ(open(13), 0);
        keys([&] {
            NodeTreeMenuList_HandleBtnFunction2Down();
            if (c.between) {
                c.between(*this);
                NodeTreeMenuList_HandleBtnFunction2Down();
            }
        });
        EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_rpmbasic"), c.deleted ? 1 : 2) << c.name;
        EXPECT_EQ(measListCount, c.deleted ? 1 : 2) << c.name;
        // Lets the time for a second press end. A press still pending from this case could
        // otherwise turn the first press of the next case into a delete.
        run_ms(1100);
    }
}

TEST_F(MeasListTest, DeletingAnUltrasoundRecordingRemovesRowsAndFile)
{
    write_recording("/home/recording5.wav", 8000, 800);
    add_dynamic(30, 0x0310, "/home/recording5.wav", 8000);
    ASSERT_EQ(open(30), 0);
    ASSERT_EQ(measListCount, 1);
    std::string out = keys([] {
        NodeTreeMenuList_HandleBtnFunction2Down();
        NodeTreeMenuList_HandleBtnFunction2Down();
    });
    // 101 is SQLITE_DONE, the code of a statement that ran to its end, so here it stands for
    // success.
    EXPECT_NE(out.find("remove from us extended tree with rc = 101"), std::string::npos);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultraextended"), 0);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_trans_wavefiles"), 0);
    EXPECT_FALSE(file_exists("/home/recording5.wav"));
    EXPECT_EQ(measListCount, 0);
}

// Each name comes close to a numbered recording in /home but is not one: the database, a name
// without a number, a suffix after .wav, a path that climbs out with "..", a letter for the
// number, and another directory. Deleting must still remove the row, whatever the name, but leave
// the files checked below in place.
TEST_F(MeasListTest, OnlyTheInstrumentsRecordingsAreEverRemoved)
{
    const char* names[] = {"/home/dodezazo_qorda_mk2.db",  "/home/recording.wav",  "/home/recording5.wav.bak",
                           "/home/recording/../error.log", "/home/recordingX.wav", "/tmp/recording5.wav"};
    write_recording("/home/recording.wav", 8000, 80);
    write_recording("/home/recording5.wav.bak", 8000, 80);
    write_recording("/home/recordingX.wav", 8000, 80);
    // Opening a database at this path creates the file, which is where the name with ".." leads.
    // Its contents do not matter, only that it is still there at the end.
    exec_sql("/home/error.log", "create table if not exists keep (x integer);");
    for (const char* name : names) {
        add_dynamic(30, 0x0310, name, 8000);
        ASSERT_EQ(open(30), 0);
        keys([] {
            NodeTreeMenuList_HandleBtnFunction2Down();
            NodeTreeMenuList_HandleBtnFunction2Down();
        });
        // The empty table also prepares the next round, where the list again holds just the one
        // row with the next name, on which the two presses then act.
        EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultraextended"), 0) << name;
    }
    EXPECT_TRUE(file_exists("/home/dodezazo_qorda_mk2.db"));
    EXPECT_TRUE(file_exists("/home/recording.wav"));
    EXPECT_TRUE(file_exists("/home/recording5.wav.bak"));
    EXPECT_TRUE(file_exists("/home/recordingX.wav"));
    EXPECT_TRUE(file_exists("/home/error.log"));
}

// Unlike the ultrasound delete, this one takes away the measurement and its wave file record but
// leaves the recording on the disk.
TEST_F(MeasListTest, DeletingAnAccelerometerRecordingKeepsTheFile)
{
    write_recording("/home/recording6.wav", 8000, 800);
    add_dynamic(31, 0x0E01, "/home/recording6.wav", 8000);
    ASSERT_EQ(open(31), 0);
    ASSERT_EQ(measListCount, 1);
    keys([] {
        NodeTreeMenuList_HandleBtnFunction2Down();
        NodeTreeMenuList_HandleBtnFunction2Down();
    });
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_acceleroextended"), 0);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_trans_wavefiles"), 0);
    EXPECT_TRUE(file_exists("/home/recording6.wav"));
}

TEST_F(MeasListTest, KeysOnAnEmptyListDoNothing)
{
    add_rpm(1480, T0);
    // Opening the filled list first puts a real row into entry 0. A key that used the active entry
    // without looking at the count would act on it, and the row count below would drop from 1 to
    // 0.
    ASSERT_EQ(open(13), 0);
    ASSERT_EQ(open(34), 0);  // same kind, no rows: entry 0 still holds the old row
    EXPECT_EQ(measListCount, 0);
    std::string out = keys([] {
        NodeTreeMenuList_HandleBtnEnter();
        NodeTreeMenuList_HandleBtnFunction2Down();
        NodeTreeMenuList_HandleBtnFunction2Down();
        NodeTreeMenuList_HandleBtnFunction3Down();
        NodeTreeMenuList_HandleBtnDown();
    });
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_rpmbasic"), 1);
    EXPECT_EQ(out.find("softid"), std::string::npos);
    EXPECT_EQ(playactive, 0);
    EXPECT_EQ(nav.menu, NodeTreeMenuList);
    EXPECT_EQ(compare_golden("route_meas_list_empty"), "");
}

// The list as the operator sees it: the rows under the path, the second
// one highlighted from the frame's inner edge, and the back, delete and
// play keys.
TEST_F(MeasListTest, ListPicture)
{
    write_recording("/home/recording7.wav", 8000, 800);
    add_dynamic(30, 0x0310, "/home/recording7.wav", 8000);
    add_dynamic(30, 0x0310, "/home/recording7.wav", 8000);
    add_dynamic(30, 0x0310, "/home/recording7.wav", 8000);
    ASSERT_EQ(open(30), 0);
    ASSERT_EQ(measListCount, 3);
    keys([] { NodeTreeMenuList_HandleBtnDown(); });
    EXPECT_EQ(compare_golden("route_meas_list"), "");
}

// The list marks a row by its file and rate, and the play key applies the same limits. The active
// line moves on through the two blocks of keys: the first Down reaches the 11025 Hz row, the
// second the row without a file.
TEST_F(MeasListTest, PlayableRecordingsByFileAndRate)
{
    write_recording("/home/recording7.wav", 8000, 800);
    write_recording("/home/recording8.wav", 11025, 800);
    add_dynamic(30, 0x0310, "/home/recording7.wav", 8000);
    add_dynamic(30, 0x0310, "/home/recording8.wav", 11025);
    add_dynamic(30, 0x0310, "/home/recording9.wav", 8000);  // no file
    ASSERT_EQ(open(30), 0);
    ASSERT_EQ(measListCount, 3);
    NodeTree_ScrollMeasTreeLineStrings(0);
    EXPECT_EQ(std::string(GuiVar_NodeTreeLine).back(), '(');
    NodeTree_ScrollMeasTreeLineStrings(2);
    EXPECT_EQ(std::string(GuiVar_NodeTreeLine).back(), ' ');
    EXPECT_EQ(GetVolume(), VOLUME_DEFAULT);  // a dynamic ultrasound list sets the default volume
    keys([] {
        NodeTreeMenuList_HandleBtnDown();
        NodeTreeMenuList_HandleBtnFunction3Down();  // 11025 Hz: not playable
    });
    EXPECT_EQ(playactive, 0);
    keys([] {
        NodeTreeMenuList_HandleBtnDown();
        NodeTreeMenuList_HandleBtnFunction3Down();  // no file
    });
    EXPECT_EQ(playactive, 0);
    // Shows that no sample reached the player, which the cleared flag alone would not prove.
    EXPECT_TRUE(sim_playback_samples().empty());
}

TEST_F(MeasListTest, RecordingWhoseRateThePlayerCannotHoldIsRefused)
{
    // The row says 8000 Hz; the file itself holds 2 Hz, below the player's 4.
    write_recording("/home/recording7.wav", 2, 800);
    // The row's rate lets the list offer the recording; the player then goes by the rate in the
    // file, so the refusal comes from playback and not from the list.
    add_dynamic(30, 0x0310, "/home/recording7.wav", 8000);
    ASSERT_EQ(open(30), 0);
    // The count is compared with its value before the press, so starts made earlier do not matter.
    const unsigned starts = sim_playback_starts();
    std::string out = keys([] { NodeTreeMenuList_HandleBtnFunction3Down(); });
    EXPECT_NE(out.find("playback_play: sample rate 2 Hz refused (4 to 256000 Hz)\n"), std::string::npos);
    EXPECT_NE(out.find("NodeTreeMenuList_HandleBtnFunction3Down: could not play /home/recording7.wav\n"),
              std::string::npos);
    EXPECT_EQ(sim_playback_starts(), starts);
    EXPECT_TRUE(sim_playback_samples().empty());
    // The flag is read after 300 ms of events, so the test also holds when it is cleared by a
    // timer and not within the key press.
    keys([] { run_ms(300); });
    EXPECT_EQ(playactive, 0);  // the list has its keys back
}

// The recording lasts one second (8000 samples at 8000 Hz). The first run is stopped by hand, the
// second plays to its end. Two rows are needed so that Down would have a line to move to if the
// lock failed.
TEST_F(MeasListTest, PlaybackLocksTheListUntilStoppedOrEnded)
{
    write_recording("/home/recording7.wav", 8000, 8000);
    add_dynamic(30, 0x0310, "/home/recording7.wav", 8000);
    add_dynamic(30, 0x0310, "/home/recording7.wav", 8000);
    ASSERT_EQ(open(30), 0);
    keys([] { NodeTreeMenuList_HandleBtnFunction3Down(); });
    EXPECT_EQ(playactive, 1);
    // All samples are handed over by the time the key press returns, so their number says nothing
    // about the end of the sound; playactive does.
    EXPECT_EQ(sim_playback_samples().size(), 8000u);
    // Tries to move, to delete with two presses and to go back. The line, the rows and the menu
    // checked below must all be unchanged.
    keys([] {
        NodeTreeMenuList_HandleBtnDown();
        NodeTreeMenuList_HandleBtnFunction2Down();
        NodeTreeMenuList_HandleBtnFunction2Down();
        NodeTreeMenuList_HandleBtnFunction1Down();
    });
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    EXPECT_EQ(nav.menu, NodeTreeMenuList);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultraextended"), 2);
    keys([] { NodeTreeMenuList_HandleBtnFunction3Down(); });  // stop
    EXPECT_EQ(playactive, 0);
    keys([] { run_ms(1500); });
    // Played to its end: the watch gives the keys back.
    keys([] { NodeTreeMenuList_HandleBtnFunction3Down(); });
    EXPECT_EQ(playactive, 1);
    // Two seconds are more than the one the recording lasts, so the watch has seen the end and its
    // event slot must be free again.
    keys([] { run_ms(2000); });
    EXPECT_EQ(playactive, 0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_PLAYBACK_WATCH));
}

// Levels and temperatures are shown as integers in tenths: 20.0 becomes 200 and 24.5 becomes 245.
// Frequencies are stored in Hz and shown in kHz.
TEST_F(MeasListTest, DetailValues)
{
    UltraBasicMeasurement u{};
    u.node_id = 33;
    u.mes_softid = 0x0210;
    // With the real peak of 26.0 this makes a difference of 6 dB, and 10^(6/20) is the ratio 1.995
    // behind the crest value. The plain peak of 24.5 would give about 1.68.
    u.mes_rms = 20.0f;
    u.mes_peak = 24.5f;
    u.mes_realpeak = 26.0f;
    u.mes_resonant = 400;
    u.mes_samplerate = 32000;
    u.mes_filter = 211;
    u.mes_datetime = T0;
    ASSERT_EQ(createUltraBasicMeasurement(u, db), 0);
    ASSERT_EQ(open(33), 0);
    keys([] { NodeTreeMenuList_HandleBtnEnter(); });
    EXPECT_EQ(GuiVar_DetailRms, 200);
    EXPECT_EQ(GuiVar_DetailPeak, 245);
    EXPECT_EQ(GuiVar_DetailCrest, 20);  // ratio 1.995: 1995 rounds up to 2005
    EXPECT_FLOAT_EQ(GuiVar_DetailResonant, 0.4f);  // kHz
    EXPECT_FLOAT_EQ(GuiVar_DetailSampleRate, 32.0f);
    EXPECT_STREQ(GuiVar_DetailFilter, " [ 0.6 -  3 ] khz");
    EXPECT_EQ(compare_golden("route_meas_detail_ultrasound"), "");
    // Enter works both ways: on the list it opens the detail, on the detail it returns to the
    // list.
    keys([] { NodeTreeMenuList_HandleBtnEnter(); });  // back to the list
    EXPECT_EQ(nav.menu, NodeTreeMenuList);

    HumidityMeasurement h{};
    h.node_id = 32;
    h.mes_softid = 0x0B01;
    h.mes_rms = 20.0f;  // dry temperature
    h.mes_peak = 50.0f;  // relative humidity
    h.mes_datetime = T0;
    ASSERT_EQ(createHumidityMeasurement(h, db), 0);
    ASSERT_EQ(open(32), 0);
    keys([] { NodeTreeMenuList_HandleBtnEnter(); });
    EXPECT_EQ(GuiVar_DetailHumidity, 50);
    EXPECT_EQ(GuiVar_DetailTemperature, 200);
    // The tenths are cut and not rounded: 9.26 degrees is 92.6 tenths and shows as 92.
    EXPECT_EQ(GuiVar_DetailDewPoint, 92);  // 9.26 degrees by the second pass
}

// A stored accelerometer row's velocity (mm/s) is shown in the unit
// chosen.
TEST_F(MeasListTest, AccelerometerDetailShowsTheVelocityInTheUnit)
{
    UltraExtendedMeasurement m{};
    m.node_id = 31;
    m.mes_softid = 0x0E01;
    m.mes_rms = 1.0f;
    m.mes_peak = 1.4f;
    // Chosen for a whole result: 254 mm/s divided by 25.4 is 10 inches per second, the value
    // expected for unit 0. Unit 1 shows the stored figure as it is.
    m.mes_speed = 254.0f;
    m.mes_datetime = T0;
    m.mes_senlcdate = T0;
    WaveFileRecord w{};
    snprintf(w.wave_name, sizeof w.wave_name, "%s", "/home/recording7.wav");
    w.node_id = 31;
    w.sample_rate = 8000;
    ASSERT_EQ(MeasAcceleroExtended_createMeasurement(m, w, db), 0);
    // The unit is a global setting, so it is kept here and put back after the loop for the tests
    // that follow.
    const int32_t unit = AcceleroVelocityUnit;
    struct Case {
        int32_t unit;
        float shown;
    } const cases[] = {{0, 10.0f}, {1, 254.0f}};
    for (const Case& c : cases) {
        AcceleroVelocityUnit = c.unit;
        ASSERT_EQ(open(31), 0);
        keys([] { NodeTreeMenuList_HandleBtnEnter(); });
        EXPECT_NEAR(GuiVar_DetailVelocity, c.shown, 1e-4) << c.unit;
        keys([] { NodeTreeMenuList_HandleBtnEnter(); });
    }
    AcceleroVelocityUnit = unit;
}

// The temperatures of the details follow the unit of the settings, with
// its text; a temperature's emissivity is named by its own material row.
TEST_F(MeasListTest, TemperatureDetailsInTheChosenUnitWithTheMaterial)
{
    exec_sql(db,
             "insert into tbl_mast_nodes values (35,'Temp',11,2,8);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (35,'0x0901');");
    TempMeasurement t{};
    t.node_id = 35;
    t.mes_softid = 0x0901;
    t.mes_rms = 25.0f;
    t.mes_emissivity = 0.8f;
    t.mes_datetime = T0;
    ASSERT_EQ(createTempMeasurement(t, db), 0);
    HumidityMeasurement h{};
    h.node_id = 32;
    h.mes_softid = 0x0B01;
    h.mes_rms = 20.0f;
    h.mes_peak = 50.0f;
    h.mes_datetime = T0;
    ASSERT_EQ(createHumidityMeasurement(h, db), 0);
    GuiVar_EmissivityFactor = 100;  // the factor set now is not the row's

    // The values are tenths. Kelvin adds 2730 to the Celsius tenths (250 gives 2980), and Rankine
    // adds 4596 to the Fahrenheit ones (770 gives 5366). The Fahrenheit dew point comes from the
    // Celsius value already cut: 92 * 1.8 + 320 is 485.6, shown as 485, whereas 9.26 degrees uncut
    // would give 486.
    struct Case {
        uint8_t unit;
        const char* text;
        int32_t temperature, dry, dew_point;
    } cases[] = {
        {0,
         "\xB0"
         "C",
         250, 200, 92},
        {1,
         "\xB0"
         "K",
         2980, 2930, 2822},
        {2,
         "\xB0"
         "F",
         770, 680, 485},
        {3,
         "\xB0"
         "R",
         5366, 5276, 5081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sensor_settings.temperature_unit = c.unit;
        ASSERT_EQ(open(35), 0);
        keys([] { NodeTreeMenuList_HandleBtnEnter(); });
        EXPECT_EQ(GuiVar_DetailTemperature, c.temperature);
        EXPECT_STREQ(GuiVar_TemperatureUnitText, c.text);
        EXPECT_EQ(GuiVar_DetailEmissivity, 80);
        EXPECT_STREQ(GuiVar_EmissivityMaterial, "Dull");
        if (c.unit == 2) {
            EXPECT_EQ(compare_golden("route_meas_detail_temperature_fahrenheit"), "");
        }
        keys([] { NodeTreeMenuList_HandleBtnEnter(); });
        ASSERT_EQ(open(32), 0);
        keys([] { NodeTreeMenuList_HandleBtnEnter(); });
        EXPECT_EQ(GuiVar_DetailTemperature, c.dry);
        EXPECT_EQ(GuiVar_DetailDewPoint, c.dew_point);
        EXPECT_STREQ(GuiVar_TemperatureUnitText, c.text);
        keys([] { NodeTreeMenuList_HandleBtnEnter(); });
    }
    EXPECT_EQ(GuiVar_EmissivityFactor, 100);
    // The settings are shared by all tests of the program, so the unit goes back to Celsius.
    sensor_settings.temperature_unit = 0;
}

// Right lowers the volume by 10 and Left raises it again. An RPM row is enough, as these keys need
// no recording.
TEST_F(MeasListTest, VolumeKeysShowTheBarForOneSecond)
{
    add_rpm(1480, T0);
    ASSERT_EQ(open(13), 0);
    std::string out = keys([] { NodeTreeMenuList_HandleBtnRight(); });
    EXPECT_NE(out.find("VOLUME"), std::string::npos);
    EXPECT_EQ(GetVolume(), VOLUME_DEFAULT - 10);
    keys([] { NodeTreeMenuList_HandleBtnLeft(); });
    EXPECT_EQ(GetVolume(), VOLUME_DEFAULT);
    keys([] { NodeTreeMenuList_HandleBtnFunction1Down(); });  // ignored while the bar shows
    EXPECT_EQ(nav.menu, NodeTreeMenuList);
    // The time counts from the last press: after 1.1 s the bar has closed itself, printed "exit"
    // and freed the popup's event slot, with the list still the current menu.
    out = keys([] { run_ms(1100); });
    EXPECT_NE(out.find("exit"), std::string::npos);
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(nav.menu, NodeTreeMenuList);
}

}  // namespace
