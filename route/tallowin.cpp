// tallowin.cpp: the lubrication assistant's guided process and screen.
#include "route/tallowin.h"

#include "board/board.h"
#include "core/calibration.h"
#include "core/checkedcast.h"
#include "core/deviceblock.h"
#include "core/event.h"
#include "core/errorlog.h"
#include "core/exitflag.h"
#include "core/kbled.h"
#include "db/database.h"
#include "db/node.h"
#include "db/numtext.h"
#include "db/wavefile.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/lcd.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/listline.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "store/amplification.h"
#include "state/channels.h"
#include "state/measurement.h"
#include "store/alarm_check.h"
#include "route/lubelog.h"
#include "route/narrative.h"
#include "store/store.h"
#include "route/survey.h"
#include "state/surveystate.h"
#include "route/tallowin_course.h"
#include "route/tallowin_decide.h"
#include "route/tallowin_free.h"
#include "route/tallowin_process.h"
#include "gui/screen_table.h"
#include "state/measuring.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

// Runs the greasing of one lubrication point inside a survey: an initial reading, then rounds of
// grease, waiting and a new reading until the process is finished or stopped.
// TallowinMenu_CreateMenu loads the point, its unit and its alarm, and after that each key
// handler, and each step that ends by itself, goes on through TallowinMenu_HandleBtnEnter, which
// takes the next move from the guided course or hands over to the free mode. The process state and
// the screen state are globals shared by all steps, so a step relies on what the one before it
// left there. CloseLubeFiles ends a process by resetting that state and giving navigation back its
// earlier menu, so whatever is still needed has to be read or saved before it runs.
TallowinScreen tallowin_menu_state;

namespace {

// Both names are references to the globals, so a write here is seen wherever those globals are
// read. The process state is reset whenever a process opens or closes; the screen state outlives a
// close and is cleared only by TallowinMenu_Reset.
TallowinProcess& p = tallowin_process;
TallowinScreen& s = tallowin_menu_state;

constexpr uint32_t SECOND_MS = 1000;
constexpr uint32_t WAIT_PASS_US = 10000;
// Together with MEASUREMENT_NODE_KEY this finds the basic reading's node under the same parent as
// a timed point. load_alarm and tallowin_basic_node both search with the pair, so they have to
// agree on it.
constexpr uint32_t LUBE_SENSOR_SOFTID = 0x0222;
constexpr int MEASUREMENT_NODE_KEY = 2;
constexpr int LED_INTENSITY = 40;
// Distance between the sensor's amplification and the sensivity held for the screen: amplification
// 40 is kept as 70, and show_measure takes the 30 off again before setting the sensor. Both
// directions must use the same offset.
constexpr int32_t SENSIVITY_OFFSET = 30;
constexpr uint32_t NO_KEY = 0xFFFFFFFFu;  // never a key code: every key read is dropped
constexpr uint16_t TAKE_READING_FONT = 2;  // the small font

#define SET_TEXT(var, text) guivar_set_text(var, text)

// A level of the test input in the screen's tenths, truncated; a level
// beyond what the screen's values hold shows as their end.
int16_t screen_tenths(float level) { return clip_int<int16_t>(level * 10.0f, INT16_MIN); }

const char* text_of(GuiTextRef ref) { return GuiLib_StructureText(ref); }

// A structure text without its last two characters (" !" or " <").
void set_short(char* to, size_t size, GuiTextRef ref)
{
    const char* text = text_of(ref);
    size_t n = strlen(text);
    // The length is unsigned, so a text shorter than two characters is set to 0 here instead of
    // wrapping round to a huge value. A text of 9 characters shows its first 7.
    n = n >= 2 ? n - 2 : 0;
    snprintf(to, size, "%.*s", static_cast<int>(n), text);
}

void clear_status_lines()
{
    SET_TEXT(GuiVar_Tallowin_Status1, "");
    SET_TEXT(GuiVar_Tallowin_Status2, "");
    SET_TEXT(GuiVar_Tallowin_Status3, "");
    SET_TEXT(GuiVar_Tallowin_Status4, "");
}

void refresh() { GuiLib_RefreshScreen(); }

struct ActionScreen {
    int32_t action;
    uint16_t structure;
};
// Maps an action to the structure that tallowin_show_action_structure draws. An action without a
// row there leaves the display as it is.
constexpr ActionScreen action_screens[] = {
    {TallowinInitialState, GuiStruct_LubeMain},
    {TallowinAddGrease, GuiStruct_LubeAddGrease},
    {TallowinWait, GuiStruct_LubeWait},
    {TallowinEnd, GuiStruct_LubeEnd},
    {TallowinAlarmNotAssigned, GuiStruct_LubeAlarmNotAssigned},
    {TallowinAlarmTriggered, GuiStruct_LubeAlarmTriggered},
    {TallowinAlarmTriggeredExit, GuiStruct_LubeAlarmTriggeredExit},
    {TallowinAlarmNotTriggered, GuiStruct_LubeAlarmNotTriggered},
    {TallowinAlarmNotTriggered2, GuiStruct_LubeAlarmNotTriggered2},
    {TallowinFreeMode, GuiStruct_LubeFreeMode},
    {TallowinProcessAborted, GuiStruct_LubeProcessAbortedScreen},
};

// The survey screen again, after the process's files are closed.
void return_to_survey()
{
    set_return_menu(static_cast<int32_t>(SurveyMenu), nav.smenu);
    Survey_ReturnToMenu();
}

void show_main()
{
    lcd_clear_screen();
    GuiLib_PresentStructure(GuiStruct_LubeMain, 0, 1);
}

void fill_main_texts()
{
    char cq[64];
    // The converted quantity is copied into a local buffer before the title is put together from
    // it, the shot count and the translated word for shots.
    SET_TEXT(cq, ConvertQty(s.unit, static_cast<float>(s.lube.max_grease_qty)));
    char title[128];
    snprintf(title, sizeof title, "%s (%d %s)", cq, s.lube.max_grease_shot, text_of(GuiText_LubeShots));
    SET_TEXT(GuiVar_Tallowin_Title, title);
    // The grease and the gun share a line (LubeMain): each name whole where
    // it fits its box, else its start and "..".
    constexpr int GREASE_TYPE_WIDTH = 64, GUN_NAME_WIDTH = 44;
    ListLine_Fit(GuiVar_Tallowin_GreaseType, sizeof GuiVar_Tallowin_GreaseType, s.lube.grease_type, LIST_LINE_FONT,
                 GREASE_TYPE_WIDTH);
    ListLine_Fit(GuiVar_Tallowin_GunName, sizeof GuiVar_Tallowin_GunName, s.lube.greasegun_name, LIST_LINE_FONT,
                 GUN_NAME_WIDTH);
}

// Finds the threshold that SetAlarmStatus compares against. The alarm items are looked up on the
// basic reading's node: a static point is that node itself, while a timed point has to go through
// its parent to a sibling.
void load_alarm(int32_t submenu)
{
    int items = 0;
    if (submenu == StatiqueSMenu) {
        items = AlarmAbsolute_GetRmsItemsForNodeID(s.node_id, activeDbPath);
    } else {
        const int64_t parent = GetParentIDFromNodeID(s.node_id, activeDbPath);
        int64_t sibling = 0;
        // Without a parent or a matching sibling the item count stays 0, the loop below does not
        // run and the point counts as having no alarm.
        if (parent > 0 &&
            getMeasurementNodeIdForNode(&sibling, parent, LUBE_SENSOR_SOFTID, MEASUREMENT_NODE_KEY, activeDbPath) > 0)
            items = AlarmAbsolute_GetRmsItemsForNodeID(sibling, activeDbPath);
    }
    // Only an Alert threshold is an alarm for the greasing: a point whose
    // items hold none has no alarm assigned.
    p.alarm_assigned = 0;
    p.alarm_level = 0.0f;
    // Bounded by the number of items found and also by the size of the table. The first Alert item
    // wins and later ones are not looked at.
    for (int i = 0; i < items && i < ALARM_ABSOLUTE_ITEMS; ++i) {
        if (alarmAbsoluteItems[i].al_id == AlarmLevelIdAlert) {
            p.alarm_assigned = 1;
            p.alarm_level = alarmAbsoluteItems[i].threshold;
            break;
        }
    }
}

// The translated text for an assigned alarm is itself the format string, so in each language it
// must hold one floating-point conversion for the level.
void show_alarm_line()
{
    if (!p.alarm_assigned)
        SET_TEXT(GuiVar_Tallowin_AlarmLine, text_of(GuiText_LubeNoAlarmAssigned));
    else
        snprintf(GuiVar_Tallowin_AlarmLine, sizeof GuiVar_Tallowin_AlarmLine, text_of(GuiText_LubeAlarmAt),
                 static_cast<double>(p.alarm_level));
}

// Starts the maximum again from the present level, so a peak heard before this moment, for
// instance while grease was being pumped, does not count in the next reading.
void reset_max_level() { GuiVar_SensorUS_MaxLevel = GuiVar_SensorUS_Level; }

// Used before the opening has changed the screen or process state, so there is nothing to close.
// The return menu is set first, so that the message leads back to the survey.
void refuse_opening(GuiTextRef line3, GuiTextRef line4)
{
    set_return_menu(static_cast<int32_t>(SurveyMenu), nav.smenu);
    InfoScreen_CreateMessageMenu("", "", text_of(line3), text_of(line4), "", "", 1);
    refresh();
}

// Starts the first recording, static or timed after the submenu. The recording flag stops a second
// start while one is under way; save_initial and show_measure lower it again.
void start_initial_recording()
{
    if (s.recording)
        return;
    s.sensivity = SensorUS_GetAmplification() + SENSIVITY_OFFSET;
    printf("  !!!!!  sensivity set to %d\n", s.sensivity);
    // Recording starts if the amplification range check is off or the indicator state is 2.
    // Otherwise the action goes back to the initial state and the next step is taken from there,
    // so the operator is led through the reading again.
    if (UseLubeAmplificationRangeStatus == 0 || sensorus_indicator_state == 2) {
        s.recording = 1;
        if (s.submenu == StatiqueSMenu)
            measure_work.static_record(static_cast<int>(TallowinMenu), 1);
        else
            measure_work.timed_record(static_cast<int>(TallowinMenu), 0, 1);
    } else {
        p.action = TallowinInitialState;
        TallowinMenu_NextStep();
    }
}

// Order matters: RecordStepMeasure(0) fills the measurement record and sets p.m0, the save stores
// that record marked as the initial reading, and SetAlarmStatus then judges p.m0. The message
// depends on that verdict: 1 above the threshold, 2 at or below it, none without an alarm.
void save_initial()
{
    RecordStepMeasure(0);
    current_meas.mes_lube_alarm_status = LubeInitialReading;
    (void)measure_work.save(static_cast<int32_t>(TallowinMenu), 1);
    s.recording = 0;
    ShowStatusText();
    SetAlarmStatus(p.m0);
    if (p.alarm_triggered)
        CreateAutomaticMessage(1);
    else if (p.alarm_assigned)
        CreateAutomaticMessage(2);
}

void show_measure()
{
    // Lowered so that start_initial_recording accepts a new start after the operator comes back to
    // the reading.
    s.recording = 0;
    measure_work.ultrasound_screen(s.channel, s.submenu == StatiqueSMenu ? 0 : 1, static_cast<int32_t>(TallowinMenu));
    // In the small font: the text font runs past the panel's right edge.
    GuiLib_PutText(45, 59, TAKE_READING_FONT, -1, text_of(GuiText_LubeTakeInitialReading), GuiLib_ALIGN_LEFT,
                   GuiLib_PS_ON, 0, 0, 0, 0, 0, 0, 1, 0);
    SensorUS_SetAmplification(s.sensivity - SENSIVITY_OFFSET);
    // A volume of 0 or less in the point's data leaves the instrument's present volume unchanged.
    if (s.lube.volume > 0)
        setVolume(s.lube.volume);
}

// The step number goes up before any text is built, because ShowAddGreaseText asks
// GetNbShotsForStep, which reads it. The first pass through here thus makes step 1, and the wait
// and the reading that follow belong to the same step.
void add_grease()
{
    ++p.step;
    lcd_clear_screen();
    GuiLib_PresentStructure(GuiStruct_LubeAddGrease, 0, 1);
    ShowAddGreaseText();
    ShowStatusText();
}

// A timed point first gets its recording renamed, so that the row can name it. ShowResult settles
// the final status and puts it in the record, and so has to run before the save. The last argument
// of the save is 0 for an aborted process and 1 otherwise.
void save_last_measure()
{
    if (s.submenu != StatiqueSMenu)
        PrepareLastWave();
    ShowResult();
    current_meas.mes_nb_grease_shot = p.total_shots;
    LubeLog(1152, "Last measurement: TAQ: %s. nb shot: %d. status: %s", FormatQtyWithUnit(s.unit, p.taq), p.total_shots,
            GetStatusText(p.status));
    (void)measure_work.save(static_cast<int32_t>(TallowinMenu), p.aborted ? 0 : 1);
}

// The increment request makes the survey step on to its next point. It is a flag of the survey and
// not of the process, so the reset inside CloseLubeFiles leaves it standing.
void stop_process()
{
    nav.fcalling_menu = -1;
    CloseLubeFiles();
    survey_item_increment_request = 1;
    return_to_survey();
}

void save_initial_reading()
{
    save_initial();
    refresh();
}

void to_add_grease()
{
    add_grease();
    refresh();
}

// The step's shots go on the total and the quantity on show is the grease
// given so far, this step's shots included (the end screen shows it); then
// the churning wait.
void count_shots_and_wait()
{
    // With 3 shots at 1.5 each and 6.0 given before, the step's quantity is 4.5 and the total
    // becomes 10.5. The sums have to be made before tallowin_wait_step, which sets the step's
    // shots and quantity to 0.
    p.step_shots = GetNbShotsForStep();
    p.total_shots += p.step_shots;
    p.step_quantity = static_cast<float>(p.step_shots * p.grease_per_shot);
    p.taq += p.step_quantity;
    ShowQuantityTexts();
    reset_max_level();
    tallowin_wait_step();
}

// The reading comes first, as DecideStep needs the new level and differences, and the status shown
// is the one it decided. The closing call then takes the finished or the add-grease move without a
// key press.
void record_and_decide()
{
    tallowin_record_current();
    DecideStep();
    ShowStatusText();
    TallowinMenu_NextStep();
}

// The LED shows p.status as ShowResult left it, so this step has to come after save_last_measure.
// The light stays on until something switches it off, as TallowinMenu_ReturnToMenu does.
void to_end()
{
    lcd_clear_screen();
    ShowResultLed();
    GuiLib_PresentStructure(GuiStruct_LubeEnd, 0, 1);
    refresh();
}

// The message request is taken down here because it has served its purpose; the stop then resets
// the process and leaves for the survey.
void stop_after_message()
{
    p.message_request = 0;
    stop_process();
}

using When = TallowinWhen;

// The guided course: 0 → 3 Show measure → 1 Record initial → 2 Save initial
// → 11, 12 or 14 → 4 Add grease → 5 Wait → 18 Record current → 4 ... until
// finished → 8 Save last measure → 6 End → 9 Stop.
constexpr TallowinMove guided_course[] = {
    tallowin_move_take_reading,
    {TallowinShowMeasure, When::Always, TallowinRecordInitial, start_initial_recording},
    {TallowinRecordInitial, When::Always, TallowinSaveInitial, save_initial_reading},
    tallowin_move_no_alarm,
    tallowin_move_alarm_triggered,
    tallowin_move_alarm_not_triggered,
    tallowin_move_no_alarm_message,
    {TallowinAlarmNotAssigned, When::Always, TallowinAddGrease, to_add_grease},
    tallowin_move_triggered_exit,
    {TallowinAlarmTriggered, When::Always, TallowinAddGrease, to_add_grease},
    {TallowinAlarmTriggeredExit, When::Always, TallowinStop, stop_process},
    tallowin_move_not_triggered_message,
    {TallowinAlarmNotTriggered2, When::Always, TallowinAddGrease, to_add_grease},
    {TallowinAddGrease, When::Always, TallowinWait, count_shots_and_wait},
    {TallowinWait, When::Always, TallowinRecordCurrent, record_and_decide},
    {TallowinRecordCurrent, When::Finished, TallowinSaveLastMeasure, save_last_measure},
    {TallowinRecordCurrent, When::Always, TallowinAddGrease, to_add_grease},
    {TallowinSaveLastMeasure, When::Aborted, TallowinStop, stop_process},
    {TallowinSaveLastMeasure, When::Always, TallowinEnd, to_end},
    {TallowinUserStop, When::Always, TallowinSaveLastMeasure, save_last_measure},
    {TallowinProcessAborted, When::Always, TallowinStop, stop_after_message},
    {TallowinEnd, When::Always, TallowinStop, stop_process},
    tallowin_move_start_again,
};

// Channel 9 means "keep the channel already set", so opening through the screen table does not
// change it. The point opens with the static submenu.
void tallowin_open(int64_t node_id) { (void)TallowinMenu_CreateMenu(9, node_id, StatiqueSMenu); }

// The guided process's last measurement, stored as the operator's stop
// stores an aborted one.
void keep_guided()
{
    // Nothing is stored before the first shot, nor once the last measurement has been or is being
    // saved. This also makes a second call harmless, since the first one leaves the action at
    // TallowinEnd.
    if (p.total_shots == 0 || p.action == TallowinSaveLastMeasure || p.action == TallowinEnd ||
        p.action == TallowinStop)
        return;
    printf("%s: switching off with %d shots given: the last measurement is stored as aborted.\n", __func__,
           p.total_shots);
    // A process the operator has already aborted keeps its status; pushing it again would enter
    // the abort twice.
    if (!p.aborted) {
        PushStatus(LubeAborted);
        p.aborted = 1;
    }
    p.action = TallowinSaveLastMeasure;
    save_last_measure();
    p.action = TallowinEnd;
}

// The free mode's shots counted since its last row, as the next step's
// wait would store them; its ended process's last row, as its stop would.
void keep_free()
{
    if (p.action == TallowinFreeMode && p.step_shots > 0) {
        printf("%s: switching off with %d shots counted: stored as the step's row.\n", __func__, p.step_shots);
        // The step's row is written while the shot count still stands. The count is then cleared
        // and the step marked as recorded, so a repeated call does not store the same shots twice.
        SetFreeModeCurrentValue(LubeFreeStep, 1);
        p.step_shots = 0;
        p.free_step_recorded = 1;
    } else if (p.action == TallowinEnd && p.total_shots > 0) {
        printf("%s: switching off on the end: the last row is stored.\n", __func__);
        (void)measure_work.save(static_cast<int32_t>(TallowinMenu), 1);
        // Moving on to the stop action keeps the last row from being stored a second time.
        p.action = TallowinStop;
    }
}

// The instrument is about to switch off during a process: the grease
// given goes on record in the rows the process writes, before the loss.
void TallowinMenu_KeepGreaseGiven()
{
    if (tallowin_survey_active == 0)
        return;
    // The measurement record's own kind of row, as at the process's saves.
    nav.smenu = s.submenu;
    if (p.free_mode)
        keep_free();
    else
        keep_guided();
}

void back_to_assistant() { TallowinMenu_ReturnToMenu(1); }

void resume_assistant() { TallowinMenu_ReturnToMenu(0); }

}  // namespace

// Ties the assistant to the key dispatcher. Leaving the screen runs CloseLubeFiles, so a departure
// that does not go through the process's own stop still ends the countdown, closes the log and
// resets the process. The back and resume hooks differ only in the argument they give
// TallowinMenu_ReturnToMenu.
extern const ScreenRecord tallowin_menu_screen = {
    .menu = TallowinMenu,
    .name = "TallowinMenu",
    .flags = ScreenUpListed | ScreenDownListed | ScreenQuietLeave,
    .keys =
        {
            .enter = TallowinMenu_HandleBtnEnter,
            .save = TallowinMenu_HandleBtnMemSave,
            .measure = TallowinMenu_HandleBtnMeasureDown,
            .measure_up = TallowinMenu_HandleBtnMeasureUp,
            .up = TallowinMenu_HandleHandleBtnUp,
            .down = TallowinMenu_HandleHandleBtnDown,
            .f1 = TallowinMenu_HandleBtnFunction1,
            .f2 = TallowinMenu_HandleBtnFunction2,
            .f3 = TallowinMenu_HandleBtnFunction3Down,
            .f3_up = TallowinMenu_HandleBtnFunction3Up,
            .on = TallowinMenu_HandleBtnPowerOnDown,
        },
    .leave = CloseLubeFiles,
    .back = back_to_assistant,
    .open = tallowin_open,
    .resume = resume_assistant,
    .keep = TallowinMenu_KeepGreaseGiven,
};

void TallowinMenu_Reset()
{
    (void)stop_event(EVENT_LUBE_COUNTDOWN);
    LubeFiles_Reset();
    s = TallowinScreen{};
    s.channel = 2;
    // CloseLubeFiles takes 0 or more as a menu to give back, so "no menu held" has to be set
    // explicitly as -1.
    s.restore_menu = -1;
    ResetProcess();
}

// Opens the assistant on a point and returns 0, or -1 with a message on show if the point's
// lubrication data can't be read. The data is read into a local first, so a refused opening leaves
// the screen state, the process and the measurement record as they were.
int32_t TallowinMenu_CreateMenu(int32_t channel, int64_t node_id, int32_t submenu)
{
    LubMeasureNode lube{};
    const int rc = MeasNode_GetLubMeasureNode(node_id, &lube, activeDbPath);
    if (rc != 0) {
        if (rc == -2) {
            printf("%s: could not find lube info for measurement id %d.\n", __func__, static_cast<int>(node_id));
            refuse_opening(GuiText_InvalidDatabaseVersion, GuiText_LubeFieldsNotFound);
        } else {
            printf("%s: could not find measurement id %d class.\n", __func__, static_cast<int>(node_id));
            refuse_opening(GuiText_SurveyClassNotFound, GuiText_SurveyDetailUnknown);
        }
        return -1;
    }
    s.lube = lube;
    s.node_id = node_id;
    s.submenu = submenu;
    s.recording = 0;
    s.sensivity = lube.sensivity;

    s.unit = UnitSetting{};
    // Grams with factor 1 and offset 0 are put in before the database is asked, because the result
    // of that lookup is not checked.
    SET_TEXT(s.unit.unit_text, "g");
    s.unit.unit_factor_a = 1.0f;
    s.unit.unit_factor_b = 0.0f;
    s.unit.unit_value = 0;
    (void)getUnitSetting(3, activeDbPath, &s.unit);

    ResetProcess();
    load_alarm(submenu);
    // The alarm lives in the process state, which is reset once more further down, so it is held
    // in locals over that reset and written back after it.
    const bool assigned = p.alarm_assigned != 0;
    const float alarm_level = p.alarm_level;

    // Grease, gun, instrument number and calibration time go into the shared measurement record
    // once here; the steps fill in only levels, shots and status before each save.
    current_meas.mes_grease_id = lube.grease_id;
    current_meas.mes_greasegun_id = lube.greasegun_id;
    current_meas.mes_instserial = EqNr;
    current_meas.mes_inslcdate = static_cast<time_t>(calibration_time);

    show_main();
    fill_main_texts();
    show_alarm_line();

    // The caller's menu and submenu must be taken before nav is overwritten below. CloseLubeFiles
    // gives them back.
    s.restore_menu = static_cast<int32_t>(nav.menu);
    s.restore_smenu = nav.smenu;
    nav.menu = TallowinMenu;
    nav.fcalling_menu = -1;
    if (channel != 9)
        s.channel = channel;
    tallowin_survey_active = 1;
    nav.smenu = submenu;

    ResetProcess();
    p.alarm_assigned = assigned ? 1 : 0;
    p.alarm_level = alarm_level;
    p.cq = static_cast<float>(lube.max_grease_qty);
    // A point with no shots planned gets 0 per shot, so counted shots then add no quantity.
    // Otherwise the amount of one half stroke is converted to the unit on show.
    p.grease_per_shot = lube.max_grease_shot < 1
        ? 0.0
        : static_cast<double>(ConvertQtyValue(s.unit, lube.amount_of_grease_half_stroke));
    ShowQuantityTexts();
    ShowStatusText();
    LubeLog_Open();
    LubeLog(325, "------------- Node ID: %" PRId64 " ------------", node_id);
    refresh();
    return 0;
}

// Gives the node of the basic reading: the point itself if static, else the sibling found through
// the parent. -1 means no parent or no such sibling.
int64_t tallowin_basic_node()
{
    if (s.submenu == StatiqueSMenu)
        return s.node_id;
    const int64_t parent = GetParentIDFromNodeID(s.node_id, activeDbPath);
    int64_t sibling = 0;
    if (parent > 0 &&
        getMeasurementNodeIdForNode(&sibling, parent, LUBE_SENSOR_SOFTID, MEASUREMENT_NODE_KEY, activeDbPath) > 0)
        return sibling;
    return -1;
}

// Decides by the current action whether a key counts. Automatic steps pass the Enter test too,
// because TallowinMenu_NextStep is the Enter handler; a new action that moves on by itself must
// therefore be let through here.
int IsKeyEnabled(int key)
{
    const int32_t a = p.action;
    const bool request = p.f2_request || p.f3_request;
    switch (key) {
    case TallowinKeyEnter:
        // These screens wait for a choice: Enter alone does nothing until a message was requested
        // or F2 or F3 was pressed.
        if (a == TallowinAlarmNotAssigned || a == TallowinAlarmTriggered)
            return p.message_request || request;
        // This screen goes on only after a message, the one after it only after F2 or F3, so the
        // operator passes them in that order.
        if (a == TallowinAlarmNotTriggered)
            return p.message_request;
        if (a == TallowinAlarmNotTriggered2)
            return request;
        if (a == TallowinFreeMode)
            return !p.free_step_recorded && !tallowin_history_full();
        return a < TallowinAlarmNotAssigned || a > TallowinProcessAborted;
    case TallowinKeyF1:
        return a == TallowinInitialState || a == TallowinAddGrease || a == TallowinAlarmNotAssigned ||
            a == TallowinAlarmTriggeredExit || a == TallowinAlarmNotTriggered || a == TallowinAlarmNotTriggered2;
    case TallowinKeyF2:
    case TallowinKeyF3:
        return a == TallowinAlarmNotAssigned || a == TallowinAlarmTriggered || a == TallowinAlarmNotTriggered2;
    case TallowinKeyMeasure:
        return a == TallowinAlarmNotAssigned || a == TallowinAlarmTriggered || a == TallowinAlarmNotTriggered ||
            a == TallowinProcessAborted;
    case TallowinKeySave: return a == TallowinFreeMode && !p.free_step_recorded;
    default: return 0;
    }
}

// Steps 1 and 2 have shot counts of their own in the point's data and all others share one. The
// prompt and the count both ask here, so the shots asked for are the shots added to the total.
int32_t GetNbShotsForStep()
{
    if (p.step == 1)
        return s.lube.nb_shot_step1;
    if (p.step == 2)
        return s.lube.nb_shot_step2;
    return s.lube.nb_shot_other_step;
}

const TallowinMove& NextAction() { return tallowin_next_move(guided_course); }

void tallowin_to_show_measure()
{
    reset_max_level();
    show_measure();
}

// Returns true after it has already closed the process and left for the survey, so a caller must
// return at once and not touch the process any more.
bool tallowin_left_without_sensor()
{
    if (sensor2_active != 0)
        return false;
    tallowin_leave_to_survey();
    return true;
}

// Leaves without raising the increment request, so the survey is not asked to step on; a caller
// that wants the next point raises it beforehand.
void tallowin_leave_to_survey()
{
    nav.fcalling_menu = -1;
    CloseLubeFiles();
    return_to_survey();
}

// The one way forward, for the key and for steps that go on by themselves. The order is fixed:
// sensor present, key enabled, then a pending F2 or F3 turned into the mode. The enabled test must
// see the request flags before F2's is cleared, since on the alarm screens they are what opens the
// way.
void TallowinMenu_HandleBtnEnter()
{
    if (tallowin_left_without_sensor())
        return;
    if (!IsKeyEnabled(TallowinKeyEnter)) {
        printf("%s. ENTER button not ENABLED for current Action: %s\n", __func__, GetCurrentActionText(p.action));
        return;
    }
    if (p.f2_request) {
        p.f2_request = 0;
        p.guided = 1;
        p.free_mode = 0;
    } else if (p.f3_request) {
        p.free_mode = 1;
        p.guided = 0;
    }
    if (p.free_mode) {
        TallowinMenu_HandleBtnEnter_FreeMode();
        return;
    }
    tallowin_take_move(NextAction());
}

void TallowinMenu_NextStep() { TallowinMenu_HandleBtnEnter(); }

void tallowin_show_action_structure(int32_t action)
{
    for (const ActionScreen& a : action_screens) {
        if (a.action == action) {
            lcd_clear_screen();
            GuiLib_PresentStructure(a.structure, 0, 1);
            return;
        }
    }
}

// Takes the reading after a wait. The menu and submenu are set again after the recording, and
// RecordStepMeasure(2) has to run before the alarm test because it puts the new reading in
// p.last_level.
void tallowin_record_current()
{
    if (s.submenu == StatiqueSMenu)
        measure_work.static_record(static_cast<int>(TallowinMenu), 0);
    else
        measure_work.timed_record(static_cast<int>(TallowinMenu), 1, 0);
    nav.menu = TallowinMenu;
    nav.smenu = s.submenu;
    RecordStepMeasure(2);
    SetAlarmStatus(p.last_level);
}

void tallowin_wait_step()
{
    GuiVar_Tallowin_Countdown = 0;
    // The countdown is set before the timer starts, as both the tick and the loop work on it. The
    // step's shots are cleared here, after the callers have added them to the total.
    s.countdown = s.lube.churning_time;
    p.step_quantity = 0.0f;
    p.step_shots = 0;
    lcd_clear_screen();
    GuiLib_PresentStructure(GuiStruct_LubeWait, 0, 1);
    ShowStatusText();
    RecordStepMeasure(1);
    (void)start_event(EVENT_LUBE_COUNTDOWN, SECOND_MS, 0, WaitTimerTick);
    WaitLoop();
    (void)stop_event(EVENT_LUBE_COUNTDOWN);
    // A wait cut short by the stop flag takes no reading, so the process does not go on to a new
    // step during shutdown.
    if (exit_flag != 0)
        return;
    TallowinMenu_NextStep();
}

void WaitTimerTick()
{
    // In step 1 the lowest level heard during the wait is kept in whole units: a level of 237
    // tenths counts as 23. With test input open, the minimum comes from the input line instead.
    if (p.step == 1 && !lube_test_input_open()) {
        const float whole = static_cast<float>(GuiVar_SensorUS_Level / 10);
        if (whole < p.mmin)
            p.mmin = whole;
    }
    // The value is shown before it is lowered, and WaitLoop runs until it is below 0. A churning
    // time of 3 shows 3, 2, 1 and 0, which makes four ticks.
    GuiVar_Tallowin_Countdown = s.countdown;
    refresh();
    --s.countdown;
}

// Keys are read and dropped while the grease settles; the timers run.
// The wait also ends on the program's stop flag.
void WaitLoop()
{
    // Keys are switched off for the whole wait and on again after it. The read after the loop
    // drops a key still pending, which would otherwise act on the next screen.
    Gui_DisableAllKeys();
    while (s.countdown >= 0 && exit_flag == 0) {
        poll_events();
        (void)key_press_check_key(NO_KEY);
        board_sleep_us(WAIT_PASS_US);
    }
    (void)key_press_check_key(NO_KEY);
    Gui_EnableAllKeys();
}

// Mode 0 takes the initial reading, mode 2 the reading after a step's grease, and mode 1 only
// refreshes the record's levels from the sensor. In mode 2 the difference is the initial level
// less the new one, so a fall in level is positive: from 30.0 to 26.5 gives 3.5.
void RecordStepMeasure(int mode)
{
    // The last level stands in if the test input has no line to give or the mode reads none.
    float v = p.last_level;
    if (!lube_test_input_open()) {
        // The screen's levels are in tenths, so 237 is stored as 23.7. The timed record gets the
        // same three values as the basic one.
        current_meas.mes_rms = static_cast<float>(GuiVar_SensorUS_Level) / 10.0f;
        current_meas.mes_peak = static_cast<float>(GuiVar_SensorUS_MaxLevel) / 10.0f;
        current_meas.mes_realpeak = static_cast<float>(GuiVar_SensorUS_RealPeak) / 10.0f;
        current_ext_meas.mes_rms = current_meas.mes_rms;
        current_ext_meas.mes_peak = current_meas.mes_peak;
        current_ext_meas.mes_realpeak = current_meas.mes_realpeak;
        v = current_meas.mes_rms;
    } else if (mode == 0 || mode == 2) {
        char line[1025];
        if (lube_test_input_line(line, sizeof line))
            (void)lube_test_input_level(line, mode == 2 && p.step == 1, &p.mmin, &v);
        current_meas.mes_rms = current_meas.mes_peak = current_meas.mes_realpeak = v;
        // The timed row of a timed point carries the same levels as its basic copy.
        current_ext_meas.mes_rms = current_ext_meas.mes_peak = current_ext_meas.mes_realpeak = v;
        GuiVar_SensorUS_Level = GuiVar_SensorUS_MaxLevel = GuiVar_SensorUS_RealPeak = screen_tenths(v);
    }
    const char* marker = lube_test_input_open() ? "(*)" : "";
    if (mode == 0) {
        p.m0 = v;
        LubeLog(664, "Initial measure%s: %1.f", marker, static_cast<double>(p.m0));
        addValue(v);
        return;
    }
    if (mode != 2)
        return;
    // Taken before the switch below overwrites p.last_level. Step 1 has no earlier step, so its
    // previous level is the initial reading.
    p.previous_level = p.step == 1 ? p.m0 : p.last_level;
    const char* taq = FormatQtyWithUnit(s.unit, p.taq);
    char taq_text[64];
    SET_TEXT(taq_text, taq);
    switch (p.step) {
    case 1:
        p.m1 = v;
        p.d1 = p.m0 - p.m1;
        addDeltaX(p.d1);
        addValue(v);
        p.last_level = p.m1;
        if (lube_test_input_open())
            LubeLog(685, "Step1(*): M1: %.1f. M1min: %.1f. TAQ: %s. %d nb shot. DELTA: %s", static_cast<double>(p.m1),
                    static_cast<double>(p.mmin), taq_text, p.total_shots, FormatDeltaList());
        else
            LubeLog(687, "Step1: M1: %.1f. TAQ: %s. %d nb shot. DELTA: %s", static_cast<double>(p.m1), taq_text,
                    p.total_shots, FormatDeltaList());
        break;
    case 2:
        p.m2 = v;
        p.d2 = p.m0 - p.m2;
        addDeltaX(p.d2);
        addValue(v);
        p.last_level = p.m2;
        LubeLog(703, "Step2%s: M2: %.1f. TAQ: %s. %d nb shot. DELTA: %s", marker, static_cast<double>(p.m2), taq_text,
                p.total_shots, FormatDeltaList());
        break;
    case 3:
        p.m3 = v;
        p.d3 = p.m0 - p.m3;
        addDeltaX(p.d3);
        addValue(v);
        p.last_level = p.m3;
        LubeLog(719, "Step3%s: M3: %.1f. TAQ: %s. %d nb shot. DELTA: %s", marker, static_cast<double>(p.m3), taq_text,
                p.total_shots, FormatDeltaList());
        break;
    // From step 4 on, the readings share one field. The earlier ones remain only in the value and
    // difference lists.
    default:
        p.mn = v;
        addDeltaX(p.m0 - p.mn);
        addValue(v);
        p.last_level = p.mn;
        LubeLog(734, "Step%d%s: M%d: %.2f. TAQ: %s. %d nb shot. DELTA: %s", p.step, marker, p.step,
                static_cast<double>(p.mn), taq_text, p.total_shots, FormatDeltaList());
        break;
    }
}

namespace {

// "SetAlarmStatus<what><level><op><alarm level>", the levels with one decimal.
void print_alarm_status(const char* what, float level, const char* op)
{
    NumLine line;
    numline_text(&line, "SetAlarmStatus");
    numline_text(&line, what);
    numline_fixed(&line, static_cast<double>(level), 1);
    numline_text(&line, op);
    numline_fixed(&line, static_cast<double>(p.alarm_level), 1);
    numline_text(&line, "\n");
    numline_print(&line);
}

}  // namespace

// The level must be above the threshold to trigger: with an alarm at 35.0, a reading of 35.0 does
// not and 35.1 does. Without an alarm the flag is cleared, so a verdict from an earlier reading
// can't linger.
void SetAlarmStatus(float level)
{
    if (!p.alarm_assigned) {
        p.alarm_triggered = 0;
        SET_TEXT(GuiVar_Tallowin_AlarmIcon, "E");
        printf("%s NO ALARM\n", __func__);
    } else if (level > p.alarm_level) {
        p.alarm_triggered = 1;
        SET_TEXT(GuiVar_Tallowin_AlarmIcon, "C");
        print_alarm_status(" ALARM TRIGGERED. ", level, "  > ");
    } else {
        p.alarm_triggered = 0;
        SET_TEXT(GuiVar_Tallowin_AlarmIcon, "D");
        print_alarm_status(" ALARM NOT TRIGGERED. ", level, "  <= ");
    }
}

void CreateAutomaticMessage(int32_t id)
{
    (void)NodeTree_StoreMessage(s.node_id, id);
    LubeLog(1598, "Create automatic message: %s\n", id == 1 ? "Lubrication Needed" : "Lubrication NOT Needed");
}

void ShowQuantityTexts()
{
    SET_TEXT(GuiVar_TallowinCurrentQty, FormatQtyWithUnit(s.unit, p.taq));
    SET_TEXT(GuiVar_Tallowin_CQ, ConvertQty(s.unit, static_cast<float>(s.lube.max_grease_qty)));
}

void ShowAddGreaseText()
{
    const int32_t n = GetNbShotsForStep();
    char grease[64];
    // The quantity shown is for this step only: 3 shots at 1.5 show 4.5. Below 2 shots the text
    // without a number and the quantity of one shot are used; otherwise the translated text is a
    // format that takes the shot count.
    SET_TEXT(grease, FormatQtyWithUnit(s.unit, static_cast<float>(n < 2 ? p.grease_per_shot : n * p.grease_per_shot)));
    char shots[96];
    if (n < 2)
        SET_TEXT(shots, text_of(GuiText_LubeAddOneShot));
    else
        snprintf(shots, sizeof shots, text_of(GuiText_LubeAddShots), n);
    char line[192];
    snprintf(line, sizeof line, "%s (%s)", shots, grease);
    SET_TEXT(GuiVar_Tallowin_AddGrease, line);
    ShowQuantityTexts();
}

// The free mode shows its own values in these lines. In the guided mode a pending bearing display
// goes before the status and is cleared when shown, so the next call shows the status again.
void ShowStatusText()
{
    clear_status_lines();
    if (p.free_mode) {
        ShowFreeModeValues();
        return;
    }
    if (p.bearing_display) {
        set_short(GuiVar_Tallowin_Status1, sizeof GuiVar_Tallowin_Status1, GuiText_LubeBearingFailure);
        p.bearing_display = 0;
        return;
    }
    switch (p.status) {
    case LubeFailure: set_short(GuiVar_Tallowin_Status1, sizeof GuiVar_Tallowin_Status1, GuiText_LubeFailure); break;
    case LubeBearingFailure:
        set_short(GuiVar_Tallowin_Status1, sizeof GuiVar_Tallowin_Status1, GuiText_LubeBearingFailure);
        break;
    case LubeSuccess: set_short(GuiVar_Tallowin_Status1, sizeof GuiVar_Tallowin_Status1, GuiText_LubeSuccess); break;
    case LubeOverLubrication:
        set_short(GuiVar_Tallowin_Status1, sizeof GuiVar_Tallowin_Status1, GuiText_LubeOverLubrication);
        break;
    case LubeNoChange: SET_TEXT(GuiVar_Tallowin_Status1, text_of(GuiText_LubeNoChange)); break;
    default: SET_TEXT(GuiVar_Tallowin_Status1, text_of(GuiText_LubeStatusNotAvailable)); break;
    }
}

void ShowResult()
{
    SET_TEXT(GuiVar_Tallowin_Result, "");
    clear_status_lines();
    const std::optional<float> newest = tallowin_delta_back(0);
    // The newest difference is measured against the initial reading, so 0 means the level ended
    // where it began, and a success is turned into a failure before texts, record and LED use it.
    if (p.status == LubeSuccess && newest && *newest == 0.0f)
        p.status = LubeFailure;
    snprintf(GuiVar_Tallowin_Start, sizeof GuiVar_Tallowin_Start, "%.1f dB", static_cast<double>(p.m0));
    snprintf(GuiVar_Tallowin_Finish, sizeof GuiVar_Tallowin_Finish, "%.1f dB", static_cast<double>(p.last_level));
    switch (p.status) {
    case LubeFailure: SET_TEXT(GuiVar_Tallowin_Result, text_of(GuiText_LubeFailure)); break;
    case LubeBearingFailure: SET_TEXT(GuiVar_Tallowin_Result, text_of(GuiText_LubeBearingFailure)); break;
    case LubeSuccess:
        SET_TEXT(GuiVar_Tallowin_Result, text_of(GuiText_LubeSuccess));
        // The result text is already set, so the screen still reads as a success while the record
        // gets the over-quantity status. With a planned quantity of 10, a total of 13.5 stays a
        // plain success and 14.5 does not.
        if (static_cast<double>(p.taq) >= 1.4 * static_cast<double>(p.cq))
            p.status = LubeSuccessOverQuantity;
        break;
    case LubeOverLubrication: SET_TEXT(GuiVar_Tallowin_Result, text_of(GuiText_LubeOverLubrication)); break;
    case LubeAborted: SET_TEXT(GuiVar_Tallowin_Result, text_of(GuiText_LubeProcessAborted)); break;
    default: break;
    }
    current_meas.mes_lube_alarm_status = p.status;
}

void ShowResultLed()
{
    switch (p.status) {
    case LubeSuccess:
    case LubeSuccessOverQuantity: kbled_set_green(LED_INTENSITY); break;
    case LubeBearingFailure: kbled_set_red(LED_INTENSITY); break;
    case LubeFailure:
    case LubeOverLubrication: kbled_set_orange(); break;
    default: kbled_off(); break;
    }
}

// Gives the timed recording a lasting name built from the next wave id, such as
// /home/recording57.wav for id 57, and puts that name in the wave record. An aborted process has
// an empty name instead.
void PrepareLastWave()
{
    if (p.aborted) {
        current_wave.wave_name[0] = '\0';
        return;
    }
    const int64_t n = MeasWave_getNextID(activeDbPath);
    char name[sizeof current_wave.wave_name];
    snprintf(name, sizeof name, "/home/recording%" PRId64 ".wav", n);
    // The directory is synced after the rename so that the new name survives a loss of power. A
    // negative id skips both calls, and the message then gives that as the cause and not errno.
    if (n < 0 || board_rename("/home/recording.wav", name) != 0 || board_fsync_dir(name) != 0) {
        // The row then names no recording.
        char message[160];
        snprintf(message, sizeof message, "rename /home/recording.wav to %s failed: %s", name,
                 n < 0 ? "no wave id" : strerror(errno));
        printf("%s: %s\n", __func__, message);
        (void)LogError_StoreMessage(message);
        current_wave.wave_name[0] = '\0';
        return;
    }
    SET_TEXT(current_wave.wave_name, name);
}

// Ends a process from whatever state it is in. It can run more than once, because the held menu is
// given back only while restore_menu is 0 or more and is then set to -1. The log is closed last.
void CloseLubeFiles()
{
    (void)stop_event(EVENT_LUBE_COUNTDOWN);
    nav.fcalling_menu = -1;
    tallowin_survey_active = 0;
    ResetProcess();
    if (s.restore_menu >= 0) {
        nav.smenu = s.restore_smenu;
        nav.menu = static_cast<MenuId>(s.restore_menu);
        s.restore_menu = -1;
    }
    LubeLog_Close();
}

void TallowinMenu_HandleBtnFunction1()
{
    if (tallowin_left_without_sensor())
        return;
    // Before the first recording nothing has been done at the point, so the survey is not asked to
    // step on. This test stands ahead of the enabled test because F1 is not enabled while the
    // measure is on show.
    if (p.action == TallowinInitialState || p.action == TallowinShowMeasure) {
        tallowin_leave_to_survey();
        return;
    }
    if (!IsKeyEnabled(TallowinKeyF1)) {
        printf("%s NOT ENABLED FOR action %s\n", __func__, GetCurrentActionText(p.action));
        return;
    }
    // An abort while adding grease does not leave at once: the aborted screen stays up, and the
    // Measure key leads from there to storing the last measurement.
    if (p.guided && p.action == TallowinAddGrease) {
        printf("AbortProcess\n");
        p.action = TallowinProcessAborted;
        PushStatus(LubeAborted);
        p.aborted = 1;
        lcd_clear_screen();
        GuiLib_PresentStructure(GuiStruct_LubeProcessAbortedScreen, 0, 1);
        refresh();
        return;
    }
    // At the remaining actions where F1 is enabled the point counts as dealt with, so the survey
    // is asked to step on before the process is closed.
    survey_item_increment_request = 1;
    tallowin_leave_to_survey();
}

namespace {
// Shared by F2 and F3. The flag is raised before the next step is taken, because the Enter handler
// reads it both to let the step through and to choose the mode.
void function_request(int32_t* request, const char* name, int key)
{
    if (tallowin_left_without_sensor())
        return;
    if (!IsKeyEnabled(key)) {
        printf("%s. Action: %s. NOT ENABLED\n", name, GetCurrentActionText(p.action));
        return;
    }
    if (p.action == TallowinAlarmTriggeredExit)
        return;
    *request = 1;
    TallowinMenu_NextStep();
}
}  // namespace

void TallowinMenu_HandleBtnFunction2() { function_request(&p.f2_request, __func__, TallowinKeyF2); }
// F3 acts on release; the press itself does nothing.
void TallowinMenu_HandleBtnFunction3Down() {}
void TallowinMenu_HandleBtnFunction3Up() { function_request(&p.f3_request, __func__, TallowinKeyF3); }

void TallowinMenu_HandleBtnMeasureDown()
{
    if (tallowin_left_without_sensor())
        return;
    if (!IsKeyEnabled(TallowinKeyMeasure)) {
        printf("%s. Action: %s. NOT ENABLED\n", __func__, GetCurrentActionText(p.action));
        return;
    }
    // After an abort, the action is set to the operator's stop before the message list opens, so
    // that coming back from it stores the last measurement.
    if (p.aborted)
        p.action = TallowinUserStop;
    p.message_request = 1;
    (void)NarrativeList_CreateMenu(0);
}

void TallowinMenu_HandleBtnMeasureUp() { printf("%s\n", __func__); }

void TallowinMenu_HandleBtnPowerOnDown() { Gui_PowerOnDownRequest(0); }

// Entered when another screen gives control back, and normally takes the next step at once. Keys
// are enabled again and the LED put out first, whatever the other screen left behind.
void TallowinMenu_ReturnToMenu(int32_t fromPeakScreen)
{
    // Has to be read before nav.menu is set to this screen. Only a return by the back hook from
    // the peak screen starts the reading over; resume goes on from the action reached.
    const bool from_results = nav.menu == SensorPeakCresMenu;
    nav.fcalling_menu = -1;
    Gui_EnableAllKeys();
    nav.menu = TallowinMenu;
    nav.smenu = s.submenu;
    kbled_off();
    lcd_clear_screen();
    if (fromPeakScreen != 0 && from_results)
        p.action = TallowinInitialState;
    // An abort goes on through the operator's stop (its last measurement is
    // stored as aborted); at any other action it ends the process here.
    if (!p.aborted || p.action == TallowinUserStop) {
        TallowinMenu_NextStep();
        return;
    }
    printf("%s process aborted !!!!!\n", __func__);
    CloseLubeFiles();
    survey_item_increment_request = 1;
    return_to_survey();
}
