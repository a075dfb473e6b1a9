// qordaapp.cpp: start-up, hand-over to the main loop, shutdown.
#include "app/qordaapp.h"
#include "app/dbopening.h"
#include "app/tcpserver.h"
#include "app/usbcheck.h"

#include "board/board.h"
#include "core/calibration.h"
#include "core/battery.h"
#include "core/boardvariant.h"
#include "core/deviceblock.h"
#include "core/ds2431.h"
#include "core/eeprom.h"
#include "core/event.h"
#include "core/kbled.h"
#include "core/keyboard.h"
#include "core/rtc.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "core/usbshare.h"
#include "core/errorlog.h"
#include "core/localtime.h"
#include "db/database.h"
#include "db/db_seam.h"
#include "db/deviceinfo.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dcadc.h"
#include "drivers/dds.h"
#include "drivers/headphone.h"
#include "drivers/i2c.h"
#include "drivers/iir.h"
#include "drivers/playback.h"
#include "drivers/recording.h"
#include "drivers/rms.h"
#include "drivers/rpm.h"
#include "display/guilib.h"
#include "display/layout_frames.h"
#include "display/lcd.h"
#include "display/structure.h"
#include "display/lcd_properties.h"
#include "display/language.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/powerdown.h"
#include "gui/screen_table.h"
#include "gui/statusbar.h"
#include "state/briselstate.h"
#include "hatch/briseluserentry.h"
#include "hatch/briselsurvey.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "measure/extsensor_id.h"
#include "measure/fft.h"
#include "measure/trigger.h"
#include "state/surveystate.h"
#include "design_ids.h"
#include "gui_vars.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glob.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* INFO_FILE = "/var/lock/qordaappInfo.xml";
constexpr const char* LUBE_LOG = "/home/lube_log.txt";
constexpr uint64_t HOLD_PASS_US = 10000;  // key reads of the battery notice, 10 ms apart

// Farewell screen structure and power-off message of each exit code.
struct Farewell {
    int structure;
    const char* message;  // null: no power-off
};
constexpr Farewell farewells[] = {
    {GuiStruct_FarewellProgramEnd, nullptr},
    {GuiStruct_FarewellOperator, "qordaapp: close pgm 1 command (rc=%d) before exiting.\n"},
    {GuiStruct_PowerDown, "qordaapp: poweroff 2 command (rc=%d) before exiting.\n"},
    {GuiStruct_FarewellBatteryEmpty, "qordaapp: poweroff 3 command (rc=%d) before exiting.\n"},
    {GuiStruct_FarewellDeviceFailure, "qordaapp: poweroff 4 command (rc=%d) before exiting.\n"},
};

void set_handler(int sig, void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// One line of the device information file; a short write is reported and
// the next line is still written.
void info_line(int fd, const char* fmt, int value)
{
    char line[128];
    int n = snprintf(line, sizeof line, fmt, value);
    if (n < 0 || board_write(fd, line, static_cast<size_t>(n)) != n)
        printf("%s: short write to %s\n", "createInfoFile", INFO_FILE);
}

void shutdown_system_frame(uint32_t code);

}  // namespace

// ---- Signals --------------------------------------------------------------------

void signal_int_handler(int)
{
    exit_flag = 1;
    count_signal(ProcessSignal::Int);
}
void signal_quit_handler(int)
{
    exit_flag = 1;
    count_signal(ProcessSignal::Quit);
}
void signal_fpe_handler(int) { count_signal(ProcessSignal::Fpe); }
void signal_usr1_handler(int) { set_usb_alone(1); }
void signal_usr2_handler(int) { set_usb_alone(0); }
void signal_watchdog_handler(int) { count_signal(ProcessSignal::Watchdog); }

void install_signal_handlers()
{
    set_handler(SIGINT, signal_int_handler);
    set_handler(SIGFPE, signal_fpe_handler);
    set_handler(SIGQUIT, signal_quit_handler);
    set_handler(SIGUSR1, signal_usr1_handler);
    set_handler(SIGUSR2, signal_usr2_handler);
    set_handler(28, signal_watchdog_handler);
}

// ---- Files of the start-up ----------------------------------------------------------

int createlockfile()
{
    int fd = board_open(LOCK_FILE, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        printf("%s: Could not create lockfile %s.\n", __func__, LOCK_FILE);
        return -1;
    }
    char pid[16];
    int pid_value = static_cast<int>(getpid());
    snprintf(pid, sizeof pid, "%10d", pid_value);
    if (board_write(fd, pid, 10) < 10) {
        printf("%s: Error writing pid (%d) to lockfile %s\n", __func__, pid_value, LOCK_FILE);
        (void)board_close(fd);
        unlink(board_path(LOCK_FILE).c_str());
        return -1;
    }
    (void)board_close(fd);
    return 0;
}

int createInfoFile()
{
    printf("Version %d - %s\n", FIRMWARE_VERSION, BUILD_STAMP);
    // Readable by every process, writable by its owner alone.
    int fd = board_open(INFO_FILE, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        printf("%s: could not create infoname %s\n", __func__, INFO_FILE);
        return -1;
    }
    fchmod(fd, 0644);
    info_line(fd, "<DeviceInformation version=\"%d\">\r\n", 2);
    info_line(fd, "<InfoVersion>%d</InfoVersion>\r\n", 101);
    info_line(fd, "<KernelVersion>%d</KernelVersion>\r\n", kernel_version);
    info_line(fd, "<FpgaVersion>%d</FpgaVersion>\r\n", fpga_version);
    info_line(fd, "<UBootVersion>%d</UBootVersion>\r\n", uboot_version);
    info_line(fd, "<FirmwareVersion>%d</FirmwareVersion>\r\n", FIRMWARE_VERSION);
    info_line(fd, "<PcbIssue>%d</PcbIssue>\r\n", pcb_issue);
    info_line(fd, "<PcbNr>%d</PcbNr>\r\n", pcb_number);
    info_line(fd, "<EqNr>%d</EqNr>\r\n", equipment_number);
    info_line(fd, "<SerialNr>%d</SerialNr>\r\n", static_cast<int32_t>(static_cast<uint32_t>(board_identity_code >> 8)));
    info_line(fd, "<ProcesID>%d</ProcesID>\r\n", static_cast<int>(getpid()));
    char last[] = "</DeviceInformation>\r\n";
    if (board_write(fd, last, sizeof last - 1) != static_cast<ssize_t>(sizeof last - 1))
        printf("%s: short write to %s\n", __func__, INFO_FILE);
    (void)board_close(fd);
    printf("%s: infoname %s created\n", __func__, INFO_FILE);
    return 0;
}

// A journal left by a write that a power loss cut short is what lets SQLite
// roll its database back, so journals are left for SQLite to recover when
// it next opens the database; this only names them.
void deleteJournalFiles()
{
    std::string pattern = board_path("/home/*.db-journal");
    std::string root = board_path("/");
    root.pop_back();
    glob_t g{};
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
        std::string names;
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            const char* p = g.gl_pathv[i];
            if (root.size() && strncmp(p, root.c_str(), root.size()) == 0)
                p += root.size();
            names += names.empty() ? "" : " ";
            names += p;
        }
        printf("%s: Journal files left for recovery: %s\n", __func__, names.c_str());
    }
    globfree(&g);
}

void createLubeLog()
{
    int fd = board_open(LUBE_LOG, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0)
        (void)board_close(fd);
}

// ---- Devices ----------------------------------------------------------------------

int openAllDevice()
{
    int result = 0;
    auto failed = [&](const char* word) {
        printf("ERROR: %s: Could not open %s device!\n", "openAllDevice", word);
        device_failure_count = 1;
        result = -1;
    };
    // The analog configuration is opened twice; the second open releases
    // the first mapping and reloads the shadow from the register.  The IIR
    // bank opens the AC converter client again, which releases its first
    // descriptor the same way.
    if (analogcontrol_fpgamap() != 0)
        failed("analogcontrol");
    if (lcd_open() < 0)
        failed("lcd");
    if (acadc_fpgamap() != 0)
        failed("acadc");
    if (headphone_fpgamap() != 0)
        failed("headphone");
    if (rms_fpgamap() != 0)
        failed("rms");
    if (iir_open() != 0)
        failed("iir");
    if (analogcontrol_fpgamap() != 0)
        failed("analogcontrol");
    if (rpm_fpgamap() != 0)
        failed("rpm");
    if (i2c_fpgamap() != 0)
        failed("i2c");
    if (dcadc_fpgamap() != 0)
        failed("dcadc");
    if (kbled_fpgamap() < 0)
        failed("kbled");
    if (rtc_open() < 0)
        failed("rtc");
    if (ds2431_open() < 0)
        failed("ds2431");
    if (ds2438_open() < 0)
        failed("ds2438");
    if (keyboard_open() < 0)
        failed("keyboard");
    if (dds_fpgamap() != 0)
        failed("dds");
    if (playback_open() != 0)
        failed("playback");
    if (open_eeprom() != 0) {
        printf("ERROR: %s: Could not open eeprom device!\n", "openAllDevice");
        device_failure_count = 1;
        result = -1;
    }
    return result;
}

// Each client forgets its descriptor when it closes, so a second call (the
// shutdown after a battery mismatch) closes nothing twice.
void closeAllDevice()
{
    // The database first, unless the PC holds the storage.
    if (dbAccessMode == 0) {
        int rc = db_close_shared();
        if (rc == SQLITE_OK)
            printf("database close OK!!!\n");
        else
            printf("Could not close database rc = %d!!!\n", rc);
    }
    if (rms_fpgaunmap() != 0)
        printf("Could not close rms device!\n");
    if (lcd_close() != 0)
        printf("Could not close lcd device!\n");
    if (acadc_close() != 0)
        printf("Could not close adc device!\n");
    if (analogcontrol_fpgaunmap() != 0)
        printf("Could not close analog control device!\n");
    // Also closes the AC converter client, which is already closed.
    if (iir_close() != 0)
        printf("Could not close iir device!\n");
    headphone_disable();
    if (headphone_fpgaunmap() != 0)
        printf("Could not close headphone device!\n");
    if (rpm_fpgaunmap() != 0)
        printf("Could not close prm device!\n");
    if (i2c_fpgaunmap() != 0)
        printf("Could not close i2c device!\n");
    if (dcadc_fpgaunmap() == 0)
        printf("Closing dcadc device ok.\n");
    else
        printf("Could not close dcadc device!\n");
    if (ds2438_close() != 0)
        printf("Could not close ds2438 device!\n");
    if (ds2431_close() == 0)
        printf("Closing ds2431 device ok.\n");
    else
        printf("Could not close ds2431 device!\n");
    if (playback_close() != 0)
        printf("Could not close playback device!\n");
    if (rtc_close() != 0)
        printf("Could not close rtc device!\n");
    if (kbled_fpgaunmap() != 0)
        printf("Could not close kbled device!\n");
    if (dds_close() != 0)
        printf("Could not close dds device!\n");
}

// Start-up state of the signal chain: the analog front end, the start-up
// filter, the converter's input, the headphone amplifier.
static void init_signal_chain()
{
    (void)analogcontrol_5v_enable_on();
    (void)analogcontrol_sensor2_5v_on();
    (void)analogcontrol_sensor3_5v_on();
    (void)analogcontrol_select_sensor1_amplifier();
    board_sleep_us(300000);

    if (iir_load_filter(219) != 0)
        printf("Failed loading IIR coefficents.\n");
    (void)acadc_set_mux(2);
    (void)update_mode(HEADPHONE_MODE_INIT1);
    (void)update_mode(HEADPHONE_MODE_INIT2);
    (void)mux_selection(I2C_CHANNEL_A);

    (void)analogcontrol_dcadc_reset_on();
    board_sleep_us(100);
    (void)analogcontrol_dcadc_reset_off();
    int rc = dcadc_selfcalibration();
    if (rc != 0)
        printf("Error self calibrating the DC ADC (rc=%d).\n", rc);
}

namespace {

int survey_runs() { return survey_active; }
time_t instrument_calibration_date() { return static_cast<time_t>(calibration_time); }
time_t instrument_calibration_due_date() { return static_cast<time_t>(calibration_due_time); }
void clock_time_stamp(char* buffer, size_t size) { (void)GetTimeStampString(buffer, size); }

// The emitter levels of the last functional test, channel 1 first.
const int16_t* emitter_levels() { return GuiVar_Brisel_EmitterLevel; }

// What the measurement chain and the database read of the hatch test.
void connect_hatch_test()
{
    extdetect_hatch_channel_changed = BriselSurvey_ChannelChanged;
    brisel_emitter_levels = emitter_levels;
}

}  // namespace

void openDatabase()
{
    db_neighbours.survey_active = survey_runs;
    db_neighbours.calibration_date = instrument_calibration_date;
    db_neighbours.calibration_due_date = instrument_calibration_due_date;
    db_neighbours.time_stamp_text = clock_time_stamp;
    db_neighbours.log_error = LogError_StoreMessage;
    const bool tank_test = hasDeviceVariant(DeviceVariant::TankTest);
    db_set_active_path(tank_test ? TANKTEST_DB_PATH : ROUTE_DB_PATH);
    // Whenever the shared connection opens on this database it compiles the
    // statements the operations keep, so that no key compiles one first.
    dbopening_set(activeDbPath);
    if (dbAccessMode == 0)
        (void)db_open_shared("main");
    if (getPcInforation(activeDbPath, &pcInformation) == 0 && pcInformation.sqlite > 1)
        (void)updateDeviceInformation(activeDbPath);
    if (!tank_test && pcInformation.sqlite <= 12)
        printf("Invalid database version. Must be %d but is %d\n", 13, pcInformation.sqlite);
    printf("Database name: %s\n", activeDbPath);
}

namespace {

// A battery that does not match the board: the message box with its two
// lines stays on the panel, then every device is closed.
void show_battery_notice()
{
    if (board_variant.atexBatteryCheck)
        InfoScreen_CreateMessageMenu("", "", "ATEX PCB ID OK", " NO ATEX BATTERY ID !!", "", "", 1);
    else
        InfoScreen_CreateMessageMenu("", "", "NO ATEX PCB ID !!", " ATEX BATTERY ID OK ", "", "", 1);
    closeAllDevice();
}

// Holds the battery notice until the operator switches off with the ON
// key (or a signal ends the process without power-off).  Nothing of the
// start-up or the shutdown runs: every device is closed, and the settings
// were never loaded, so nothing is saved over the stored ones.
void hold_battery_notice()
{
    int fd = board_open("/dev/keyboard", O_RDWR | O_NONBLOCK);
    bool switch_off = false;
    while (exit_flag == 0 && !switch_off) {
        report_signals();
        KeyEvent ev{};
        if (fd >= 0 && board_read(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev) && ev.code == KEY_ON)
            switch_off = true;
        board_sleep_us(HOLD_PASS_US);
    }
    report_signals();
    if (fd >= 0)
        (void)board_close(fd);
    removelockfile();
    if (!switch_off) {
        printf("qordaapp: exiting\n");
        return;
    }
    int rc = board_system("/sbin/poweroff");
    printf(farewells[EXIT_OPERATOR].message, rc);
}

}  // namespace

void system_init()
{
    // The record of the pictures (when the board keeps one) covers every
    // picture of the run, the farewell after a device that failed to open
    // too.
    layout_frames_start();
    if (openAllDevice() != 0) {
        printf("ERROR: %s: Could not open a device!\n", __func__);
    } else {
        analogcontrol_write_reg60_bit12(0);

        if (check_eeprom_integrity() != 0)
            load_factory_parameters();
        else if (load_parameters(0) != 0)
            load_factory_parameters();

        (void)lcd_activate(1);  // a refused request leaves the display as it was: nothing more to do
        lcd_clear_buffers();
        GuiLib_Startup();
        GuiLib_ClearDisplay();
        init_signal_chain();

        read_board_identity();
        int32_t pcb = 0, eq = 0;
        if (load_device_id_parameters(&pcb, &eq) < 0) {
            printf("ERROR: %s: Device ID not load\n", __func__);
        } else {
            pcb_number = pcb;
            equipment_number = eq;
            board_identity_number = static_cast<uint32_t>(pcb);
        }
        decideBoardVariant(board_identity_code, board_identity_number);
        rms_setup_reference();
        if (check_battery_against_board()) {
            show_battery_notice();
            return;  // the start-up goes no further
        }
        kbled_hook();
        (void)dds_set_control(0);
    }
    if (open_event_device() != 0) {
        // Without its timer the instrument runs on, but with no timed work.
    }
    init_gui();
}

namespace {

// The LAN's status and its text in the chosen language: "error" and the
// status number, else "running" for a LAN set up and "off" for one taken
// down because it is not enabled.
void set_network_status(int rc)
{
    network_status = rc;
    if (rc != 0)
        snprintf(GuiVar_NetworkStatus, sizeof GuiVar_NetworkStatus, "%s %d", GuiLib_StructureText(GuiText_NetworkError),
                 rc);
    else
        snprintf(GuiVar_NetworkStatus, sizeof GuiVar_NetworkStatus, "%s",
                 GuiLib_StructureText(network_config.lan_enabled ? GuiText_NetworkRunning : GuiText_NetworkOff));
}

}  // namespace

void setup_networking()
{
    char cmd[128];
    printf("%s: setting up USB network 192.168.200.1\n", __func__);
    int rc = board_system("ifconfig usb0 192.168.200.1 up");
    if (rc != 0)
        printf("%s: USB network setup error %d\n", __func__, rc);

    if (network_config.lan_enabled) {
        const uint8_t* a = network_config.address;
        const uint8_t* g = network_config.gateway;
        printf("%s: setting up LAN network %d.%d.%d.%d\n", __func__, a[0], a[1], a[2], a[3]);
        // A MAC address byte is two hex digits.
        snprintf(cmd, sizeof cmd, "ifconfig eth0 hw ether 00:00:00:00:00:%02x", a[3]);
        rc = board_system(cmd);
        if (rc != 0)
            printf("%s: ETH network MAC setup error %d\n", __func__, rc);
        printf("%s: setting up LAN network %d.%d.%d.%d\n", __func__, a[0], a[1], a[2], a[3]);
        snprintf(cmd, sizeof cmd, "ifconfig eth0 %d.%d.%d.%d up", a[0], a[1], a[2], a[3]);
        rc = board_system(cmd);
        if (rc != 0)
            printf("%s: ETH network setup error %d\n", __func__, rc);
        set_network_status(rc);
        snprintf(cmd, sizeof cmd, "route add default gateway %d.%d.%d.%d", g[0], g[1], g[2], g[3]);
        rc = board_system(cmd);
        if (rc == 0)
            printf("%s: Added default gateway %d.%d.%d.%d\n", __func__, g[0], g[1], g[2], g[3]);
        else
            printf("%s: default gateway setup error %d\n", __func__, rc);
    } else {
        rc = board_system("ifconfig eth0 down");
        if (rc != 0)
            printf("%s: ETH network setup error %d\n", __func__, rc);
        set_network_status(rc);
    }
}

// The farewell screen stays one second before the display goes dark.
void powerOffDisplay()
{
    board_sleep_us(1000000);
    GuiLib_ClearDisplay();
    GuiLib_FlushDisplay();
    lcd_refresh();
    (void)lcd_set_backlight_state(0);  // switching off: a refused request changes nothing
    (void)lcd_activate(0);
}

namespace {

void shutdown_system_frame(uint32_t code)
{
    // The instrument switches off: the work the screens hold goes on
    // record while the database is open.
    if (code < sizeof farewells / sizeof farewells[0] && farewells[code].message)
        Screens_KeepWork();
    analogcontrol_write_reg60_bit12(0);
    (void)save_gui_parameters();
    (void)store_statistics_parameters();
    (void)stop_all_events();
    removelockfile();
    printf("number of floating point exceptions handled %d\n", fpe_count.load());
    (void)ds2438_write_page3();
    GuiLib_ClearDisplay();
    (void)lcd_set_backlight_state(0);  // switching off: a refused request changes nothing

    if (code >= sizeof farewells / sizeof farewells[0])
        return;
    const Farewell& f = farewells[code];
    GuiLib_PresentStructure(static_cast<uint16_t>(f.structure), -1, 1);
    GuiLib_RefreshScreen();
    if (!f.message) {
        (void)rms_set_digital_gain(RMS_DIGITAL_GAIN_UNITY);
        closeAllDevice();
        printf("qordaapp: exiting\n");
        return;
    }
    powerOffDisplay();
    closeAllDevice();
    int rc = board_system("/sbin/poweroff");
    printf(f.message, rc);
}

}  // namespace

int qordaapp_main(int argc, char** argv)
{
    // Every screen's state from its reset routine, as the test fixtures
    // start it, before anything can run a handler.
    Screens_Reset();
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-server") == 0) {
            server_enabled = 1;
            break;
        }
    }
    sqlite3_enable_shared_cache(1);
    install_signal_handlers();

    if (createlockfile() != 0) {
        fflush(stdout);
        exit(1);
    }
    (void)createInfoFile();
    deleteJournalFiles();
    createLubeLog();
    load_device_variant();

    system_init();
    if (battery_notice_shown) {
        hold_battery_notice();
        fflush(stdout);
        return 0;
    }

    (void)get_teds_info();
    extdetect_display_status = ExternalDetection_DisplaySensorStatus;
    recording_hooks.trigger_channel = ExternalDetection_TriggerChannel;
    recording_hooks.spectrum = Fft_ProcessSamples;
    recording_hooks.set_trigger_level = Trigger_SetLevelOfChannel;

    load_gui_parameters(0);
    (void)load_sensor_parameters();
    if (check_calibration_integrity() != 0 || load_calibration_parameters(1) != 0)
        load_factory_calibration();

    dbAccessMode = 0;
    (void)start_event(EVENT_USB_CHECK, USB_CHECK_PERIOD_MS, 0, usb_check_statut);
    invalid_database = 0;
    openDatabase();
    connect_hatch_test();

    (void)increment_bootup_parameter();
    (void)start_event(EVENT_UPTIME, 60000, 0, statistics_minute_tick);
    trigger_auto_power_down();

    setup_networking();
    (void)createInfoFile();
    (void)start_event(EVENT_STATUS_LINE, STATUSBAR_PERIOD_MS, 0, StatusBar_UpdateEvent);
    tcp_server_start();

    uint32_t code = open_gui();
    tcp_server_end();
    shutdown_system_frame(code);
    fflush(stdout);
    return 0;
}
