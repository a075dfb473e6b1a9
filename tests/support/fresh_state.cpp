// fresh_state.cpp: every test of this process starts from the state a new
// process has, whatever the tests before it left: a listener of the test
// run puts every module back by its reset routine before each test starts
// (before its fixture is made), so that no test passes or fails because of
// another one, in any order.
#include "support/fresh_state.h"

#include "app/qordaapp.h"
#include "app/tcpserver.h"
#include "board/sim/sim.h"
#include "core/battery.h"
#include "core/calibration.h"
#include "core/compensation.h"
#include "core/deviceblock.h"
#include "core/ds2431.h"
#include "core/eeprom.h"
#include "core/event.h"
#include "core/exitflag.h"
#include "core/kbled.h"
#include "core/keyboard.h"
#include "core/localtime.h"
#include "core/process.h"
#include "core/rtc.h"
#include "core/sensorparams.h"
#include "core/usbshare.h"
#include "core/userparams.h"
#include "db/database.h"
#include "db/node.h"
#include "db/timestamp.h"
#include "display/guilib.h"
#include "display/lcd.h"
#include "display/lcd_bar.h"
#include "display/lcd_font.h"
#include "display/lcd_properties.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/accel.h"
#include "drivers/analogcontrol.h"
#include "drivers/dcadc.h"
#include "drivers/dds.h"
#include "drivers/headphone.h"
#include "drivers/i2c.h"
#include "drivers/iir.h"
#include "drivers/playback.h"
#include "drivers/rms.h"
#include "drivers/recording.h"
#include "drivers/rpm.h"
#include "drivers/wave.h"
#include "gui/screen_table.h"
#include "measure/extdetect.h"
#include "measure/extsensor_id.h"
#include "measure/fft.h"
#include "measure/humidity.h"
#include "measure/sensoraccel.h"
#include "measure/sensoraccel_timed.h"
#include "measure/sensorus.h"
#include "measure/sensorus_timed.h"
#include "measure/tanktest.h"
#include "route/lubelog.h"
#include "route/tallowin_process.h"
#include "state/channels.h"
#include "state/measuring.h"
#include "state/surveystate.h"
#include "store/internaltemp.h"
#include "core/softid.h"
#include "db/brisel_survey.h"
#include "db/db_seam.h"
#include "db/deviceinfo.h"
#include "gui/gui.h"
#include "gui/statusbar.h"
#include "store/alarm_check.h"
#include "store/alarm_tables.h"
#include "store/store.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <link.h>
#include <vector>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The process's time zone as the test run found it.
struct StartZone {
    bool set = false;
    std::string value;
};
StartZone start_zone;

void put_zone_back()
{
    if (start_zone.set)
        setenv("TZ", start_zone.value.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Every client of a board device closes its descriptor; a client that is
// not open answers with an error, which is no matter here.
void close_board_clients()
{
    (void)db_close_shared();
    db_kept_reset();
    db_failure_reset();
    db_state_reset();
    db_neighbours_reset();
    TcpServer_Reset();
    LubeFiles_Reset();
    Rms_Reset();
    (void)lcd_close();
    lcd_reset();
    lcd_bar_reset();
    lcd_text_reset();
    lcd_properties_reset();
    Acadc_Reset();
    AnalogControl_Reset();
    Iir_Reset();
    (void)headphone_fpgaunmap();
    I2c_Reset();
    Dcadc_Reset();
    Dds_Reset();
    Playback_Reset();
    (void)ds2438_close();
    Ds2431_Reset();
    (void)rtc_close();
    (void)close_eeprom();
    (void)kbled_fpgaunmap();
    keyboard_close();
}

// The handlers the program's start-up installs go back to the default;
// SIGINT, which the test bound raises, sets the stop flag.
void on_bound(int);
void default_signal_handlers()
{
    for (int sig : {SIGFPE, SIGQUIT, SIGUSR1, SIGUSR2, 28, SIGTERM})
        (void)signal(sig, SIG_DFL);
    (void)signal(SIGINT, on_bound);
}

// A test may run this long on the board's clock; a wait past it is a wait
// for what never comes (the longest wait of a test, the battery learning
// run, sleeps about 31 minutes; a clock set ahead by sim_advance_us is no
// wait and is not checked).
constexpr double TEST_BOARD_BOUND_S = 2 * 3600;

// The bound's SIGINT ends the loops of the program on their stop flag.
void on_bound(int) { exit_flag = 1; }

// With QORDA_STATE_DIFF set, the writable memory of this program (every
// module's state) after the reset is compared with what it was after the
// first test's reset; bytes that a test leaves changed are printed once,
// as offsets into the program ("STATEDIFF <test before> <offset> <length>"),
// for tests/state_diff.sh to name by their variables.
struct StateImage {
    struct Segment {
        uintptr_t start;  // in memory
        uintptr_t offset;  // in the program's addresses
        size_t size;
    };
    std::vector<Segment> segments;
    std::vector<uint8_t> first;  // after the first reset
    std::vector<uint8_t> dirty;  // printed already, still changed
    std::string last_test;
};
StateImage state_image;

int program_segments(struct dl_phdr_info* info, size_t, void*)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W))
            state_image.segments.push_back({info->dlpi_addr + ph.p_vaddr, ph.p_vaddr, ph.p_memsz});
    }
    return 1;  // the program itself comes first; its libraries are not ours
}

void compare_state(const std::string& test)
{
    if (state_image.segments.empty()) {
        dl_iterate_phdr(program_segments, nullptr);
        for (const auto& seg : state_image.segments) {
            const auto* p = reinterpret_cast<const uint8_t*>(seg.start);
            state_image.first.insert(state_image.first.end(), p, p + seg.size);
        }
        state_image.dirty.assign(state_image.first.size(), 0);
        state_image.last_test = test;
        return;
    }
    size_t at = 0;
    std::vector<uint8_t> copy;
    for (const auto& seg : state_image.segments) {
        // The copy first: printing moves the memory being compared.
        const auto* p = reinterpret_cast<const uint8_t*>(seg.start);
        copy.assign(p, p + seg.size);
        size_t i = 0;
        while (i < seg.size) {
            const bool changed = copy[i] != state_image.first[at + i];
            if (!changed) {
                state_image.dirty[at + i] = 0;
                ++i;
                continue;
            }
            size_t j = i;
            bool fresh = false;
            while (j < seg.size && copy[j] != state_image.first[at + j]) {
                fresh = fresh || !state_image.dirty[at + j];
                state_image.dirty[at + j] = 1;
                ++j;
            }
            if (fresh)
                fprintf(stderr, "STATEDIFF %s 0x%lx %zu\n", state_image.last_test.c_str(),
                        static_cast<unsigned long>(seg.offset + i), j - i);
            i = j;
        }
        at += seg.size;
    }
    state_image.last_test = test;
}

class FreshStateListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        fresh_state();
        if (getenv("QORDA_STATE_DIFF"))
            compare_state(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (getenv("QORDA_PRINT_BOARD_TIME"))
            fprintf(stderr, "BOARDTIME %llu %s.%s\n", static_cast<unsigned long long>(sim_now_us()),
                    info.test_suite_name(), info.name());
        if (sim_test_bound_reached())
            ADD_FAILURE() << "the test ran past its bound of " << TEST_BOARD_BOUND_S
                          << " s of board time: it waited for what never came";
        sim_set_test_bound_s(0);
    }
};

// Registered as the test program starts, before any test runs; ahead of
// the printer of results, so that a failure it adds at a test's end is
// printed with the test.
[[maybe_unused]] const bool registered = [] {
    const char* tz = getenv("TZ");
    start_zone = {tz != nullptr, tz ? tz : ""};
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new FreshStateListener);
    if (printer)
        listeners.Append(printer);
    return true;
}();

}  // namespace

void fresh_state()
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    close_board_clients();
    default_signal_handlers();
    sim_reset();
    // Files a test left under its root (the parameter memory's image, the
    // clock's offset, databases) stay with it.
    sim_set_root(unused_root());
    sim_set_virtual_time(true);
    sim_set_test_bound_s(TEST_BOARD_BOUND_S);
    exit_flag = 0;
    Process_Reset();
    DeviceBlock_Reset();
    UserParams_Reset();
    SensorParams_Reset();
    Calibration_Reset();
    Compensation_Reset();
    LocalTime_Reset();
    Battery_Reset();
    Events_Reset();
    Rpm_Reset();
    Accel_Reset();
    Recording_Reset();
    Wave_Reset();
    UsbShare_Reset();
    timestamp_reset();
    node_reset();
    SocketChannels_Reset();
    extsensor_id_reset();
    extdetect_reset();
    GuiLib_UseDesignTables({}, {}, {});
    GuiLib_SetLcdSink(nullptr);
    GuiLib_Startup();
    GuiLib_ResetVariables();
    GuiLib_ResetItemState();
    Screens_Reset();
    Screens_ResetFirstScreen();
    StatusBar_Reset();
    Store_Reset();
    DeviceInfo_Reset();
    AlarmCheck_Reset();
    AlarmTables_Reset();
    softid_reset();
    BriselSurvey_ResetUid();
    // The mode state and the screens' own records that the frame's reset
    // leaves to their modules.
    MeasuringChannel_Reset();
    SurveyState_Reset();
    InternalTemp_ResetUnits();
    HumidityMenu_ResetReadings();
    SensorAccel_ResetScreen();
    SensorAccel_ResetTimed();
    SensorUS_ResetTimed();
    // Apart from the screen's reset, which fixtures call again between the
    // openings of one test: the plus-30 group of the sensor before lasts
    // the program's whole run.
    SensorUS_ResetOpening();
    SensorUS_ResetTankTest();
    ResetProcess();
    Fft_Reset();
    put_zone_back();
    (void)::testing::internal::GetCapturedStderr();
    (void)::testing::internal::GetCapturedStdout();
}
