// systeminfo.cpp: the system information screens.
#include "gui/systeminfo.h"

#include "board/board.h"
#include "core/battery.h"
#include "core/deviceblock.h"
#include "core/process.h"
#include "db/deviceinfo.h"
#include "design_ids.h"
#include "display/guivar.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/lowbattery.h"
#include "gui/navigation.h"
#include "gui_vars.h"

#include <cinttypes>
#include <cstdio>

// Fills the GUI variables of the read-only information screens, puts those screens up and
// describes them as records for the screen table. A create function copies its values first and
// then goes through present, which draws the structure and makes it the current menu. The chain
// has no list of its own: its order is held in the up and down handlers of the records at the end.
// After a covering picture, redraw_shown presents a screen from the values still in its variables,
// while the sensor screen asks for its sensors again.
int systeminfo_debug_level = 0;

namespace {

constexpr int READ_TRIES = 3;
constexpr const char* STORAGE = "/home";
constexpr const char* MEMORY_TEXT = "Internal";

// Callers fill the GUI variables before this call, as the structure is drawn from them here. The
// menu set here is also what redraw_shown looks up later, so structure and menu must be the same
// pair as in shown_structures.
void present(uint16_t structure, MenuId menu)
{
    key_lock = 1;
    GuiLib_PresentStructure(structure, -1, 1);
    nav.menu = menu;
    GuiLib_RefreshScreen();
}

// Both texts are written on every path, so a sensor that has been unplugged does not leave its
// name or serial number on show.
void fill_socket(int socket, char (&name)[30], char (&serial)[20])
{
    const char* sensor_name = nullptr;
    uint32_t sensor_serial = 0;
    // Without a hook the socket counts as empty; the test for null must come first, since the
    // second half calls it.
    if (system_info_work.socket_sensor == nullptr ||
        !system_info_work.socket_sensor(socket, &sensor_name, &sensor_serial)) {
        guivar_set_text(name, "");
        guivar_set_text(serial, "");
        return;
    }
    guivar_set_text(name, sensor_name != nullptr ? sensor_name : "");
    // A found sensor without a number reads "--", which tells it apart from an empty socket, where
    // the field is blank.
    if (sensor_serial == 0) {
        guivar_set_text(serial, "--");
    } else {
        char text[20];
        snprintf(text, sizeof text, "%" PRIu32, sensor_serial);
        guivar_set_text(serial, text);
    }
}

// One of these three variants is enough to choose the layout with a single socket.
bool both_sockets()
{
    return !hasDeviceVariant(DeviceVariant::SensorGroup1Absent) &&
        !hasDeviceVariant(DeviceVariant::SensorGroup2Absent) && !hasDeviceVariant(DeviceVariant::LubricationInstrument);
}

}  // namespace

// Whole percent, rounded down: 1000 blocks with 250 available give 750 used and 75, and 999 used
// of 1000 give 99, not 100.
uint16_t SystemInfo_UsagePercent(uint64_t blocks, uint64_t available)
{
    if (blocks == 0)
        return 0;
    // Also keeps the unsigned subtraction below from wrapping when more blocks are reported
    // available than exist.
    if (available >= blocks)
        return 0;
    const uint64_t used = blocks - available;
    // 100 x used overflows only beyond 2^57 blocks; the result is within 0..100.
    const uint64_t percent = used > UINT64_MAX / 100 ? used / (blocks / 100) : 100 * used / blocks;
    // Held to 100 before the value is narrowed to 16 bits. The division by blocks / 100 above
    // cannot be by zero, because that branch is taken only for a huge used, and blocks is at least
    // as large.
    return static_cast<uint16_t>(percent > 100 ? 100 : percent);
}

// The version variables and the build text are filled here and not by the screens further down the
// chain, so the chain has to be entered through this function. Up on the first screen comes here
// too and copies them afresh.
void SystemInfo_Open()
{
    GuiVar_SoftwareVersion = static_cast<uint32_t>(FIRMWARE_VERSION);
    GuiVar_KernelVersion = static_cast<uint16_t>(kernel_version);
    GuiVar_FpgaVersion = static_cast<uint16_t>(fpga_version);
    GuiVar_BootVersion = static_cast<uint16_t>(uboot_version);
    guivar_set_text(GuiVar_BuildText, BUILD_STAMP);
    GuiVar_PcbIssue = static_cast<uint8_t>(pcb_issue);
    SystemInfo_CreateCalibrationScreen();
}

void SystemInfo_CreateCalibrationScreen() { present(GuiStruct_CalibrationInfo, SystemInfo1Screen); }

// The three values are read in separate loops, so a failure of one does not keep the others from
// being renewed. Each loop ends at its first success.
void SystemInfo_CreateBatteryScreen()
{
    for (int i = 0; i < READ_TRIES; ++i) {
        if (ds2438_read_battery_data() == 0) {
            GuiVar_BatteryNr = battery_gauge.battery_id;
            GuiVar_BatteryCapacity = battery_gauge.battery_capacity;
            break;
        }
    }
    for (int i = 0; i < READ_TRIES; ++i) {
        float temperature = 0, voltage = 0;
        int32_t percent = 0;
        // Only -1 counts as a failed read here; with any other result the percent is shown. This
        // is the same guard that the status line runs on its ticks, so the call can do more than
        // read.
        if (check_battery_condition(&temperature, &voltage, &percent) != -1) {
            GuiVar_BatteryLoad = static_cast<uint32_t>(percent);
            break;
        }
    }
    for (int i = 0; i < READ_TRIES; ++i) {
        int cycles = 0;
        if (ds2438_read_cycle_counter(&cycles) == 0) {
            GuiVar_BatteryCycles = static_cast<uint32_t>(cycles);
            break;
        }
    }
    // Reached whether or not the reads succeeded, after nine attempts at worst, so the screen
    // opens even when the battery does not answer.
    present(GuiStruct_BatteryInfo, SystemInfo2Screen);
}

void SystemInfo_CreateHardwareScreen()
{
    GuiVar_EqNr = static_cast<uint32_t>(EqNr);
    GuiVar_PcbNr = static_cast<uint32_t>(PcbNr);
    GuiVar_BoardId = static_cast<uint32_t>(board_serial_number(board_identity_code));
    GuiVar_PcbIssue = static_cast<uint8_t>(pcb_issue);
    present(GuiStruct_HardwareInfo, SystemInfo3Screen);
}

void SystemInfo_CreateSoftwareScreen() { present(GuiStruct_SoftwareInfo, SystemInfo3BisScreen); }

void SystemInfo_CreateScreen4()
{
    GuiVar_DbStaticCount = GuiVar_DbDynamicCount = GuiVar_DbOthersCount = 0;
    guivar_set_text(GuiVar_DbMemoryText, MEMORY_TEXT);
    BoardFsStat fs{};
    // A failed query shows 0, the same figure as an empty storage; the debug print below appears
    // only after a successful one.
    if (board_fs_stat(STORAGE, &fs) != 0) {
        GuiVar_DbUsage = 0;
    } else {
        GuiVar_DbUsage = SystemInfo_UsagePercent(fs.blocks, fs.available);
        if (systeminfo_debug_level > 0) {
            printf("%s: f_bsize: %" PRIu64 ",f_bavail: %" PRIu64 " f_blocks: %" PRIu64 "\n", __func__, fs.block_size,
                   fs.available, fs.blocks);
            printf("used: %d\n", GuiVar_DbUsage);
        }
    }
    present(GuiStruct_DatabaseInfo, SystemInfo4Screen);
}

// Detection is started only on entry from the chain. The first picture shows what the sockets
// report at that moment, and SystemInfo_UpdateSensorScreen fills in later results without starting
// the detection again.
void SystemInfo_OpenSensorScreen()
{
    if (system_info_work.start_detection != nullptr)
        system_info_work.start_detection();
    SystemInfo_CreateSensorScreen();
}

// Ends in present, so a call makes this the current screen whatever was on show before. Socket 2
// is in both layouts; socket 3 is filled only for the one that has room for it.
void SystemInfo_CreateSensorScreen()
{
    fill_socket(2, GuiVar_Sensor2Name, GuiVar_Sensor2Serial);
    if (both_sockets()) {
        fill_socket(3, GuiVar_Sensor3Name, GuiVar_Sensor3Serial);
        present(GuiStruct_ExtSensorInfoTwo, SystemInfoScreen);
    } else {
        present(GuiStruct_ExtSensorInfo, SystemInfoScreen);
    }
}

void SystemInfo_UpdateSensorScreen() { SystemInfo_CreateSensorScreen(); }

void SystemInfo_CreateProductionScreen()
{
    GuiVar_BatchNr = static_cast<uint8_t>(BatchNr);
    GuiVar_BatchMonth = static_cast<uint8_t>(BatchMonth);
    GuiVar_BatchYear = static_cast<uint8_t>(BatchYear);
    present(GuiStruct_ProductionInfo, ProductionInfoScreen);
}

// Hook run by the return keys and SystemInfo_OpenBatteryScreen before they change the screen. The
// Right key's raw_battery does not pass through it, so work added here would not run on that way
// out.
void SystemInfo_Leave() {}

void SystemInfo_HandleBtnReturn()
{
    SystemInfo_Leave();
    CreateMainMenu(Icon_Menu_QORDA);
}

void SystemInfo_HandleBtnFunction2() { SystemInfo_HandleBtnReturn(); }
void SystemInfo_HandleBtnFunction3() { SystemInfo_HandleBtnReturn(); }

void SystemInfo_OpenBatteryScreen()
{
    SystemInfo_Leave();
    (void)Screen_Open(RawBatteryMenu, 0);
}

namespace {

constexpr uint32_t LISTED = ScreenUpListed | ScreenDownListed;

void open_chain(int64_t) { SystemInfo_Open(); }

// The read-only screens again with the values they showed (not read again).
struct ShownStructure {
    MenuId menu;
    uint16_t structure;
};
// A screen that uses redraw_shown needs a row here, otherwise its redraw finds no match and draws
// nothing. The sensor screen is absent because it has a redraw of its own.
constexpr ShownStructure shown_structures[] = {
    {SystemInfo1Screen, GuiStruct_CalibrationInfo}, {SystemInfo2Screen, GuiStruct_BatteryInfo},
    {SystemInfo3Screen, GuiStruct_HardwareInfo},    {SystemInfo3BisScreen, GuiStruct_SoftwareInfo},
    {SystemInfo4Screen, GuiStruct_DatabaseInfo},    {ProductionInfoScreen, GuiStruct_ProductionInfo},
};

void redraw_shown()
{
    for (const ShownStructure& s : shown_structures)
        if (s.menu == nav.menu) {
            GuiLib_PresentStructure(s.structure, -1, 1);
            GuiLib_RefreshScreen();
            return;
        }
}
void raw_battery() { (void)Screen_Open(RawBatteryMenu, 0); }
// For keys that leave the screen as it is: Down at the end of the chain and F3 on the production
// screen.
void nothing() {}

// The chain's screens share their return keys and their Enter list.
constexpr ScreenRecord chain(MenuId menu, const char* name, ScreenHandler up, ScreenHandler down)
{
    // Fields not set below keep their defaults; with_right, with_open and with_redraw add what
    // single screens need.
    ScreenRecord r{};
    r.menu = menu;
    r.name = name;
    r.flags = LISTED | ScreenQuietLeave;
    r.keys.enter = SystemInfo_HandleBtnReturn;
    r.keys.f1 = SystemInfo_HandleBtnReturn;
    r.keys.f2 = SystemInfo_HandleBtnFunction2;
    r.keys.f3 = SystemInfo_HandleBtnFunction3;
    r.keys.up = up;
    r.keys.down = down;
    r.navigate = NavigateMenu_MainMenu;
    r.redraw = redraw_shown;
    return r;
}

// Takes the record by value and returns the changed copy, so these helpers can be nested in the
// constant definitions below.
constexpr ScreenRecord with_right(ScreenRecord r, ScreenHandler right)
{
    r.keys.right = right;
    return r;
}

constexpr ScreenRecord with_open(ScreenRecord r)
{
    r.open = open_chain;
    return r;
}

constexpr ScreenRecord with_redraw(ScreenRecord r)
{
    r.redraw = SystemInfo_UpdateSensorScreen;
    return r;
}

// Built apart from chain because the screen stands beside it: Enter, F1 and F2 get no handler
// here, Left goes back to the hardware screen and Up to the database screen.
constexpr ScreenRecord production()
{
    ScreenRecord r{};
    r.menu = ProductionInfoScreen;
    r.name = "ProductionInfoScreen";
    r.flags = ScreenUpListed;
    r.keys.up = SystemInfo_CreateScreen4;
    r.keys.left = SystemInfo_CreateHardwareScreen;
    r.keys.f3 = nothing;
    r.redraw = redraw_shown;
    return r;
}

}  // namespace

// Neighbours must agree in both directions: Down here creates the battery screen, whose Up creates
// this one. Inserting a screen therefore means changing the record before it and the record after
// it.
extern const ScreenRecord system_info_calibration_screen =
    with_open(chain(SystemInfo1Screen, "SystemInfo1Screen", SystemInfo_Open, SystemInfo_CreateBatteryScreen));
extern const ScreenRecord system_info_battery_screen = with_right(
    chain(SystemInfo2Screen, "SystemInfo2Screen", SystemInfo_CreateCalibrationScreen, SystemInfo_CreateHardwareScreen),
    raw_battery);
extern const ScreenRecord system_info_hardware_screen = with_right(
    chain(SystemInfo3Screen, "SystemInfo3Screen", SystemInfo_CreateBatteryScreen, SystemInfo_CreateSoftwareScreen),
    SystemInfo_CreateProductionScreen);
extern const ScreenRecord system_info_sensor_screen =
    with_redraw(chain(SystemInfoScreen, "SystemInfoScreen", SystemInfo_CreateScreen4, nothing));
// Down uses the open function, not the create function, so that stepping onto the sensor screen
// starts a detection.
extern const ScreenRecord system_info_database_screen =
    chain(SystemInfo4Screen, "SystemInfo4Screen", SystemInfo_CreateSoftwareScreen, SystemInfo_OpenSensorScreen);
extern const ScreenRecord system_info_production_screen = production();
extern const ScreenRecord system_info_software_screen =
    chain(SystemInfo3BisScreen, "SystemInfo3BisScreen", SystemInfo_CreateHardwareScreen, SystemInfo_CreateScreen4);
