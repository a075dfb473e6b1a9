// massflow.cpp: the mass-flow screen.
#include "measure/massflow.h"

#include "core/deviceblock.h"
#include "core/event.h"
#include "core/process.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/analogcontrol.h"
#include "drivers/dcadc.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/statusbar.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "measure/extdetect.h"
#include "measure/extsensor_id.h"
#include "measure/internaltemp_screen.h"
#include "state/measurement.h"
#include "store/store.h"
#include "measure/sensor_screen.h"
#include "measure/sensorus.h"
#include "state/surveystate.h"

#include <cstdio>

// Turns the voltage of a mass-flow sensor into a shown and storable flow. Opening the screen reads
// the sensor's calibration and starts a timer event; each tick takes a converter value, runs it
// through the table of the calibrated range type and adds the offset. The calibration flag gates
// both the tick and the save, and a tick tries the calibration again while it is missing. The flow
// lives in the display variable, which the save copies, so hold and exit matter to what gets
// stored.
uint32_t massflow_hold = 0;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 200;
constexpr int CONVERSIONS = 5;
// Inverted types look up this number minus the reading: a raw 16368 becomes 16384, the zero-flow
// entry of table2.
constexpr int32_t INVERTED_FROM = 32752;
constexpr double VOLTS_PER_COUNT = 2 * 7.629627e-5;

// DC converter inputs of the sockets.
constexpr uint32_t INPUT_SOCKET2 = 0;
constexpr uint32_t INPUT_SOCKET3 = 5;

// One corner of a piecewise linear curve. The entries of a table must rise strictly in adc: the
// search relies on the order, and two equal values would divide by zero.
struct FlowPoint {
    int16_t adc, flow;
};

// Reads as segments: from 0 to 6528 counts the flow climbs from -25 to 0, from there to 12480
// counts up to 25, and so on. The last adc value is the largest an int16_t holds.
constexpr FlowPoint table1[] = {{0, -25},     {6528, 0},    {12480, 25},  {17472, 50},  {21440, 75},
                                {24576, 100}, {27328, 125}, {29504, 150}, {31456, 175}, {32767, 200}};
constexpr FlowPoint table2[] = {{0, -300},    {2464, -250}, {5248, -200}, {7840, -150}, {10624, -100},
                                {13568, -50}, {16384, 0},   {19200, 50},  {22112, 100}, {24896, 150},
                                {27520, 200}, {30304, 250}, {32767, 300}};
constexpr FlowPoint table3[] = {{0, -100},    {6880, 0},    {20544, 200}, {26368, 400},
                                {29472, 600}, {31168, 800}, {32767, 1000}};
constexpr FlowPoint table4[] = {{0, -50},     {9152, 0},    {18336, 50}, {22272, 100},
                                {28800, 200}, {30784, 250}, {32767, 300}};
constexpr FlowPoint table7[] = {{0, -75},     {6544, 0},    {15040, 100}, {19360, 200}, {22304, 300}, {24992, 400},
                                {27360, 500}, {28960, 600}, {30528, 700}, {31456, 800}, {32096, 900}, {32767, 1000}};

struct RangeType {
    uint32_t type;
    const FlowPoint* table;
    int count;
    bool inverted;
    uint32_t softid;  // stored by a save
};

// Takes the array by reference so that N is deduced; the count therefore cannot disagree with the
// table when entries are added.
template <int N>
constexpr RangeType range(uint32_t type, const FlowPoint (&t)[N], bool inverted, uint32_t softid)
{
    return RangeType{type, t, N, inverted, softid};
}

constexpr uint32_t SOFTID_DEFAULT = 0x0A02;
constexpr RangeType range_types[] = {
    range(1, table1, false, SOFTID_DEFAULT), range(2, table2, true, 0x0A04),          range(3, table3, true, 0x0A05),
    range(4, table4, false, SOFTID_DEFAULT), range(7, table7, false, SOFTID_DEFAULT),
};

// Null for a type without a table, such as 5 or 6; callers must test for it.
const RangeType* range_of(uint32_t type)
{
    for (const RangeType& r : range_types)
        if (r.type == type)
            return &r;
    return nullptr;
}

// The channel is kept so that the screen can be reopened on the same socket. The calibration may
// be used only while calibration_read is true.
struct MassFlowState {
    uint32_t channel = 2;
    MassFlowCalibration calibration = {};
    bool calibration_read = false;
    int verbose = 0;
};
MassFlowState ms;

// Reads the calibration; until it succeeds the message stands in place of
// the flow.
bool read_calibration()
{
    // A return of 0 means success. A failure also clears an earlier success, so values from a
    // previous sensor are not used for this one.
    ms.calibration_read = read_sensordMFL_calibration_parameters(static_cast<int>(ms.channel), &ms.calibration) == 0;
    if (ms.calibration_read) {
        GuiVar_MassFlow_Message[0] = '\0';
        if (ms.verbose >= 1) {
            printf("channel: %d \n", ms.channel);
            printf("calibration offset: 0x%x \n", static_cast<unsigned>(static_cast<uint8_t>(ms.calibration.offset)));
            printf("calibrated : 0x%x \n", ms.calibration.calibrated);
            printf("sensorType: 0x%x \n", ms.calibration.range_type);
            printf("minimumFlow: %d \n", ms.calibration.minimum_flow);
            printf("maximumFlow: %d \n", ms.calibration.maximum_flow);
        }
    } else {
        snprintf(GuiVar_MassFlow_Message, sizeof GuiVar_MassFlow_Message, "%s",
                 GuiLib_StructureText(GuiText_MassFlowNoCalibration));
    }
    return ms.calibration_read;
}

// Reopens on the kept socket, which also releases a hold and reads the calibration again.
void back()
{
    nav.menu = static_cast<MenuId>(nav.old_menu);
    nav.smenu = nav.old_smenu;
    ExternalMassFlow_CreateMenu(static_cast<int32_t>(ms.channel));
}
void open(int64_t channel) { ExternalMassFlow_CreateMenu(static_cast<int32_t>(channel)); }

}  // namespace

extern const ScreenRecord massflow_screen = {
    .menu = MassFlowMenu,
    .name = "MassFlowMenu",
    .flags = ScreenCarriesMenu | ScreenUpListed | ScreenDownListed | ScreenSensorSettings | ScreenStatusLine,
    .menu_keys = SensorScreen_Keys({ScreenKeyEnter, ScreenKeyUp, ScreenKeyDown, ScreenKeyLeft, ScreenKeyRight}),
    .mode_menu_keys = SensorScreen_Keys({ScreenKeyEnter, ScreenKeyUp, ScreenKeyDown, ScreenKeyLeft, ScreenKeyRight}),
    .keys =
        {
            .enter = SensorScreen_OnReadOut<ExternalMassFlow_HandleBtnEnter>,
            .save = SensorScreen_OnReadOut<ExternalMassFlow_HandleBtnMemSave>,
            .measure = SensorScreen_OnReadOut<ExternalMassFlow_HandleBtnMeasureDown>,
            .f1 = [] { SensorScreen_F1(ExternalMassFlow_HandleBtnFunction1); },
            .f2 = SensorScreen_OnReadOut<ExternalMassFlow_HandleBtnFunction2>,
        },
    .leave = SensorScreen_OnReadOut<ExternalMassFlow_ExitMenu>,
    .back = back,
    .open = open,
};

// Types without a table get the same code as types 1, 4 and 7.
uint32_t massflow_softid(uint32_t range_type)
{
    const RangeType* r = range_of(range_type);
    return r != nullptr ? r->softid : SOFTID_DEFAULT;
}

// Example for type 1 and a value of 9504: the first entry at or above it is 12480, so the segment
// runs from 6528 to 12480 counts and from 0 to 25. The ratio is 25 / 5952, and 2976 × ratio + 0
// gives 12.5.
float ExternalMassFlow_AdcToFlow(uint32_t range_type, int32_t value)
{
    const RangeType* r = range_of(range_type);
    if (r == nullptr)
        return 0.0f;
    if (ms.verbose >= 1)
        printf("Using sensor type %d table.\n", range_type);
    // The result can be negative: a raw 32767 gives -15, which the next test maps to the table's
    // first flow.
    if (r->inverted)
        value = INVERTED_FROM - value;
    const FlowPoint* t = r->table;
    // Also guarantees that the value lies above entry 0, so the loop can start at 1 and look back
    // one entry without extrapolating.
    if (value <= t[0].adc)
        return static_cast<float>(t[0].flow);
    for (int i = 1; i < r->count; ++i) {
        if (t[i].adc < value)
            continue;
        const int32_t diff_ad = t[i].adc - t[i - 1].adc;
        const int32_t diff_flow = t[i].flow - t[i - 1].flow;
        // Divided as floats: in integers a slope such as 25 / 5952 would be 0.
        const float ratio = static_cast<float>(diff_flow) / static_cast<float>(diff_ad);
        return static_cast<float>(value - t[i - 1].adc) * ratio + static_cast<float>(t[i - 1].flow);
    }
    return static_cast<float>(t[r->count - 1].flow);
}

void ExternalMassFlow_CreateMenu(int32_t channel)
{
    massflow_hold = 0;
    // Must precede the calibration read, which takes its socket from here.
    ms.channel = static_cast<uint32_t>(channel);
    // Keeps the flow of an earlier opening off the new screen.
    GuiVar_MassFlow_Flow = 0.0f;
    (void)read_calibration();
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_MassFlowScreen, -1, 1);
    nav.menu = nav.preview_menu = MassFlowMenu;
    nav.smenu = StatiqueSMenu;
    FunctionMenu_ShowIcons(FKEYS_MASS_FLOW);
    statusbar_phase = 0;
    StatusBar_UpdateEvent();
    (void)ExternalDetection_DrawChannelBar(channel, -1);
    // Only sockets 2 and 3 carry this sensor; another channel goes to the ultrasound screen before
    // the read-out event is started.
    if (channel != 2 && channel != 3) {
        printf("%s: channel %d cannot be used as mass flow channel.\n", __func__, channel);
        ExitCurrentMenu();
        SensorUS_CreateMenu(1, 0);
        return;
    }
    (void)start_event(EVENT_SENSOR_READOUT, READOUT_PERIOD_MS, 0, ExternalMassFlow_Measure);
    ExternalDetection_Start();
    (void)analogcontrol_first_stage_amplifiers_off();
    SetVolumeoff();
    GuiLib_RefreshScreen();
}

void ExternalMassFlow_ExitMenu()
{
    (void)stop_event(EVENT_SENSOR_READOUT);
    (void)stop_event(EVENT_STATUS_LINE);
    SetDefaultVolume();
}

// A held tick returns before any reading or drawing, so the display variable keeps the value a
// save will store.
void ExternalMassFlow_Measure()
{
    if (nav.menu != MassFlowMenu || massflow_hold != 0)
        return;
    // The calibration is read again only while it is missing; after a success the ticks go
    // straight to the converter. The refresh brings the message onto the display.
    if (!ms.calibration_read && !read_calibration()) {
        GuiLib_RefreshScreen();
        return;
    }
    (void)dcadc_select_channel(ms.channel == 2 ? INPUT_SOCKET2 : INPUT_SOCKET3);
    int32_t raw = 0;
    // A failed conversion leaves the last flow standing; the next tick tries again.
    if (dcadc_manual_readdata_repeat(CONVERSIONS, &raw) != 0) {
        printf("%s: measuring voltage on %d (timeout or device not calibrated yet?)\n", __func__, 0);
        return;
    }
    // The offset is in tenths: a table flow of 12.5 with an offset of 12 shows 13.7. It is added
    // after the table's limits, so the shown flow may pass them, and a type without a table shows
    // the offset alone.
    GuiVar_MassFlow_Flow =
        ExternalMassFlow_AdcToFlow(ms.calibration.range_type, raw) + static_cast<float>(ms.calibration.offset) / 10.0f;
    if (ms.verbose >= 2) {
        printf("voltage = %fV\tdata = 0x%x.\n", raw * VOLTS_PER_COUNT, static_cast<unsigned>(raw));
        printf("offset = %f \n", static_cast<double>(ms.calibration.offset));
    }
    GuiLib_RefreshScreen();
}

void ExternalMassFlow_HandleBtnMeasureDown()
{
    massflow_hold = massflow_hold ? 0 : 1;
    SensorScreen_HoldText(massflow_hold != 0, 64, GuiLib_ALIGN_CENTER);
    GuiLib_RefreshScreen();
}

// Hold plays no part here: outside a survey Enter leaves without storing. In a survey without
// calibration the save is refused and the screen stays open.
void ExternalMassFlow_HandleBtnEnter()
{
    if (survey_active == 1) {
        ExternalMassFlow_HandleBtnMemSave();
        return;
    }
    ExitCurrentMenu();
    CreateMainMenu(Icon_Menu_Return1);
}

void ExternalMassFlow_HandleBtnMemSave()
{
    // Tested before the exit, so a refused save leaves the event running and the ticks go on
    // trying the calibration.
    if (!ms.calibration_read) {
        printf("%s: no calibration, nothing to store\n", __func__);
        return;
    }
    ExternalMassFlow_ExitMenu();
    MassflowMeasurement& m = current_massflow_meas;
    m.mes_softid = massflow_softid(ms.calibration.range_type);
    // The cast through an integer drops the fraction toward zero: 12.9 is stored as 12 and -0.9 as
    // 0.
    m.mes_rms = static_cast<float>(static_cast<int32_t>(GuiVar_MassFlow_Flow));
    m.mes_datetime = Measurement_Now();
    m.mes_instserial = EqNr;
    if (ms.verbose >= 1) {
        printf("%s: current int rpm softid 0x%04x\n", __func__, m.mes_softid);
        printf("%s: current rpm %d\n", __func__, static_cast<int>(m.mes_rms));
    }
    CurrentMeasurementType = Externalmassflow;
    Measurement_StoreOrPickPoint();
}

void ExternalMassFlow_HandleBtnFunction1()
{
    ExternalMassFlow_ExitMenu();
    key_lock = 1;
    if (ms.channel != 2 && ms.channel != 3)
        printf("%s: mass flow is on an unknown channel %d, returning to internal US.\n", __func__, ms.channel);
    // Called for an unknown channel as well, which is only logged above.
    SensorScreen_NextSensor(static_cast<int32_t>(ms.channel));
}

void ExternalMassFlow_HandleBtnFunction2() { printf("%s: entering.\n", __func__); }

void ExternalMassFlow_Reset()
{
    // Back to socket 2 with no calibration, so a save is refused until one has been read again.
    ms = MassFlowState{};
    massflow_hold = 0;
}
