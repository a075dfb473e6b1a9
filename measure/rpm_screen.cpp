// rpm_screen.cpp: the internal speed screen.
#include "measure/rpm_screen.h"

#include "core/deviceblock.h"
#include "core/event.h"
#include "core/process.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/analogcontrol.h"
#include "drivers/rpm.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "measure/internaltemp_screen.h"
#include "state/measurement.h"
#include "store/store.h"
#include "measure/sensor_screen.h"
#include "measure/sensorus.h"
#include "state/surveystate.h"

#include <cstdio>

// Shows a rotation speed and refreshes it from a timer event. Opening the screen starts the
// tachometer and the event; each tick turns new periods into a smoothed speed in GuiVar_Rpm_Speed,
// the value that a save later copies into the measurement record. The hold flag freezes that value
// and also changes what Enter does. The ways out by Save and F1 run the exit routine first, so the
// tachometer and the tick are stopped before another screen is set up.
int32_t rpm_hold = 0;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 200;
constexpr uint32_t INTERNAL_RPM_SOFTID = 0x0802;
constexpr int RING_SIZE = 12;
constexpr int IDLE_TICKS_TO_ZERO = 21;  // the speed falls to 0 on the tick after these
constexpr uint32_t COUNTER_SHIFT = 27;
constexpr uint32_t PERIOD_MASK = (1u << COUNTER_SHIFT) - 1;
constexpr int SPEED_ICON = 2;  // the channel bar's highlight

// The ring of periods keeps its contents from one opening to the next.
struct RpmState {
    uint32_t ring[RING_SIZE] = {};
    int write_index = 0;
    // Compared only for inequality, so the five-bit counter going from 31 back to 0 still counts
    // as a new period.
    uint32_t last_counter = 0;
    int idle_ticks = 0;
    int verbose = 0;
};
RpmState rs;

void nothing() {}
void back()
{
    nav.menu = static_cast<MenuId>(nav.old_menu);
    nav.smenu = nav.old_smenu;
    RpmMenu_CreateMenu();
}
void open(int64_t) { RpmMenu_CreateMenu(); }

}  // namespace

extern const ScreenRecord rpm_screen = {
    .menu = RpmMenu,
    .name = "RpmMenu",
    .flags = ScreenCarriesMenu | ScreenFunctionKeyBar | ScreenUpListed | ScreenDownListed | ScreenSensorSettings |
        ScreenStatusLine,
    .menu_keys = SensorScreen_Keys({ScreenKeyEnter, ScreenKeyLeft, ScreenKeyRight, ScreenKeyF1, ScreenKeyF2}),
    .mode_menu_keys = SensorScreen_Keys({ScreenKeyEnter, ScreenKeyLeft, ScreenKeyRight}),
    .keys =
        {
            .enter = SensorScreen_OnReadOut<RpmMenu_HandleBtnEnter>,
            .save = SensorScreen_OnReadOut<RpmMenu_HandleBtnMemSave>,
            .measure = SensorScreen_OnReadOut<RpmMenu_HandleBtnMeasureDown>,
            .measure_up = nothing,
            .up = nothing,
            .down = nothing,
            .f1 = [] { SensorScreen_F1(RpmMenu_HandleBtnFunction1); },
        },
    .bar_f2_submenus = SENSOR_SCREEN_BAR_F2_SUBMENUS,
    .supply_context = FKEYS_SPEED,
    .leave = SensorScreen_OnReadOut<RpmMenu_ExitMenu>,
    .back = back,
    .navigate = NavigateMenu_MainMenu,
    .open = open,
};

// The fraction is cut off, not rounded. A mean of 200000 is 0.02 s and gives 3000; the smallest
// non-zero mean, 1, gives about 600 million, which still fits 32 bits.
uint32_t rpm_speed_of_mean(uint32_t mean)
{
    if (mean == 0)
        return 0;
    const float seconds = static_cast<float>(static_cast<double>(mean) * 1e-7);
    return static_cast<uint32_t>(60.0f * 1.0f / seconds);
}

void RpmMenu_CreateMenu()
{
    GuiLib_ClearLcd();
    // Zeroed before the structure is drawn, so a speed left from an earlier opening is not shown;
    // the ring itself is not cleared here.
    GuiVar_Rpm_Speed = 0;
    GuiLib_PresentStructure(GuiStruct_SpeedScreen, 0, 1);
    FunctionMenu_ShowIcons(FKEYS_SPEED);
    nav.menu = nav.preview_menu = RpmMenu;
    nav.smenu = StatiqueSMenu;
    GuiLib_PutText({.x = 0, .y = 6, .font = 3}, GuiLib_StructureText(GuiText_SensorNameSpeed));
    rpm_hold = 0;
    rpm_set_cfg_field(RPM_FIELD_SPEED_SCREEN);
    rpm_start();
    (void)ExternalDetection_DrawChannelBar(-1, SPEED_ICON);
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_SENSOR_READOUT, READOUT_PERIOD_MS, 0, RpmMenu_ReadOut);
    ExternalDetection_Start();
    (void)analogcontrol_first_stage_amplifiers_off();
    SetVolumeoff();
}

// Undoes the set-up without choosing a next screen, which is left to the caller. GuiVar_Rpm_Speed
// is not assigned here, so a save can still take it afterwards.
void RpmMenu_ExitMenu()
{
    rpm_set_cfg_field(RPM_FIELD_IDLE);
    rpm_stop();
    (void)rpm_switch_off();
    (void)stop_event(EVENT_SENSOR_READOUT);
    SetDefaultVolume();
}

void RpmMenu_ReadOut()
{
    // Returning before the read freezes the ring and the idle count too, so a long hold does not
    // run the speed down to 0.
    if (rpm_hold != 0 || nav.menu != RpmMenu)
        return;
    const uint32_t value = rpm_read_value();
    // One word carries both parts: 0x08030D40 splits into counter 1 and period 200000. At most one
    // period enters the ring per tick, however many the counter advanced.
    const uint32_t counter = value >> COUNTER_SHIFT;
    if (counter != rs.last_counter) {
        rs.idle_ticks = 0;
        rs.last_counter = counter;
        rs.ring[rs.write_index] = value & PERIOD_MASK;
        rs.write_index = (rs.write_index + 1) % RING_SIZE;
        uint64_t sum = 0;
        for (uint32_t p : rs.ring)
            sum += p;
        // The divisor is the full ring size even while entries are still 0: a single period of
        // 200000 gives a mean of 16666 and shows 36001 instead of 3000.
        GuiVar_Rpm_Speed = rpm_speed_of_mean(static_cast<uint32_t>(sum / RING_SIZE));
    } else {
        if (rs.idle_ticks >= IDLE_TICKS_TO_ZERO) {
            GuiVar_Rpm_Speed = 0;
            // Counting starts over, while the ring keeps its old periods, so the first new period
            // is averaged with those from before the stop.
            rs.idle_ticks = 0;
        } else {
            rs.idle_ticks++;
        }
        if (rs.verbose > 1)
            printf("value hold.");
    }
    GuiLib_RefreshScreen();
}

void RpmMenu_HandleBtnMeasureDown()
{
    rpm_hold = rpm_hold ? 0 : 1;
    SensorScreen_HoldText(rpm_hold != 0, 64, GuiLib_ALIGN_CENTER);
    GuiLib_RefreshScreen();
}

void RpmMenu_HandleBtnEnter()
{
    // Enter acts as Save during a survey or while a reading is held; otherwise it leaves for the
    // main menu.
    if (survey_active == 1 || rpm_hold != 0) {
        RpmMenu_HandleBtnMemSave();
        return;
    }
    ExitCurrentMenu();
    CreateMainMenu(Icon_Menu_Return1);
}

void RpmMenu_HandleBtnMemSave()
{
    RpmMenu_ExitMenu();
    RpmMeasurement& m = current_rpm_meas;
    m.mes_softid = INTERNAL_RPM_SOFTID;
    printf("%s: current int rpm softid 0x%04x\n", __func__, m.mes_softid);
    // The record's level field carries revolutions per minute here; a float holds whole numbers
    // exactly up to 16777216.
    m.mes_rms = static_cast<float>(GuiVar_Rpm_Speed);
    printf("%s: current rpm %d\n", __func__, static_cast<int>(GuiVar_Rpm_Speed));
    m.mes_datetime = Measurement_Now();
    m.mes_instserial = EqNr;
    CurrentMeasurementType = InternalRpm;
    Measurement_StoreOrPickPoint();
}

// The order sets the priority: an active sensor on channel 2 wins over channel 3, and only without
// either does the device variant decide between the temperature and the ultrasound screen.
void RpmMenu_HandleBtnFunction1()
{
    RpmMenu_ExitMenu();
    key_lock = 1;
    if (sensor2_active == 1) {
        ExternalDetection_RedirectMenuChannel(2);
        return;
    }
    if (sensor3_active == 1) {
        ExternalDetection_RedirectMenuChannel(3);
        return;
    }
    if (hasDeviceVariant(DeviceVariant::NoInternalSensor)) {
        InternalTemp_CreateMenu();
        return;
    }
    if (!SensorUS_IsHatchTestMode())
        SetDefaultVolume();
    SensorUS_CreateMenu(1, 0);
}

void RpmMenu_HandleBtnFunction3() { printf("%s: unknown function %d\n", __func__, 3); }

// Unlike opening the screen, this also empties the ring and forgets the last counter.
void RpmMenu_Reset()
{
    rs = RpmState{};
    rpm_hold = 0;
}
