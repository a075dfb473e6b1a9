// sonar.cpp: the sonar and no-sensor screens.
#include "measure/sonar.h"

#include "core/event.h"
#include "core/process.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/dcadc.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/statusbar.h"
#include "gui_vars.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "measure/internaltemp_screen.h"
#include "measure/sensor_screen.h"
#include "measure/sensorus.h"

#include <cstdio>

// Runs two screens through the ScreenRecord tables below, whose open, redraw and leave entries
// point at the functions here. Sonar_CreateMenu stores the channel in ss, clears the distance and
// the hold, draws, and then starts the EVENT_SONAR timer. That timer calls ReadSonar, which turns
// a converter reading into GuiVar_Sonar_Distance and refreshes the display. The channel in ss also
// decides which bar is drawn and where F1 moves on from, so it has to be set before any of these
// run. The no-sensor screen keeps no state and leaves by F1 to an active socket or by Enter to the
// main menu.
int32_t sonar_hold = 0;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 1000;
constexpr int CONVERSIONS = 5;
// 32767 counts come to 2.5 V by this factor; both users double the product, so that reading stands
// for 5 V.
constexpr float VOLTS_PER_COUNT = 7.6296274e-05f;
constexpr double VOLTS_PER_METRE = 0.386;

// DC converter inputs of the sockets.
constexpr uint32_t INPUT_SOCKET2 = 0;
constexpr uint32_t INPUT_SOCKET3 = 5;

struct SonarState {
    int32_t channel = 2;
    int verbose = 0;
};
SonarState ss;

void title(GuiTextRef text) { GuiLib_PutText({.x = 0, .y = 6, .font = 3}, GuiLib_StructureText(text)); }

// The screen of the sonar on ss.channel with the distance and hold on hand,
// its status line by a tick of the line (on opening) or as it was shown.
void draw_sonar(void (*status_line)())
{
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_SonarScreen, 0, 1);
    // The channel bar below names the sensor at the title's place: a title
    // drawn first stood in parts beside the shorter name.
    status_line();
    if (sonar_hold != 0)
        SensorScreen_HoldText(true, 125, GuiLib_ALIGN_RIGHT);
    (void)ExternalDetection_DrawChannelBar(ss.channel, -1);
    // One refresh after the last part is drawn, so the parts appear together.
    GuiLib_RefreshScreen();
}

void sonar_open(int64_t channel) { Sonar_CreateMenu(static_cast<int32_t>(channel)); }
// Its timers come back with the others; the last distance shows until the
// next reading.
void sonar_redraw()
{
    // ReadSonar drops its result unless nav.menu is SonarMenu, so without this the distance would
    // stay frozen after a redraw.
    nav.menu = nav.preview_menu = SonarMenu;
    draw_sonar(StatusBar_Redraw);
}
void nosensor_open(int64_t) { NoSensor_CreateMenu(); }

// Common to opening and redrawing. It ends without a refresh because both callers still have the
// channel bar to draw.
void draw_nosensor()
{
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_NoSensor, 0, 1);
    nav.menu = nav.preview_menu = NoSensorMenu;
    nav.smenu = StatiqueSMenu;
    title(GuiText_SensorNameConnection);
}
// The detection's timer comes back with the others.
void nosensor_redraw()
{
    draw_nosensor();
    (void)ExternalDetection_DrawChannelBar(-1, -1);
    GuiLib_RefreshScreen();
}

}  // namespace

extern const ScreenRecord sonar_screen = {
    .menu = SonarMenu,
    .name = "SonarMenu",
    .flags = ScreenStatusLine,
    .keys = {.f1 = Sonar_HandleBtnFunction1},
    .leave = Sonar_Stop,
    .open = sonar_open,
    .redraw = sonar_redraw,
};

extern const ScreenRecord nosensor_screen = {
    .menu = NoSensorMenu,
    .name = "NoSensorMenu",
    .flags = ScreenCarriesMenu,
    .menu_keys = SensorScreen_Keys({ScreenKeyEnter}),
    .mode_menu_keys = SensorScreen_Keys({ScreenKeyEnter}),
    .keys = {.enter = SensorScreen_OnReadOut<NoSensor_HandleBtnEnter>, .f1 = NoSensor_HandleBtnFunction1},
    .leave = NoSensor_ExitMenu,
    .navigate = NavigateMenu_MainMenu,
    .open = nosensor_open,
    .redraw = nosensor_redraw,
};

uint16_t sonar_distance_of_raw(int32_t raw)
{
    // For example, raw 2530 gives 0.386 V after doubling, and 0.386 / 0.386 × 1000 shows as 1000.
    const float volts = 2.0f * (static_cast<float>(raw) * VOLTS_PER_COUNT);
    const float distance = static_cast<float>(static_cast<double>(volts) / VOLTS_PER_METRE * 1000.0);
    // Written as a negation so that a NaN returns 0 too; a negative float must not reach the
    // unsigned cast below, where the conversion is undefined.
    if (!(distance > 0.0f))
        return 0;
    // The fraction is cut off, not rounded. Raw 32767 gives 12953, well within 16 bits.
    return static_cast<uint16_t>(static_cast<uint32_t>(distance));
}

void Sonar_CreateMenu(int32_t channel)
{
    // Cleared before drawing, so the distance of an earlier visit is not shown until the first
    // reading arrives.
    GuiVar_Sonar_Distance = 0;
    nav.menu = nav.preview_menu = SonarMenu;
    nav.smenu = StatiqueSMenu;
    ss.channel = channel;
    sonar_hold = 0;
    draw_sonar(StatusBar_UpdateEvent);
    (void)start_event(EVENT_SONAR, READOUT_PERIOD_MS, 0, ReadSonar);
    ExternalDetection_Start();
}

// Timer handler. The socket's input is selected even while the hold is on; the hold only skips the
// conversion and the display. Channel 2 takes its own input, and any other channel takes that of
// socket 3.
void ReadSonar()
{
    (void)dcadc_select_channel(ss.channel == 2 ? INPUT_SOCKET2 : INPUT_SOCKET3);
    if (sonar_hold != 0)
        return;
    int32_t raw = 0;
    // A failed conversion leaves the last distance on show, and the next tick tries again.
    if (dcadc_manual_readdata_repeat(CONVERSIONS, &raw) != 0) {
        printf("%s: measuring voltage on %d (timeout or device not calibrated yet?)\n", __func__, 0);
        return;
    }
    if (ss.verbose)
        printf("voltage = %fV\tdata = 0x%x.\n", static_cast<double>(2.0f * (raw * VOLTS_PER_COUNT)),
               static_cast<unsigned>(raw));
    // The timer can fire while another menu is on show; the reading is then dropped so that it
    // does not refresh over that screen.
    if (nav.menu != SonarMenu)
        return;
    GuiVar_Sonar_Distance = sonar_distance_of_raw(raw);
    GuiLib_RefreshScreen();
}

// The timers stop before the change of sensor, so no reading for the old channel arrives during
// it.
void Sonar_HandleBtnFunction1()
{
    Sonar_Stop();
    key_lock = 1;
    SensorScreen_NextSensor(ss.channel);
}

// The external detection that Sonar_CreateMenu started is left running.
void Sonar_Stop()
{
    (void)stop_event(EVENT_SONAR);
    (void)stop_event(EVENT_STATUS_LINE);
}

// Uses the same position and alignment as draw_sonar, so a later redraw puts the text in the same
// place.
void Sonar_HandleBtnMeasureDown()
{
    sonar_hold = sonar_hold ? 0 : 1;
    SensorScreen_HoldText(sonar_hold != 0, 125, GuiLib_ALIGN_RIGHT);
    GuiLib_RefreshScreen();
}

void NoSensor_CreateMenu()
{
    ExternalDetection_Start();
    draw_nosensor();
    StatusBar_UpdateEvent();
    (void)ExternalDetection_DrawChannelBar(-1, -1);
    GuiLib_UpdateScreen();
}

// With no sensor on either socket F1 does nothing.
void NoSensor_HandleBtnFunction1()
{
    // The first active socket in the order of external_sockets wins; the return keeps a second
    // active one from redirecting again.
    for (int socket : external_sockets) {
        if (socket_channel(socket)->active != 1)
            continue;
        key_lock = 1;
        NoSensor_ExitMenu();
        ExternalDetection_RedirectMenuChannel(socket);
        return;
    }
}

void NoSensor_HandleBtnEnter()
{
    ExitCurrentMenu();
    CreateMainMenu(Icon_Menu_Return1);
}

void NoSensor_ExitMenu() {}

// Puts back the variables alone; running timers are not touched.
void Sonar_Reset()
{
    ss = SonarState{};
    sonar_hold = 0;
}
