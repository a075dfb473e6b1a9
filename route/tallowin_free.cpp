// tallowin_free.cpp: the free mode of the lubrication assistant.
#include "route/tallowin_free.h"

#include "core/errorlog.h"
#include "db/database.h"
#include "db/ultrabasic.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "state/measurement.h"
#include "route/lubelog.h"
#include "route/survey.h"
#include "state/surveystate.h"
#include "route/tallowin.h"
#include "route/tallowin_course.h"
#include "route/tallowin_decide.h"
#include "route/tallowin_process.h"
#include "gui/screen_table.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// The free course shares this record with the guided one. Up and Down count shots into it, Enter
// stores them and starts the wait, the new level is taken and the bar graph returns. Save leads to
// the final verdict, which compares only M0 with the last level.
TallowinProcess& p = tallowin_process;

// Serves both as the bottom pixel row of the bars and as their full height.
constexpr int BAR_BOTTOM = 44;
constexpr int GRAPH_RIGHT = 90;
// Added to a level before scaling, so that -12 dB is a bar of no height and levels down to there
// keep a positive one.
constexpr float LEVEL_OFFSET = 12.0f;

void set_qty(float value)
{
    snprintf(GuiVar_TallowinCurrentQty, sizeof GuiVar_TallowinCurrentQty, "%s",
             FormatQtyWithUnit(tallowin_menu_state.unit, value));
}

void level_text(char* to, size_t size, float level) { snprintf(to, size, "%.1f dB", static_cast<double>(level)); }

void clear_lines()
{
    GuiVar_Tallowin_Result[0] = '\0';
    GuiVar_Tallowin_Status1[0] = GuiVar_Tallowin_Status2[0] = GuiVar_Tallowin_Status3[0] = GuiVar_Tallowin_Status4[0] =
        '\0';
}

// Shots are counted only once a step is under way, and not after the operator has chosen to leave
// from the triggered alarm.
bool free_mode_on() { return p.free_mode && p.action != TallowinAlarmTriggeredExit && p.step > 0; }

void end_and_leave()
{
    (void)measure_work.save(static_cast<int32_t>(TallowinMenu), 1);
    nav.fcalling_menu = -1;
    CloseLubeFiles();
    // Must be set before Survey_ReturnToMenu; without this request the survey stays on the point.
    survey_item_increment_request = 1;
    set_return_menu(static_cast<int32_t>(SurveyMenu), nav.smenu);
    Survey_ReturnToMenu();
}

// The initial reading is a static recording, also for a timed point.
void record_initial()
{
    TallowinScreen& s = tallowin_menu_state;
    if (s.recording)
        return;
    // Stays set until save_initial has stored the reading, so the guard above stops a second
    // recording from starting over the first.
    s.recording = 1;
    measure_work.static_record(static_cast<int>(TallowinMenu), 1);
}

// The initial reading is stored without a verdict and without an automatic
// message.
void save_initial()
{
    // Has to come first: the status text and the alarm comparison below use the M0 it takes.
    RecordStepMeasure(0);
    current_meas.mes_lube_alarm_status = LubeNoStatus;
    (void)measure_work.save(static_cast<int32_t>(TallowinMenu), 1);
    tallowin_menu_state.recording = 0;
    ShowStatusText();
    SetAlarmStatus(p.m0);
    GuiLib_RefreshScreen();
}

// The values first: the structure draws them in their boxes, so no text of
// the step before shows beside them or under the bars.
void show_free_mode()
{
    ShowStatusText();
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_LubeFreeMode, 0, 1);
    DrawFreeModeBarGraph();
    GuiLib_RefreshScreen();
}

// Does not wait for a key: after drawing, the assistant moves itself on from Add grease to
// store_shots_and_wait.
void add_grease()
{
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_LubeAddGrease, 0, 1);
    ShowStatusText();
    TallowinMenu_NextStep();
}

// The row of the shots counted goes in at once; the wait starts from no
// shot of the new step, and the bar graph it ends on shows the total again.
void store_shots_and_wait()
{
    GuiVar_SensorUS_MaxLevel = GuiVar_SensorUS_Level;
    // Must run before the lines below, because the row takes p.step_shots and the log p.step.
    // Three shots counted in step 2 are stored as 3 for step 2; then step 3 begins at 0, while taq
    // and total_shots run on.
    SetFreeModeCurrentValue(LubeFreeStep, 1);
    ++p.step;
    p.step_quantity = 0.0f;
    p.step_shots = 0;
    set_qty(0.0f);
    tallowin_wait_step();
}

void record_and_decide()
{
    tallowin_record_current();
    // The decision may set p.finished, but no row of the free course tests it, so greasing goes on
    // until the operator presses Save.
    DecideStep();
    ShowStatusText();
    p.free_step_recorded = 1;
    TallowinMenu_NextStep();
}

// Leads here from Save and from the exit after a triggered alarm. Nothing is stored yet: the final
// row is saved by end_and_leave at the next move.
void to_end()
{
    if (tallowin_menu_state.submenu != StatiqueSMenu)
        PrepareLastWave();
    // Works out the final verdict into p.status, which the result text and the LED below depend
    // on.
    SetFreeModeCurrentValue(90, 0);
    ShowFreeModeResult();
    GuiLib_ClearLcd();
    ShowResultLed();
    GuiLib_PresentStructure(GuiStruct_LubeSaved, 0, 1);
    GuiLib_RefreshScreen();
}

using When = TallowinWhen;

// The free course: as the guided one up to the alarm steps, then 16 Free
// mode → (Enter) 4 Add grease → 5 Wait → 18 Record current → 16 ... until
// Save (8) → 6 End → 9 Stop.
constexpr TallowinMove free_course[] = {
    tallowin_move_take_reading,
    {TallowinShowMeasure, When::Always, TallowinRecordInitial, record_initial},
    {TallowinRecordInitial, When::Always, TallowinSaveInitial, save_initial},
    tallowin_move_no_alarm,
    tallowin_move_alarm_triggered,
    tallowin_move_alarm_not_triggered,
    tallowin_move_no_alarm_message,
    {TallowinAlarmNotAssigned, When::Always, TallowinFreeMode, show_free_mode},
    tallowin_move_triggered_exit,
    {TallowinAlarmTriggered, When::Always, TallowinFreeMode, show_free_mode},
    {TallowinAlarmTriggeredExit, When::Always, TallowinEnd, to_end},
    tallowin_move_not_triggered_message,
    {TallowinAlarmNotTriggered2, When::Always, TallowinFreeMode, show_free_mode},
    {TallowinFreeMode, When::Always, TallowinAddGrease, add_grease},
    {TallowinAddGrease, When::Always, TallowinWait, store_shots_and_wait},
    {TallowinWait, When::Always, TallowinRecordCurrent, record_and_decide},
    {TallowinRecordCurrent, When::Always, TallowinFreeMode, show_free_mode},
    {TallowinSaveLastMeasure, When::Always, TallowinEnd, to_end},
    {TallowinEnd, When::Always, TallowinStop, end_and_leave},
    tallowin_move_start_again,
};

}  // namespace

const TallowinMove& NextActionFreeMode() { return tallowin_next_move(free_course); }

void TallowinMenu_HandleBtnEnter_FreeMode()
{
    p.f3_request = 0;
    tallowin_take_move(NextActionFreeMode());
}

// Fills current_meas for one row. Kind 90 marks the closing row, with the total shots and the
// computed verdict; any other kind is itself written as the status, with the shots of this step
// alone. Before the first step nothing is changed, not even p.status.
void SetFreeModeCurrentValue(int32_t kind, int store)
{
    if (p.step <= 0)
        return;
    const TallowinScreen& s = tallowin_menu_state;
    current_meas.mes_datetime = Measurement_Now();
    char taq[64];
    snprintf(taq, sizeof taq, "%s", FormatQtyWithUnit(s.unit, p.taq));
    if (kind == 90) {
        const int32_t status = GetFreeModeResult();
        current_meas.mes_lube_alarm_status = status;
        current_meas.mes_nb_grease_shot = p.total_shots;
        p.status = status;
        LubeLog(2005, "Save Last Value: TAQ: %s. nb shot: %d. Step: %d. Status: %s", taq, p.total_shots, p.step,
                GetStatusText(status));
    } else {
        current_meas.mes_nb_grease_shot = p.step_shots;
        current_meas.mes_lube_alarm_status = kind;
        LubeLog(2010, "Save Current Value: TAQ: %s. nb shot: %d. Step: %d", taq, p.step_shots, p.step);
    }
    if (store) {
        // A basic row: a timed point's go under its free-running sibling.
        current_meas.node_id = tallowin_basic_node();
        printf("%s current_meas.node_id = %" PRId64 "\n", __func__, current_meas.node_id);
        // tallowin_basic_node gives -1 for a timed point without a free-running sibling. The step
        // is then logged as an error and not stored, but the process carries on.
        if (current_meas.node_id <= 0) {
            char message[128];
            snprintf(message, sizeof message,
                     "lubrication step of timed point %" PRId64 " not stored: no 0x0222 point beside it", s.node_id);
            printf("%s: %s\n", __func__, message);
            (void)LogError_StoreMessage(message);
            return;
        }
        (void)createUltraBasicMeasurement(current_meas, activeDbPath);
    }
}

// The fall from M0 decides, whatever the steps between gave. With M0 40.0, a last level of 40.2 is
// over lubrication, 40.0 and 38.5 are failure (falls of 0 and 1.5), and 38.0 is success.
int32_t GetFreeModeResult()
{
    const float d = p.m0 - p.last_level;
    if (d < 0.0f)
        return LubeFreeOverLubrication;
    if (d <= 1.5f)
        return LubeFreeFailure;
    return LubeFreeSuccess;
}

void ShowFreeModeValues()
{
    set_qty(p.taq);
    level_text(GuiVar_Tallowin_Status1, sizeof GuiVar_Tallowin_Status1, p.m0);
    if (p.step >= 1) {
        level_text(GuiVar_Tallowin_Status4, sizeof GuiVar_Tallowin_Status4, p.last_level);
        // At step 1 there is no earlier step to show, so the last level stands in both lines.
        level_text(GuiVar_Tallowin_Status3, sizeof GuiVar_Tallowin_Status3,
                   p.step == 1 ? p.last_level : p.previous_level);
    }
}

void ShowFreeModeResult()
{
    // Cleared first because a status outside the three cases returns without a text, and an old
    // result would otherwise remain.
    clear_lines();
    level_text(GuiVar_Tallowin_Start, sizeof GuiVar_Tallowin_Start, p.m0);
    level_text(GuiVar_Tallowin_Finish, sizeof GuiVar_Tallowin_Finish, p.last_level);
    GuiTextRef text{};
    switch (p.status) {
    case LubeFreeFailure: text = GuiText_LubeFailure; break;
    case LubeFreeSuccess: text = GuiText_LubeSuccess; break;
    case LubeFreeOverLubrication: text = GuiText_LubeOverLubrication; break;
    default: return;
    }
    snprintf(GuiVar_Tallowin_Result, sizeof GuiVar_Tallowin_Result, "%s", GuiLib_StructureText(text));
}

// Gives the top pixel row, counted downwards, so a higher level yields a smaller number. With
// highest 38 and level 28 the height is 44 * 40 / 50 = 35.2, cut to 35, and the top is row 9; the
// highest level itself gives row 0.
int tallowin_bar_top(float level, float highest)
{
    const float top = static_cast<float>(BAR_BOTTOM) -
        std::trunc(static_cast<float>(BAR_BOTTOM) * (level + LEVEL_OFFSET) / (highest + LEVEL_OFFSET));
    // Written as a negation so that NaN ends at row 0 too, as does a level above the highest,
    // which an alarm threshold can be.
    if (!(top >= 0.0f))
        return 0;
    // A level under -12 dB would give a row below the graph; it is held at the bottom.
    return top > static_cast<float>(BAR_BOTTOM) ? BAR_BOTTOM : static_cast<int>(top);
}

void DrawFreeModeBarGraph()
{
    // Keeps the divisor in tallowin_bar_top above zero, and rejects NaN as well.
    if (!(p.highest_level > -LEVEL_OFFSET))
        return;
    const int n = p.step + 2;
    // The width shrinks as steps are added, but never below one pixel. At step 3 it is 90 / 5 =
    // 18.
    const int w = std::max(1, GRAPH_RIGHT / n);
    // Bar i starts at 1 + i (w + 1): the newest levels that fit are shown.
    const int fit = (GRAPH_RIGHT - w) / (w + 1) + 1;
    const int count = p.level_count;
    const int first = count > fit ? count - fit : 0;
    for (int i = first; i < count; ++i) {
        const int x = 1 + (i - first) * (w + 1);
        const int top = tallowin_bar_top(p.level_list[i], p.highest_level);
        GuiLib_FillArea(static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(x + w - 1), BAR_BOTTOM,
                        1);
    }
    if (p.alarm_assigned) {
        const int16_t y = static_cast<int16_t>(tallowin_bar_top(p.alarm_level, p.highest_level));
        int x = 1;
        // Dashes of three pixels with a gap of one, the last from 85 to 87. The line after the
        // loop draws the shortened end, as a full dash from 89 would reach 91.
        for (; x < 89; x += 4)
            GuiLib_DrawHorizontalLine(static_cast<int16_t>(x), static_cast<int16_t>(x + 2), y, 1);
        GuiLib_DrawHorizontalLine(89, 90, y, 1);
    }
}

void TallowinMenu_HandleHandleBtnUp()
{
    if (tallowin_left_without_sensor())
        return;
    if (!free_mode_on())
        return;
    printf("%s \n", __func__);
    // A new shot makes the last recorded level out of date for this step.
    p.free_step_recorded = 0;
    ++p.total_shots;
    ++p.step_shots;
    // Added in 64 bits and rounded once to the 32-bit field; Down subtracts in the same way.
    p.step_quantity = static_cast<float>(static_cast<double>(p.step_quantity) + p.grease_per_shot);
    p.taq = static_cast<float>(static_cast<double>(p.taq) + p.grease_per_shot);
    set_qty(p.taq);
    printf("%s: quantity %s\n", __func__, GuiVar_TallowinCurrentQty);
    GuiLib_RefreshScreen();
}

void TallowinMenu_HandleHandleBtnDown()
{
    if (tallowin_left_without_sensor())
        return;
    // Only shots of the current step can be taken back. Those of earlier steps are already stored,
    // and step_shots was set to 0 after them.
    if (!free_mode_on() || p.step_shots <= 0)
        return;
    printf("%s \n", __func__);
    --p.total_shots;
    --p.step_shots;
    p.step_quantity = static_cast<float>(static_cast<double>(p.step_quantity) - p.grease_per_shot);
    p.taq = static_cast<float>(static_cast<double>(p.taq) - p.grease_per_shot);
    set_qty(p.taq);
    printf("%s: quantity %s\n", __func__, GuiVar_TallowinCurrentQty);
    GuiLib_RefreshScreen();
}

void TallowinMenu_HandleBtnMemSave()
{
    if (tallowin_left_without_sensor())
        return;
    if (!IsKeyEnabled(TallowinKeySave)) {
        printf("%s. Action: %s. NOT ENABLED\n", __func__, GetCurrentActionText(p.action));
        return;
    }
    if (!p.free_mode)
        return;
    // Set directly, whatever action was in force, so that the next move takes the
    // TallowinSaveLastMeasure row and runs to_end.
    p.action = TallowinSaveLastMeasure;
    TallowinMenu_NextStep();
}
