// extredirect.cpp: the detection's plans carried out on the screens.
#include "measure/extredirect.h"

#include "core/event.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"
#include "gui/volume.h"
#include "state/measuring.h"
#include "store/amplification.h"
#include "measure/sensorus.h"

#include <cstdio>

namespace {

constexpr int32_t AMPLIFICATION_AFTER_LEAVING = 50;
// Fills the single %s in each line of left_screens, so the log names the caller and not the
// screen's own leave routine.
constexpr const char* LEAVE = "ExternalDetection_ExitExternalMenu";

// The measurement screens that have a leave routine here, and the line
// printed before it.
struct LeftScreen {
    MenuId menu;
    // Used directly as a printf format with LEAVE as its one argument, so it must hold exactly one
    // %s; null prints nothing.
    const char* line;
};
// A menu without a row here gets no leave routine, yet ExternalDetection_ExitExternalMenu still
// carries out the exit plan.
constexpr LeftScreen left_screens[] = {
    {TempMenu, nullptr},        {RpmMenu, nullptr},      {SensorUSMenu, "%s: SensorUS_ExitMenu.\n"},
    {ExtTempMenu, nullptr},     {SonarMenu, nullptr},    {NoSensorMenu, "%s: NoSensorMenu_ExitMenu.\n"},
    {SensorAccelMenu, nullptr}, {MassFlowMenu, nullptr},
};

void redraw() { GuiLib_RefreshScreen(); }

void ultrasound(const ExternalPlan& p) { SensorUS_CreateMenu(p.channel, 0); }

// The readout slot is stopped before the notice is drawn, so its callback no longer runs while the
// notice is up. The plan's channel plays no part.
void unknown_sensor_notice(const ExternalPlan&)
{
    (void)stop_event(EVENT_READOUT);
    GuiLib_PresentStructure(GuiStruct_UnknownSensor, -1, 1);
    redraw();
}

// The screens a plan opens: directly, or through the screen table by menu.
struct PlanScreen {
    ExternalScreen screen;
    void (*open)(const ExternalPlan&);  // null: Screen_Open(menu, channel)
    // Read only when open is null; rows with their own function carry a menu merely to fill the
    // field.
    MenuId menu;
};
// Each ExternalScreen value needs a row. Without one, ExternalDetection_CarryOut would do a plan's
// preparations and then open nothing.
constexpr PlanScreen plan_screens[] = {
    {ExternalScreen::Ultrasound, ultrasound, SensorUSMenu},
    {ExternalScreen::UltrasoundPrepared, ultrasound, SensorUSMenu},
    {ExternalScreen::UnknownSensorNotice, unknown_sensor_notice, SensorUSMenu},
    {ExternalScreen::MassFlow, nullptr, MassFlowMenu},
    {ExternalScreen::Humidity, nullptr, HumidityMenu},
    {ExternalScreen::Sonar, nullptr, SonarMenu},
    {ExternalScreen::Trigger, nullptr, TriggerMenu},
    {ExternalScreen::Accelerometer, nullptr, SensorAccelMenu},
    {ExternalScreen::SurveyScreen, nullptr, SurveyMenu},
    {ExternalScreen::InternalTemperature, nullptr, TempMenu},
};

}  // namespace

void ExternalDetection_CarryOut(const ExternalPlan& p)
{
    if (p.default_volume)
        SetDefaultVolume();
    if (p.acadc_channel != 0)
        (void)acadc_select_channel(static_cast<uint32_t>(p.acadc_channel));
    // The answer is dropped because the screen opens however the wait ended, by F2 or by the stop
    // flag.
    if (p.hatch_check)
        (void)ExternalDetection_HatchChannelCheck(p.screen == ExternalScreen::UltrasoundPrepared ? HatchWait::F2Key
                                                                                                 : HatchWait::F2Flag);
    if (p.amplification_50) {
        // Within the internal sensor's limits: the sensor left may have
        // held them lower (an accelerometer's 0 dB would clamp the 50).
        const MeasuringChannel internal{};
        sensorus_maximum_amp = internal.maximum_amp;
        sensorus_minimum_amp = internal.minimum_amp;
        SensorUS_SetAmplification(AMPLIFICATION_AFTER_LEAVING);
    }
    // The plan's own screen opens on top of this one: with SurveyScreen, channel 1's ultrasound
    // screen is created first and SurveyMenu is opened after it.
    if (p.internal_ultrasound_first)
        SensorUS_CreateMenu(1, 0);
    for (const PlanScreen& s : plan_screens) {
        if (s.screen != p.screen)
            continue;
        if (s.open)
            s.open(p);
        else
            (void)Screen_Open(s.menu, p.channel);
        return;
    }
}

void ExternalDetection_RedirectMenuChannel(int channel)
{
    if (!ExternalDetection_RedirectPrepare(channel)) {
        ExternalDetection_showPop_up(channel);
        // The stop flag ended the wait with the sensor still refused: its
        // picture stays until the farewell, no screen of it opens.
        if (ExternalDetection_WaitUntilAllowed(channel) == 0)
            return;
    }
    // The plan is made only now because the wait runs detection cycles: the record may describe
    // another sensor, or none, by the time it ends.
    ExternalDetection_CarryOut(ExternalDetection_RedirectPlan(channel));
}

void ExternalDetection_ExitExternalMenu()
{
    // The leave routine must run while nav.menu still names the old screen; carrying out the exit
    // plan may open another.
    for (const LeftScreen& l : left_screens) {
        if (l.menu != nav.menu)
            continue;
        if (l.line)
            printf(l.line, LEAVE);
        const ScreenRecord* s = screen_of(l.menu);
        if (s != nullptr && s->leave != nullptr)
            s->leave();
        break;
    }
    ExternalDetection_CarryOut(ExternalDetection_ExitPlan());
}

void ExternalDetection_DisplaySensorStatus()
{
    if (ExternalDetection_StatusOnlyRedraws()) {
        redraw();
        return;
    }
    bool changed = false;
    for (int socket : {2, 3}) {
        // nav.menu is read afresh in each pass: if handling socket 2 opened another screen, socket
        // 3 must be judged against that one.
        const SocketStatus s = ExternalDetection_SocketStatus(socket, static_cast<int>(nav.menu));
        // Keeps socket 2's change when socket 3 has none. The status call stands on its own line,
        // so the short circuit never skips it.
        changed = changed || s.changed;
        if (s.draw_glyph)
            ExternalDetection_DrawStatusGlyph(socket, 1);
        // Leaving comes before the redirect. With both set, the old screen is closed and the
        // fallback opened before the new sensor's screen appears.
        if (s.leave)
            ExternalDetection_ExitExternalMenu();
        if (s.redirect)
            ExternalDetection_RedirectMenuChannel(socket);
        if (s.erase_glyph)
            ExternalDetection_DrawStatusGlyph(socket, 0);
        if (s.redraw_sensor_info) {
            // Looked up again because the steps above may have changed the menu.
            const ScreenRecord* info = screen_of(nav.menu);
            if (info != nullptr && info->redraw != nullptr)
                info->redraw();
        }
    }
    if (changed)
        redraw();
}

int ExternalDetection_TriggerChannel() { return static_cast<int>(external_sensor_channel); }
