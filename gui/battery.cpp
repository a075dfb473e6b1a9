// battery.cpp: the raw battery screen and the battery learning screen.
#include "gui/battery.h"

#include "board/board.h"
#include "core/battery.h"
#include "core/deviceblock.h"
#include "core/event.h"
#include "core/exitflag.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/lowbattery.h"
#include "gui/navigation.h"
#include "gui/powerdown.h"
#include "gui/statusbar.h"
#include "gui/systeminfo.h"
#include "gui_vars.h"

#include <cstdio>
#include <fcntl.h>

namespace {

constexpr uint32_t RAW_TICK_MS = 1000;
constexpr uint32_t LOGGER_TICK_MS = 60000;
constexpr int GUARD_EVERY_TICKS = 3;
constexpr float HIGH_V = 5.15f, LOW_V = 4.72f, CHARGING_RAISE_V = 0.15f;
constexpr float EMPTY_V = 4.60f;
constexpr const char* FACTORY_COPY = "cp /home/static.db.factory /home/static.db";
constexpr const char* TITLE = "Battery Menu";
constexpr int16_t TITLE_X = 34, TITLE_Y = 6;
constexpr uint16_t TITLE_FONT = 3;

// The level bars: the columns of each cell, the rows of each segment and
// the level above which it is filled.
constexpr int16_t CELL_X[2][2] = {{34, 48}, {82, 96}};
struct Segment {
    int16_t top, bottom;
    int above;
};
constexpr Segment SEGMENTS[] = {{24, 31, 99}, {33, 39, 74}, {41, 47, 49}, {49, 54, 24}};

struct RawBattery {
    int cell = 1;
    int switch_counter = 0;
    int guard_ticks = 0;
    uint8_t level[2] = {0, 0};
    // The gauge's input as the screen found it: the pack's, which the
    // guard judges (1 or 2, as ds2438_switch_cell counts; 0 while not
    // known, and then no switch has been made since the screen opened).
    int pack_cell = 0;
    // The input the gauge is on; 0 after a switch that failed.
    int gauge_cell = 0;
};
RawBattery raw;

struct Logger {
    int fd = -1;
    int lines = 0;
};
Logger logger;

void start_status_line()
{
    (void)stop_event(EVENT_STATUS_LINE);
    (void)start_event(EVENT_STATUS_LINE, STATUSBAR_PERIOD_MS, 0, StatusBar_UpdateEvent);
}

void start_raw_tick() { (void)start_event(EVENT_STATUS_LINE, RAW_TICK_MS, 0, RawBattery_CheckBattery); }

// Learns the pack's input before the screen first moves the gauge off it;
// false when page 0 cannot be read (no switch can be made then either).
bool know_pack_input()
{
    if (raw.pack_cell == 0 && ds2438_selected_cell(&raw.pack_cell) == 0)
        raw.gauge_cell = raw.pack_cell;
    return raw.pack_cell != 0;
}

int switch_gauge(int cell)
{
    const int rc = ds2438_switch_cell(cell);
    raw.gauge_cell = rc == 0 ? cell : 0;
    return rc;
}

// True when the gauge converts the pack's input.
bool gauge_on_pack()
{
    if (raw.pack_cell == 0 || raw.gauge_cell == raw.pack_cell)
        return true;
    return switch_gauge(raw.pack_cell) == 0;
}

// The whole battery guard, on the pack: the gauge is moved to the pack's
// input for the guard's reading and back to the measured cell after it.
// A gauge that cannot be moved gives no judgement this time.
void guard_the_pack()
{
    const int measured = raw.gauge_cell;
    if (!gauge_on_pack())
        return;
    float t = 0, v = 0;
    int32_t percent = 0;
    (void)check_battery_condition(&t, &v, &percent);
    if (nav.menu != RawBatteryMenu || exit_flag != 0)
        return;
    if (measured != 0 && measured != raw.gauge_cell)
        (void)switch_gauge(measured);
}

float pack_voltage(const BatteryGaugeRecord& r)
{
    return static_cast<float>(r.voltage) / 100 - static_cast<float>(r.current) / 4096;
}

float pack_temperature(const BatteryGaugeRecord& r) { return static_cast<float>(r.temperature) / 256; }

void close_logger_file()
{
    if (logger.fd >= 0)
        (void)board_close(logger.fd);
    logger.fd = -1;
}

}  // namespace

int RawBattery_MeasuredCell() { return raw.cell; }
int BatteryLearning_Lines() { return logger.lines; }

void BatteryScreens_Reset()
{
    close_logger_file();
    raw = RawBattery{};
    logger = Logger{};
}

int CalculateCapacity(float voltage)
{
    float high = HIGH_V, low = LOW_V;
    if (battery_gauge.current >= 0) {
        high += CHARGING_RAISE_V;
        low += CHARGING_RAISE_V;
    }
    if (voltage <= low)
        return 0;
    if (voltage >= high)
        return 100;
    return static_cast<int>((voltage - low) / ((high - low) / 100));
}

void RawBattery_DrawLevel(int cell, int level)
{
    if (cell < 1 || cell > 2)
        return;
    const int16_t x1 = CELL_X[cell - 1][0], x2 = CELL_X[cell - 1][1];
    // A falling level must not leave the higher segments drawn.
    GuiLib_FillArea(x1, SEGMENTS[0].top, x2, SEGMENTS[3].bottom, 0);
    for (const Segment& s : SEGMENTS)
        if (level > s.above)
            GuiLib_FillArea(x1, s.top, x2, s.bottom, 1);
}

void BatteryMenu_CreateMenu()
{
    key_lock = 1;
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_RawBattery, 0, 1);
    GuiLib_UpdateScreen();
    nav.menu = RawBatteryMenu;
    GuiLib_PutText({.x = TITLE_X, .y = TITLE_Y, .font = TITLE_FONT}, TITLE);
    for (int cell = 1; cell <= 2; ++cell)
        RawBattery_DrawLevel(cell, raw.level[cell - 1]);
    statusbar_phase = 0;
    StatusBar_UpdateEvent();
    (void)load_statistics_parameters();
    raw.guard_ticks = 0;
    // Shown again without having been left (after a picture), the screen
    // keeps the pack's input it found first.
    (void)know_pack_input();
    (void)stop_event(EVENT_STATUS_LINE);
    start_raw_tick();
    GuiLib_RefreshScreen();
}

void BatteryMenu_Exit()
{
    if (raw.pack_cell != 0 && raw.gauge_cell != raw.pack_cell)
        (void)switch_gauge(raw.pack_cell);
    raw.pack_cell = 0;
    start_status_line();
    printf("start battery test ");
}

void RawBattery_CheckBattery()
{
    if (nav.menu != RawBatteryMenu) {
        // Left without its leave routine (a screen opened over it without
        // leaving it): the gauge's input and the slot go back all the same.
        BatteryMenu_Exit();
        return;
    }
    // The battery guard, whole, on every third tick.
    if (++raw.guard_ticks >= GUARD_EVERY_TICKS) {
        raw.guard_ticks = 0;
        guard_the_pack();
        if (nav.menu != RawBatteryMenu || exit_flag != 0)
            return;
    }
    if (raw.switch_counter >= 1) {
        raw.cell = raw.cell == 1 ? 2 : 1;
        if (know_pack_input() && switch_gauge(raw.cell) == 0) {
            raw.switch_counter = 0;
            printf("Switch cell OK\n");
        } else {
            printf("Switch cell not OK\n");
        }
    } else {
        ++raw.switch_counter;
    }
    if (ds2438_read_measurements(0) != 0)
        return;
    const BatteryGaugeRecord& r = battery_gauge;
    GuiVar_Battery_FloatTemp = pack_temperature(r);
    GuiVar_Battery_FloatVoltage = pack_voltage(r);
    GuiVar_Battery_FloatCurrent = static_cast<float>(r.current) / 450.56f;
    const int level = CalculateCapacity(GuiVar_Battery_FloatVoltage);
    raw.level[raw.cell - 1] = static_cast<uint8_t>(level);
    GuiVar_BatteryCell1Level = raw.level[0];
    GuiVar_BatteryCell2Level = raw.level[1];
    const int other = raw.cell == 1 ? 1 : 0;
    if (raw.level[raw.cell - 1] >= raw.level[other])
        GuiVar_Battery_Power = GuiVar_Battery_FloatVoltage * GuiVar_Battery_FloatCurrent;
    RawBattery_DrawLevel(raw.cell, level);
    GuiLib_RefreshScreen();
}

void RawBattery_HandleBtnFunction1()
{
    BatteryMenu_Exit();
    CreateMainMenu(Icon_Menu_battery);
}

void RawBattery_HandleBtnEnter() { RawBattery_HandleBtnFunction1(); }

void RawBattery_HandleBtnLeft()
{
    BatteryMenu_Exit();
    SystemInfo_CreateBatteryScreen();
}

void RawBattery_HandleBtnFunction2()
{
    printf("%s: putting factory static database.\n", __func__);
    const int status = board_system(FACTORY_COPY);
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    if (status != 0) {
        printf("%s: Error restoring factory static db (%d).\n", __func__, status);
        // The operator sees it; the box closes back to this screen.
        InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(GuiText_FactoryDatabase),
                                     GuiLib_StructureText(GuiText_NotRestored), "", "", 1);
    }
}

void RawBattery_HandleBtnFunction3()
{
    (void)stop_event(EVENT_STATUS_LINE);
    (void)ds2438_write_charger_parameters();
    start_raw_tick();
}

void BatteryLearning_CreateMenu()
{
    key_lock = 1;
    GuiVar_BatteryLearningMinutes = static_cast<uint16_t>(logger.lines);
    GuiLib_PresentStructure(GuiStruct_BatteryLearning, -1, 1);
    nav.menu = BatteryLearningMenu;
    FunctionMenu_ShowIcons(FKEYS_BATTERY_LEARNING);
}

int BatterieLearningCurve()
{
    close_logger_file();
    const int fd = board_open(BATTERY_CURVE_FILE, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        printf("%s: could not create infoname %s\n", __func__, BATTERY_CURVE_FILE);
        return -1;
    }
    (void)stop_event(EVENT_STATUS_LINE);
    logger.fd = fd;
    logger.lines = 0;
    (void)start_event(EVENT_STATUS_LINE, LOGGER_TICK_MS, 0, Read_battery_condition);
    return 0;
}

void BatteryLearning_Stop()
{
    (void)stop_event(EVENT_STATUS_LINE);
    close_logger_file();
    battery_logger_running = 0;
    start_status_line();
}

void Read_battery_condition()
{
    if (ds2438_read_measurements(0) != 0) {
        printf("%s: Could not read battery status.\n", __func__);
        return;
    }
    const BatteryGaugeRecord& r = battery_gauge;
    const float temperature = pack_temperature(r);
    const float voltage = pack_voltage(r);
    // The guard's empty-battery end; its low-battery picture would leave
    // the learning run.
    if (voltage < EMPTY_V) {
        printf("Battery voltage too low %f, shuting down system.\n", static_cast<double>(voltage));
        BatteryLearning_Stop();
        LowBattery_ShowEmpty();
        exit_reason = EXIT_BATTERY_EMPTY;
        exit_flag = 1;
        return;
    }
    ++logger.lines;
    GuiVar_BatteryLearningMinutes = static_cast<uint16_t>(logger.lines);
    GuiVar_BatteryLearningVoltage = voltage;
    GuiLib_RefreshScreen();
    char line[64];
    const int n = snprintf(line, sizeof line, "%d,%f,%f\r\n", logger.lines, static_cast<double>(voltage),
                           static_cast<double>(temperature));
    if (logger.fd >= 0 && n > 0)
        (void)board_write(logger.fd, line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line);
    trigger_auto_power_down();
}

namespace {

void open_raw(int64_t) { BatteryMenu_CreateMenu(); }
void open_learning(int64_t) { BatteryLearning_CreateMenu(); }
void leave_learning() { BatteryLearning_Stop(); }

}  // namespace

extern const ScreenRecord raw_battery_screen = {
    .menu = RawBatteryMenu,
    .name = "RawBatteryMenu",
    .keys = {.enter = RawBattery_HandleBtnEnter,
             .left = RawBattery_HandleBtnLeft,
             .f1 = RawBattery_HandleBtnFunction1,
             .f2 = RawBattery_HandleBtnFunction2,
             .f3 = RawBattery_HandleBtnFunction3},
    .leave = BatteryMenu_Exit,
    .back = BatteryMenu_CreateMenu,
    .open = open_raw,
};

namespace {

// F1 on the bar's back glyph: leaving the learning screen stops its
// logger; back to the battery screen.
bool learning_bar_back(const char* caller)
{
    printf("%s: menu = SystemInfo7Screen \n", caller);
    ExitCurrentMenu();
    BatteryMenu_CreateMenu();
    return true;
}

}  // namespace

extern const ScreenRecord battery_learning_screen = {
    .menu = BatteryLearningMenu,
    .name = "BatteryLearningMenu",
    .keys = {.f1 = FunctionMenu_HandleBtnFunction1, .f2 = FunctionMenu_HandleBtnFunction2},
    .bar_back = learning_bar_back,
    .leave = leave_learning,
    .open = open_learning,
    .redraw = BatteryLearning_CreateMenu,
};
