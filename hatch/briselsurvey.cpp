// briselsurvey.cpp: the survey menu, the measurement steps and the storing
// of a hatch test survey (see briselsurvey.h).
#include "hatch/briselsurvey.h"

#include "core/localtime.h"
#include "core/userparams.h"
#include "db/database.h"
#include "db/timestamp.h"
#include "design_ids.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/popup.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "state/measurement.h"
#include "hatch/briselview.h"
#include "hatch/briselselection.h"
#include "gui/screen_table.h"
#include "state/measuring.h"
#include "store/amplification.h"
#include "store/store.h"

#include <cstdio>
#include <cstring>

int briselsurvey_verbose = 0;

namespace {

constexpr int BRISEL_AMPLIFICATION_OHV_DB = 10;

void trace(const char* function, const char* what)
{
    if (briselsurvey_verbose > 2)
        printf("%s: %s.\n", function, what);
}

void open_form(int32_t mode) { (void)Screen_Open(BriselUserEntryMenu, mode); }

// A message box of two lines that stays until a key, back to the screen
// recorded before it; "Memory full" under the text where the write found
// no room.
void refusal_box(GuiTextRef text)
{
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(text),
                                 Store_LastWriteFull() ? GuiLib_StructureText(GuiText_MemoryFull) : "", "", "", 1);
}

// The ultrasound screen of the channel on hand, its hold cleared.
void ultrasound_screen()
{
    measure_work.ultrasound_screen(sensorus_current_channel, 0, -1);
    (void)measure_work.release_hold();
}

void start_step(bool amplification)
{
    EnableVolume();
    ultrasound_screen();
    if (amplification) {
        SensorUS_SetAmplification(BRISEL_AMPLIFICATION_OHV_DB);
        printf("debug amplification 2 !!!!!\n");
    }
    detection_work.start();
}

// The current position has its open hatch out: it is closed, and nothing
// more is stored into it.
bool current_position_closed()
{
    return BriselMeasurement_CheckMeasurementExist(brisel_subhatch_nr, brisel_hatch_nr, brisel_hold_nr,
                                                   current_brisel_survey.id, BRISEL_OPEN_HATCH_OUT, brisel_db_path) > 0;
}

// After a stored measurement, the recorded return is the survey menu with
// the sub-screen on hand; the picture's close goes back through it.
void record_return_to_survey()
{
    nav.menu = BriselPictureMenu;
    set_return_menu(BriselSurveyMenu, nav.smenu);
    nav.smenu = StatiqueSMenu;
}

void stored_picture(int32_t type)
{
    static constexpr struct {
        int32_t type;
        void (*show)();
    } pictures[] = {
        {BRISEL_OPEN_HATCH_IN, BriselPopup_StoredOpenHatchIn},   {BRISEL_SPOT_LEAK, BriselPopup_StoredSpotLeak},
        {BRISEL_LINEAR_LEAK, BriselPopup_StoredLinearLeak},      {BRISEL_DRAIN, BriselPopup_StoredDrain},
        {BRISEL_OPEN_HATCH_OUT, BriselPopup_StoredOpenHatchOut}, {BRISEL_VENTILATION, BriselPopup_StoredVentilo},
        {BRISEL_LOADING_PORT, BriselPopup_StoredLoadingPort},
    };
    for (const auto& p : pictures)
        if (p.type == type) {
            p.show();
            return;
        }
}

// The way back of a measurement the database refused: its placement for
// the open hatch measurements, its comment for the others, where Enter
// stores it again.
void measurement_not_stored()
{
    const bool open_hatch = current_brisel_measurement.type == BRISEL_OPEN_HATCH_IN ||
        current_brisel_measurement.type == BRISEL_OPEN_HATCH_OUT;
    if (open_hatch) {
        brisel_placement = {current_brisel_panelinfo.nrOfPanels, current_brisel_panelinfo.spare1,
                            current_brisel_measurement.x + BRISEL_OUTLINE_X0,
                            current_brisel_measurement.y + BRISEL_OUTLINE_Y0};
        set_return_menu(BriselHatchNavigationCUSTMenu, nav.smenu);
    } else {
        set_return_menu(BriselUserEntryMenu, BRISEL_ENTRY_COMMENT);
    }
    refusal_box(GuiText_MessageNotStored);
}

}  // namespace

void BriselSurvey_CreateMenu()
{
    nav.menu = BriselSurveyMenu;
    snprintf(GuiVar_ListTitle, sizeof GuiVar_ListTitle, "%s", "Brisel");
    key_lock = 1;
    IconMenu_CreateMenu(MENU_TYPE_HATCH_SURVEY, Icon_Menu_Survey_Back, user_menu_style);
    GuiLib_RefreshScreen();
}

void BriselSurvey_HandleBtnEnter()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    if (briselsurvey_verbose > 1)
        printf("%s: selected line %d, selected ID %d.\n", __func__, line, current_brisel_survey.id);
    switch (line) {
    case 0: open_form(BRISEL_ENTRY_HOLD_NR); break;
    case 1: BriselViewSurvey_SpecificSurvey(current_brisel_survey.id); break;
    case 2: open_form(BRISEL_ENTRY_FUNCTIONAL_TEST_END); break;
    default: break;
    }
}

bool BriselSurvey_MenuEntry(int32_t icon)
{
    switch (icon) {
    case Icon_Menu_Survey_Back:
        // Measurements of the survey (a failed count is none) and a step
        // under way: back to the screen under the menu.
        if (BriselMeasurement_CheckSurveyEmpty(current_brisel_survey.id, brisel_db_path) > 0 && briselsurvey != 0) {
            printf("exit current survey ");
            set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
            BackToOldMenu();
            // A resumed survey may come to the read-out here for the first
            // time since the start: it shows the amplification it measures
            // with.
            if (nav.menu == SensorUSMenu)
                SensorUS_SetAmplification(sensorus_standard_amp);
        } else {
            printf("current survey %d \n", current_brisel_survey.id);
            open_form(BRISEL_ENTRY_HOLD_NR);
        }
        return true;
    case Icon_Menu_Brisel_HoldHatch: open_form(BRISEL_ENTRY_HOLD_NR); return true;
    case Icon_Menu_Brisel_ViewSurvey: BriselViewSurvey_SpecificSurvey(current_brisel_survey.id); return true;
    case Icon_Menu_Brisel_SurveyEnd: BriselSurvey_EndSurvey(); return true;
    default: return false;
    }
}

void BriselSurvey_CreateSurvey()
{
    // A new survey starts from nothing but the functional test the form
    // has just run.
    const uint8_t begin = current_brisel_survey.functionalTestBegin;
    BriselSurveyItem s{};
    s.functionalTestBegin = begin;
    s.operatorId = current_brisel_operator.id;
    snprintf(s.immo, sizeof s.immo, "%.19s", briseluserentry_immo);
    snprintf(s.port, sizeof s.port, "%.19s", briseluserentry_portname);
    snprintf(s.vesselName, sizeof s.vesselName, "%.29s", briseluserentry_vesselname);
    char now[TIMESTAMP_TEXT_SIZE + 8];
    (void)GetTimeStampString(now, sizeof now);
    (void)convertStringToTimestamp(&s.datetime, now);
    db_failure_reset();
    if (BriselSurvey_createSurvey(s, brisel_db_path) != 0) {
        // Nothing may be stored under an old survey: back to the port
        // name, from which Enter runs the functional test again.
        set_return_menu(BriselUserEntryMenu, BRISEL_ENTRY_PORT);
        refusal_box(GuiText_MessageSurveyNotCreated);
        return;
    }
    s.id = BriselSurvey_getLastID(brisel_db_path);
    current_brisel_survey = s;
    printf("current survey %d \n", current_brisel_survey.id);
    nav.menu = BriselSurveyMenu;
    snprintf(GuiVar_ListTitle, sizeof GuiVar_ListTitle, "%s", "Brisel");
    key_lock = 1;
    open_form(BRISEL_ENTRY_HOLD_NR);
    GuiLib_RefreshScreen();
}

void BriselSurvey_StartOhvMeasurement()
{
    briselsurvey = 1;
    start_step(true);
}

void BriselSurvey_StartLeakMeasurement()
{
    briselsurvey = 2;
    start_step(false);
}

void BriselSurvey_PrepareMeasurement(BriselMeasurementItem item)
{
    // A closed position takes no reading: the survey menu leads on to the
    // next hold or hatch.
    if (current_position_closed()) {
        printf("position %d-%d,%d is closed\n", brisel_hatch_nr, brisel_subhatch_nr, brisel_hold_nr);
        BriselSurvey_CreateMenu();
        return;
    }
    current_brisel_measurement = item;
    current_brisel_measurement.surveyId = current_brisel_survey.id;
    current_brisel_measurement.hold = current_brisel_panelinfo.nrOfHold;
    current_brisel_measurement.hatch = current_brisel_panelinfo.nrOfHatch;
    current_brisel_measurement.subhatch = current_brisel_panelinfo.nrOfSubHatch;
    current_brisel_measurement.x = current_brisel_measurement.y = -1;
    current_brisel_measurement.x2 = current_brisel_measurement.y2 = -1;
    if (briselsurvey == 1) {
        current_brisel_measurement.type = BRISEL_OPEN_HATCH_IN;
        brisel_ohv_value = item.maxrms;
        brisel_survey_channel = sensorus_current_channel;
        printf("Current brisel Channel %d \n", brisel_survey_channel);
        current_brisel_measurement.x = current_brisel_measurement.y = 0;
        BriselMeasTypeSelectionICON_HandleBtnEnter(Icon_Menu_Brisel_OpenHatch_in);
        return;
    }
    BriselMeasTypeSelection_CreateMenu();
}

void BriselSurvey_StoreMeasurement(const char* comment)
{
    char text[BRISEL_COMMENT_SIZE];
    snprintf(text, sizeof text, "%.20s", comment);
    snprintf(current_brisel_measurement.comment, sizeof current_brisel_measurement.comment, "%s", text);
    db_failure_reset();
    if (BriselMeasurement_createMeasurement(current_brisel_measurement, brisel_db_path) != 0) {
        measurement_not_stored();
        return;
    }
    record_return_to_survey();
    if (current_brisel_measurement.type == BRISEL_OPEN_HATCH_IN) {
        briselsurvey = 2;
        (void)Brisel_setOHVvolume(current_brisel_measurement, GetVolume(), brisel_db_path);
        brisel_ohv_value = current_brisel_measurement.maxrms;
    }
    stored_picture(current_brisel_measurement.type);
}

void BriselSurvey_StoreEmitterCoord()
{
    (void)BriselMeasurement_OctavonCoord(current_brisel_measurement, brisel_db_path);
    set_return_menu(BriselSurveyMenu, nav.smenu);
    nav.smenu = StatiqueSMenu;
}

void BriselSurvey_EnterComment() { open_form(BRISEL_ENTRY_COMMENT); }

void BriselSurvey_ReturnToMenu()
{
    // A closed position gets no read-out: nothing is stored into it.
    if (briselsurvey == 1 && current_position_closed()) {
        BriselSurvey_CreateMenu();
        return;
    }
    if (briselsurvey == 1) {
        ultrasound_screen();
        printf("debug amplification 1 ch %d!!!!!\n", sensorus_current_channel);
        return;
    }
    if (current_brisel_measurement.type != BRISEL_OPEN_HATCH_OUT) {
        ultrasound_screen();
        return;
    }
    BriselSurvey_CreateMenu();
}

void BriselSurvey_EndSurvey()
{
    const int out =
        BriselMeasurement_CheckMeasurementExist(brisel_subhatch_nr, brisel_hatch_nr, brisel_hold_nr,
                                                current_brisel_survey.id, BRISEL_OPEN_HATCH_OUT, brisel_db_path);
    if (out == 0 && briselsurvey > 1) {
        set_return_menu(BriselSurveyMenu, nav.smenu);
        printf("Take a OHV first\n");
        BriselPopup_TakeOhvFirst();
        return;
    }
    db_failure_reset();
    if (BriselSurvey_UpdateFunctionalEndTest(current_brisel_survey.id, 1, brisel_db_path) != 0) {
        // The survey stays open and its menu comes back over the
        // ultrasound screen.
        set_return_menu(SensorUSMenu, BriselSurveySMenu);
        refusal_box(GuiText_MessageSurveyNotEnded);
        return;
    }
    current_brisel_survey.functionalTestEnd = 1;
    Brisel_mode_var = 1;
    briselsurvey = 0;
    nav.menu = SensorUSMenu;
    nav.preview_menu = SensorUSMenu;
    key_lock = 1;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_View_Brisel_survey, user_menu_style);
}

int BriselSurvey_ChannelChanged()
{
    printf("sensor before %d after %d \n", brisel_survey_channel, sensorus_current_channel);
    return brisel_survey_channel != sensorus_current_channel ? 1 : 0;
}

void BriselSurvey_HandleBtnUp()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselSurvey_HandleBtnDown()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselSurvey_HandleBtnRight()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselSurvey_HandleBtnLeft()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}

void BriselSurvey_GetLineText(int value)
{
    static constexpr GuiTextRef lines[] = {GuiText_SelectionSurveyHoldHatch, GuiText_SelectionSurveyView,
                                           GuiText_SelectionSurveyEnd};
    const GuiTextRef text = value >= 0 && value < 3 ? lines[value] : GuiText_ListUnknown;
    snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, "%s", GuiLib_StructureText(text));
}

namespace {

// The measurement screens open the survey menu, or hand it the reading
// they saved into the measurement on hand for the step in progress.
void open_survey(int64_t how)
{
    if (how != BRISEL_SURVEY_READING) {
        BriselSurvey_CreateMenu();
        return;
    }
    const UltraBasicMeasurement& m = current_meas;
    BriselMeasurementItem item{};
    item.rms = m.mes_rms;
    item.maxrms = m.mes_peak;
    item.amplification = static_cast<int32_t>(static_cast<uint32_t>(m.mes_sensivity));
    item.filter = m.mes_filter;
    item.mixer = m.mes_mixer;
    item.sensorNr = static_cast<int32_t>(m.mes_senserial);
    item.spare1 = static_cast<int32_t>(m.mes_instserial);
    item.datetime = m.mes_datetime;
    BriselSurvey_PrepareMeasurement(item);
}

}  // namespace

// The way back to menu 44 after a picture is the survey's own; an icon
// menu keeps menu at the screen underneath, so Enter reaches it only as a
// list (tests).
extern const ScreenRecord brisel_survey_screen = {
    .menu = BriselSurveyMenu,
    .name = "BriselSurveyMenu",
    .keys = {.enter = BriselSurvey_HandleBtnEnter},
    .back = BriselSurvey_ReturnToMenu,
    .open = open_survey,
};
