// sensorus_screen.cpp: the records of the measurement screens.
#include "measure/sensorus_screen.h"

#include "state/sensor_models.h"

#include "core/userparams.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/volume.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "measure/fft_screen.h"
#include "measure/sensoraccel.h"
#include "measure/sensoraccel_timed.h"
#include "measure/sensorus.h"
#include "measure/sensorus_keys.h"
#include "measure/sensorus_mixer.h"
#include "measure/sensorus_timed.h"
#include "measure/tanktest.h"
#include "store/store.h"
#include "measure/sensorsettings.h"
#include "measure/sensor_screen.h"

#include <cstdio>

namespace {

// Free-running, timed and the tank test's three; the variable mixer apart.
bool reading_mode(SMenuId s)
{
    // The settings, spectrum and icon-menu submenus give false, which lets the arrow handlers
    // below go on to their own branches for them.
    switch (s) {
    case DynamiqueSMenu:
    case StatiqueSMenu:
    case QvkStatiqueSMenu:
    case QvkDynamiqueSMenu:
    case QvkPseudoDynamiqueSMenu: return true;
    default: return false;
    }
}
bool arrow_mode(SMenuId s) { return reading_mode(s) || s == VarMixerSMenu; }

// The hatch-test mode blocks Enter in the reading modes only; the variable mixer takes it
// regardless, because its test stands outside the parentheses.
void enter_key()
{
    if ((reading_mode(nav.smenu) && !SensorUS_IsHatchTestMode()) || nav.smenu == VarMixerSMenu)
        SensorUS_HandleBtnEnter();
    else if (nav.smenu == FFTSMenu)
        Fft_HandleBtnEnter();
}

// The tank test's three submenus and the variable mixer are left out on purpose of the test, so
// Save does nothing there.
void save_key()
{
    if (nav.smenu == DynamiqueSMenu || nav.smenu == StatiqueSMenu)
        SensorUS_HandleBtnMemSave();
    else if (nav.smenu == FFTSMenu)
        Fft_HandleBtnMemSave();
}

// The timed mode and the tank test's wave mode share one handler, while the reference and interval
// modes have their own. The variable mixer has no branch, so Measure is ignored on it.
void measure_key()
{
    if (nav.smenu == DynamiqueSMenu || nav.smenu == QvkDynamiqueSMenu)
        DynamicUS_HandleBtnMeasureDown();
    else if (nav.smenu == StatiqueSMenu)
        SensorUS_HandleBtnMeasureDown();
    else if (nav.smenu == QvkStatiqueSMenu)
        SensorUS_StaticQvk_HandleBtnMeasureDown();
    else if (nav.smenu == QvkPseudoDynamiqueSMenu)
        SensorUS_PseudoDynamicQvk_HandleBtnMeasureDown();
    else if (nav.smenu == FFTSMenu)
        Fft_HandleBtnMeasureDown();
}

// Only the two free-running modes act on the release of Measure; in the timed modes the press
// alone counts.
void measure_up_key()
{
    if (nav.smenu == StatiqueSMenu || nav.smenu == QvkStatiqueSMenu)
        SensorUS_HandleBtnMeasureUp();
}

// The four arrow handlers share this order: reading modes and variable mixer first, then sensor
// settings, then spectrum. A new submenu that takes arrows needs a branch in all four.
void up_key()
{
    if (arrow_mode(nav.smenu))
        SensorUS_HandleBtnUp();
    else if (nav.smenu == SensorSettingsSMenu)
        SensorSettings_HandleBtnUp();
    else if (nav.smenu == FFTSMenu)
        Fft_HandleBtnUp();
}
void down_key()
{
    if (arrow_mode(nav.smenu))
        SensorUS_HandleBtnDown();
    else if (nav.smenu == SensorSettingsSMenu)
        SensorSettings_HandleBtnDown();
    else if (nav.smenu == FFTSMenu)
        Fft_HandleBtnDown();
}
void left_key()
{
    if (arrow_mode(nav.smenu))
        SensorUS_HandleBtnLeft();
    else if (nav.smenu == SensorSettingsSMenu)
        SensorSettings_HandleBtnLeft();
    else if (nav.smenu == FFTSMenu)
        Fft_HandleBtnLeft();
}
void right_key()
{
    if (arrow_mode(nav.smenu))
        SensorUS_HandleBtnRight();
    else if (nav.smenu == SensorSettingsSMenu)
        SensorSettings_HandleBtnRight();
    else if (nav.smenu == FFTSMenu)
        Fft_HandleBtnRight();
}

// F1 of both screens: the main menu over them closes, the signal-mode menu
// stays; the modes act on the function-key bar.
void f1_key()
{
    printf("%s: ExternalTriggerMenu, submenu=%d\n", "Gui_HandleBtnFuction1Down", nav.smenu);
    switch (nav.smenu) {
    case IconSMenu: Exit_icon_menu(); return;
    // Returns without a call, so the signal-mode menu stays open; falling to the default would
    // report the key as unhandled.
    case IconModeSMenu: return;
    case FFTSMenu:
        printf("FFT F1 ");
        FunctionMenu_HandleBtnFunction1();
        return;
    case DynamiqueSMenu:
    case StatiqueSMenu:
    case VarMixerSMenu:
    case SensorSettingsSMenu:
    case QvkStatiqueSMenu:
    case QvkDynamiqueSMenu:
    case QvkPseudoDynamiqueSMenu: FunctionMenu_HandleBtnFunction1(); return;
    default: Screen_Unhandled(ScreenKeyF1); return;
    }
}

void on_key()
{
    switch (nav.smenu) {
    // The spectrum has a live view to end, so the key goes through Fft_StopLive with the power
    // reason instead of calling Gui_PowerOnDownRequest here.
    case FFTSMenu: Fft_StopLive(FFT_STOP_POWER); break;
    case DynamiqueSMenu:
    case StatiqueSMenu:
    case VarMixerSMenu:
    case IconSMenu:
    case IconModeSMenu:
    case QvkStatiqueSMenu:
    case QvkDynamiqueSMenu:
    case QvkPseudoDynamiqueSMenu: Gui_PowerOnDownRequest(1); break;
    default: break;
    }
}

// Only a submenu with a running read-out or live view has something to end; for the settings and
// icon-menu submenus nothing is called.
void leave()
{
    if (arrow_mode(nav.smenu))
        SensorUS_ExitMenu();
    else if (nav.smenu == FFTSMenu)
        Fft_StopLive(FFT_STOP_EXIT);
}

void back()
{
    printf("%s: back to sensor US menu on channel %d, smenu %d\n", "BackToOldMenu", sensorus_current_channel,
           nav.smenu);
    // The submenu is restored first because the switch below chooses the setup by it.
    // SensorUS_SetupTimedRMS then decides between the plain timed and the wave submenu again, by
    // device variant and sensor type.
    nav.smenu = nav.old_smenu;
    switch (nav.smenu) {
    case StatiqueSMenu:
    case QvkStatiqueSMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        SensorUS_SetupFreeRMS(9);
        break;
    case VarMixerSMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        SensorUS_SetupVarMixer(9);
        break;
    case FFTSMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        (void)Fft_CreateMenu(FFT_KEEP_CHANNEL);
        break;
    case DynamiqueSMenu:
    case QvkDynamiqueSMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        SensorUS_SetupTimedRMS(9);
        break;
    case QvkPseudoDynamiqueSMenu:
        // SensorUS_SetupTimedPseudoRMS returns before it sets nav.menu when the channel carries no
        // tank probe, so this assignment is then the one that stands.
        nav.menu = static_cast<MenuId>(nav.old_menu);
        SensorUS_SetupTimedPseudoRMS(9);
        break;
    case BriselSurveySMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        (void)Screen_Open(BriselSurveyMenu, BRISEL_SURVEY_MENU);
        break;
    // Reached for submenus without a setup of their own, such as the icon menus. nav.menu is not
    // assigned here, unlike in the cases above.
    default: BackToMeasurementScreenMenu(MENU_TYPE_SIGNAL); break;
    }
}

// The spectrum (submenu 3) comes with its screen.
void accel_back()
{
    printf("%s: back to Accelerometers channnel %d\n", "BackToOldMenu", sensorus_current_channel);
    // Unlike in back(), the menu is restored for every submenu, so the default case needs no setup
    // call to leave nav.menu at the old screen.
    nav.menu = static_cast<MenuId>(nav.old_menu);
    nav.smenu = nav.old_smenu;
    switch (nav.smenu) {
    case DynamiqueSMenu: SensorUS_SetupTimedAccelRMS(9); break;
    case StatiqueSMenu: SensorAccel_SetupFreeRMS(); break;
    case IconSMenu:
        CreateMainMenu(Icon_Menu_setting2);
        // Assigned again after CreateMainMenu, so that the old menu is what nav.menu holds on
        // return, whatever the call put there.
        nav.menu = static_cast<MenuId>(nav.old_menu);
        break;
    case IconModeSMenu: IconMenu_CreateMenu(MENU_TYPE_ACCEL_SIGNAL, Icon_Menu_Static, user_menu_style); break;
    case FFTSMenu: (void)Fft_CreateMenu(FFT_KEEP_CHANNEL); break;
    default: break;
    }
}

// The accelerometer's read-out and timed measurement end their read-out,
// the spectrum (submenu 3) its live view.
void accel_leave()
{
    if (nav.smenu == DynamiqueSMenu || nav.smenu == StatiqueSMenu)
        SensorUS_ExitMenu();
    else if (nav.smenu == FFTSMenu)
        Fft_StopLive(FFT_STOP_EXIT);
}

// The signal-mode menu's entries over the accelerometer screen, and the
// detection's opening of the screen for the accelerometer on socket 3.
void open_accel(int64_t entry)
{
    // The volume goes to its default only for the two measuring entries. The spectrum and an entry
    // not listed, which opens the free-running read-out, keep the present volume.
    switch (static_cast<int32_t>(entry)) {
    case Icon_Menu_Static:
        SetDefaultVolume();
        SensorAccel_SetupFreeRMS();
        break;
    case Icon_Menu_Dynamic:
        SetDefaultVolume();
        SensorUS_SetupTimedAccelRMS(9);
        break;
    case Icon_Menu_FFT: (void)Fft_CreateMenu(FFT_KEEP_CHANNEL); break;
    default: SensorAccel_SetupFreeRMS(); break;
    }
}

// A picture over the spectrum gives it back with its state; the other
// submenus take their way back.
template <ScreenHandler way_back>
void redraw()
{
    // way_back is a template argument, so each record gets a plain function without parameters
    // that fits its redraw field, here redraw<BackToOldMenu>.
    if (nav.smenu == FFTSMenu)
        Fft_Redraw();
    else
        way_back();
}

// The signal-mode menu's entries over the screen: the free-running
// read-out, the timed measurement, the tank test's three modes and the
// variable mixer (which the
// first-generation parabolic dish on socket 2 refuses: the menu again);
// and the lubrication main menu's functional test.
constexpr int32_t VAR_MIXER_START_HZ = 38400;

// The volume is reset before the switch, so even an entry that matches no case has it set back.
void open_mode(int64_t entry)
{
    SetDefaultVolume();
    switch (static_cast<int32_t>(entry)) {
    case Icon_Menu_Static: SensorUS_SetupFreeRMS(9); break;
    case Icon_Menu_Dynamic: SensorUS_SetupTimedRMS(9); break;
    // The tank test's modes: reference, wave and test.
    case Icon_Menu_Qvk_Static:
        // Submenu and mode are set before the setup call so that they are in place while it runs.
        // The same order is kept for the wave and interval entries below.
        nav.smenu = QvkStatiqueSMenu;
        MeasurementMode = 1;
        SensorUS_SetupFreeRMS(9);
        break;
    case Icon_Menu_Qvk_Dynamic:
        // Holds only until SensorUS_SetupTimedRMS chooses again: without the tank-test variant or
        // a tank probe it falls back to DynamiqueSMenu and mode 0.
        nav.smenu = QvkDynamiqueSMenu;
        MeasurementMode = 2;
        SensorUS_SetupTimedRMS(9);
        break;
    case Icon_Menu_Qvk_Pseudo_Dynamic:
        nav.smenu = QvkPseudoDynamiqueSMenu;
        MeasurementMode = 3;
        SensorUS_SetupTimedPseudoRMS(9);
        break;
    case Icon_Menu_FFT: (void)Fft_CreateMenu(FFT_KEEP_CHANNEL); break;
    case Icon_Menu_Var_Mixer:
        if (sensorus_current_channel == 2 && resistor_sensor2.type == SensorTypeId::Orvask5) {
            // Leaves before the mixer value is touched, so a refused entry changes neither the
            // frequency nor the screen's mode.
            IconMenu_CreateMenu(MENU_TYPE_SIGNAL, Icon_Menu_Var_Mixer, user_menu_style);
            break;
        }
        // A multiple of the 100 Hz step, so that MixerFreqUp and MixerFreqDown reach their limits
        // exactly.
        SetVar_Mixer_value(VAR_MIXER_START_HZ);
        SensorUS_SetupVarMixer(9);
        break;
    case MEASUREMENT_FUNCTIONAL_TEST: SensorUS_CreateFunctionalTestMenu(); break;
    default: break;
    }
}

// The results of a recording (menu 56).
void results_enter()
{
    // During a survey Enter starts the next measurement at once. The pending result is cleared and
    // the old screen restored first, because the measurement must run on that screen and not on
    // the results.
    if (briselsurvey >= 1) {
        sensorus_measure_ready = 0;
        BackToOldMenu();
        SensorUS_HandleBtnMeasureDown();
        return;
    }
    SensorUS_HandleBtnEnter();
}

void results_save()
{
    printf("pass here 8 ");
    SensorUS_HandleBtnEnter();
}

// Leaves the result unsaved: the flag is cleared before the way back, so the screen returned to
// finds no result pending.
void results_f1()
{
    sensorus_measure_ready = 0;
    BackToOldMenu();
}

// F1 on the interval report: the test's pending rows are dropped.
void interval_report_f1()
{
    sensorus_measure_ready = 0;
    (void)NodeTree_CleanQvkIntervalMeasurements();
    BackToOldMenu();
}

// Shared by both measurement screens; what differs, such as the status line of the ultrasound
// screen, is added in the record itself.
constexpr uint32_t MEASUREMENT_FLAGS =
    ScreenCarriesMenu | ScreenFunctionKeyBar | ScreenUpListed | ScreenDownListed | ScreenSensorSettings;
// The main menu over the screen takes these keys; the signal-mode menu
// only Enter.
// F2 '0' opens the signal-mode menu of the mode on show, on its entry.
constexpr ScreenModeMenu ULTRASOUND_MODE_MENUS[] = {
    {DynamiqueSMenu, MENU_TYPE_SIGNAL, Icon_Menu_Dynamic},
    {StatiqueSMenu, MENU_TYPE_SIGNAL, Icon_Menu_Static},
    {VarMixerSMenu, MENU_TYPE_SIGNAL, Icon_Menu_Var_Mixer},
    {QvkStatiqueSMenu, MENU_TYPE_TANK_MODE, Icon_Menu_Qvk_Static},
    {QvkDynamiqueSMenu, MENU_TYPE_TANK_MODE, Icon_Menu_Qvk_Dynamic},
    {QvkPseudoDynamiqueSMenu, MENU_TYPE_TANK_MODE, Icon_Menu_Qvk_Pseudo_Dynamic},
};
// The accelerometer has no tank-test or variable-mixer submenu, so only its timed and free-running
// modes are listed.
constexpr ScreenModeMenu ACCELEROMETER_MODE_MENUS[] = {
    {DynamiqueSMenu, MENU_TYPE_ACCEL_SIGNAL, Icon_Menu_Dynamic},
    {StatiqueSMenu, MENU_TYPE_ACCEL_SIGNAL, Icon_Menu_Static},
};

// F1 on the back glyph from the lubrication assistant's measurement: the
// assistant's own F1.
bool ultrasound_bar_back(const char* caller)
{
    // False means nothing was done and the key is still open; true is returned only after
    // lube_back has run.
    if (!function_key_work.lube_run())
        return false;
    printf("%s: menu = SensorUSMenu && tallowin_survey_active \n", caller);
    function_key_work.lube_back();
    return true;
}

// F1 is not in the mask: f1_key closes the main menu itself through its IconSMenu case. Adding F1
// here would give the key two owners.
constexpr uint32_t MENU_KEYS = screen_key_bit(ScreenKeyEnter) | screen_key_bit(ScreenKeyUp) |
    screen_key_bit(ScreenKeyDown) | screen_key_bit(ScreenKeyLeft) | screen_key_bit(ScreenKeyRight) |
    screen_key_bit(ScreenKeyF2);
constexpr uint32_t MODE_MENU_KEYS = screen_key_bit(ScreenKeyEnter);
// Both measurement screens take their keys by mode alike.
constexpr ScreenKeys MEASUREMENT_KEYS = {.enter = enter_key,
                                         .save = save_key,
                                         .measure = measure_key,
                                         .measure_up = measure_up_key,
                                         .up = up_key,
                                         .down = down_key,
                                         .left = left_key,
                                         .right = right_key,
                                         .f1 = f1_key,
                                         .on = on_key};

}  // namespace

// A const object at namespace scope has internal linkage by default; extern gives the record
// external linkage so that other files can refer to it. The designated initialisers must follow
// the member order of ScreenRecord.
extern const ScreenRecord sensorus_screen = {
    .menu = SensorUSMenu,
    .name = "SensorUSMenu",
    .flags = MEASUREMENT_FLAGS | ScreenStatusLine | ScreenSpectrumMode,
    .menu_keys = MENU_KEYS,
    .mode_menu_keys = MODE_MENU_KEYS,
    .keys = MEASUREMENT_KEYS,
    .bar_f2_submenus = SENSOR_SCREEN_BAR_F2_SUBMENUS,
    .mode_menus = ULTRASOUND_MODE_MENUS,
    .bar_back = ultrasound_bar_back,
    .leave = leave,
    .back = back,
    .navigate = NavigateMenu_MainMenu,
    .open = open_mode,
    .redraw = redraw<BackToOldMenu>,
};

// Enter goes through results_enter and may start the next survey measurement, while F3 goes
// straight to SensorUS_HandleBtnEnter in either case. The redraw presents the stored results and
// does not measure.
extern const ScreenRecord sensorpeakcres_screen = {
    .menu = SensorPeakCresMenu,
    .name = "SensorPeakCresMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = results_enter, .save = results_save, .f1 = results_f1, .f3 = SensorUS_HandleBtnEnter},
    .redraw = SensorUS_RedrawTimedResults,
};

// Differs from the timed results in F1, which also drops the pending rows, and in having its own
// way back to the report.
extern const ScreenRecord interval_report_screen = {
    .menu = StaticIntervalReportMenu,
    .name = "StaticIntervalReportMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = results_enter, .save = results_save, .f1 = interval_report_f1, .f3 = SensorUS_HandleBtnEnter},
    .back = SensorUS_BackToIntervalReport,
    .redraw = SensorUS_RedrawIntervalReport,
};

extern const ScreenRecord sensoraccel_screen = {
    .menu = SensorAccelMenu,
    .name = "SensorAccelMenu",
    .flags = MEASUREMENT_FLAGS | ScreenSpectrumMode,
    .menu_keys = MENU_KEYS,
    .mode_menu_keys = MODE_MENU_KEYS,
    .keys = MEASUREMENT_KEYS,
    .bar_f2_submenus = SENSOR_SCREEN_BAR_F2_SUBMENUS,
    .mode_menus = ACCELEROMETER_MODE_MENUS,
    .leave = accel_leave,
    .back = accel_back,
    .open = open_accel,
    .redraw = redraw<BackToOldMenu>,
};

// Each module clears its own state through its reset function, and only the variables without such
// a function are set directly. New screen state needs a line here or in its module's reset, or it
// outlives the reset.
void SensorUS_ResetScreen()
{
    sensorus_current_channel = 1;
    MeasuringChannel_Reset();
    sensorus_hold = 0;
    MeasurementMode = 0;
    sensorus_info_toggle = 0;
    sensorus_channel_bar = 0;
    sensorus_measure_ready = 0;
    sensorus_result_too_low = 0;
    sensorus_hatch_level = 0.0;
    SensorUS_ResetMixer();
    ReadOut_Reset();
    Amplification_Reset();
    SensorUS_ResetTimed();
    SensorUS_ResetTankTest();
    SensorAccel_ResetScreen();
    SensorAccel_ResetTimed();
}
