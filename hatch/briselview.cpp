// briselview.cpp: the survey overview, its loaders and the resume (see
// briselview.h).
#include "hatch/briselview.h"

#include "core/localtime.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "hatch/briselsurvey.h"
#include "hatch/briseluserentry.h"

#include <cstdio>

// Lists the stored surveys for choosing and loads the chosen one's positions and measurements into
// global lists that the hatch drawing reads. Opening the screen rebuilds the survey list; the
// active line then picks the row that F2 and F3 work on. F3 fills the other two lists and opens
// the drawing. F2 copies the row into the current survey, loads its positions and lets the stored
// measurements decide which step comes next. The lists are shared and overwritten by the next
// load, so a pointer or index into them lasts no longer than that.
BriselSurveyList brisel_survey_list{};
BriselPanelInfoList brisel_panelinfo_list{};
BriselMeasurementList brisel_measurement_list{};
int briselview_verbose = 0;

namespace {

constexpr int LOADED_ROWS_USED = BRISEL_LOADED_ROWS - 1;
constexpr int32_t RESUME_HATCH = 1, RESUME_SUBHATCH = 0, RESUME_HOLD = 1, RESUME_PANELS = 2;
constexpr int32_t VOLUME_MAX = 63;

// Nothing is printed until briselview_verbose is 3 or more; the row loader's messages already come
// at 2.
void trace(const char* function, const char* what)
{
    if (briselview_verbose > 2)
        printf("%s: %s.\n", function, what);
}

void open_form(int32_t mode) { (void)Screen_Open(BriselUserEntryMenu, mode); }

// The visualisation of the loaded survey at a position index.
void show_visualisation(int index) { (void)Screen_Open(BriselHatchVisualisationMenu, index); }

// The active row of a list that holds one, else nullptr.
const BriselSurveyItem* active_survey()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    if (line < 0 || line >= brisel_survey_list.count)
        return nullptr;
    return &brisel_survey_list.rows[line];
}

// The title and the line callback are set before the structure is presented, because drawing it
// uses both.
void present_list(int16_t active)
{
    nav.menu = BriselViewSurveyMenu;
    snprintf(GuiVar_ListTitle, sizeof GuiVar_ListTitle, "%s", GuiLib_StructureText(GuiText_ListTitleSelectSurvey));
    GuiLib_ScrollSetup(ScrollBriselViewSurveyTreeLineStrings, static_cast<int16_t>(brisel_survey_list.count), active);
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_SurveyListScreen, -1, 1);
}

// Redraws from the rows in memory and keeps the active line; the database is not read again, so a
// row looks as it did when the list was built.
void redraw_list()
{
    present_list(GuiLib_ScrollActiveLine);
    FunctionMenu_ShowIcons(FKEYS_HATCH_SURVEY_LIST);
    GuiLib_RefreshScreen();
}

// The survey's rows that scan finds, each loaded with load into rows; a
// row that does not load is left out: the rows kept.
template <typename R>
int load_survey_rows(int32_t survey_id, const char* path, int (*scan)(int32_t, const char*, int32_t*, int),
                     int (*load)(int32_t, int32_t, const char*, R*), R* rows, const char* label)
{
    // Static, so the thousand ids stay off the stack. Measurements and panel infos have separate
    // instantiations of this template and so separate buffers, but a nested call for the same row
    // type would overwrite the ids being walked.
    static int32_t ids[BRISEL_LOADED_ROWS];
    int n = scan(survey_id, path, ids, BRISEL_LOADED_ROWS);
    // A failed scan counts as an empty survey: kept stays 0 and the caller's list becomes empty
    // instead of keeping the previous survey's rows.
    if (n < 0)
        n = 0;
    if (briselview_verbose > 1)
        printf("found %d %s for survey %d.\n", n, label, survey_id);
    int kept = 0;
    // Both limits matter: n bounds the ids that were filled in, LOADED_ROWS_USED keeps the writes
    // inside rows. The row index kept advances on success alone, so the list has no gaps: if the
    // second of three ids fails, the first and third land in rows 0 and 1.
    for (int i = 0; i < n && i < LOADED_ROWS_USED; ++i) {
        R row{};
        if (load(0, ids[i], path, &row) != 0)
            continue;
        if (briselview_verbose > 1)
            printf("found %s for nodeID%d: \n", label, ids[i]);
        rows[kept++] = row;
    }
    return kept;
}

// Both lists are replaced together, since the drawing matches measurements to positions by hold,
// hatch and sub-hatch alone and would mix surveys if one list were left over.
void load_survey(int32_t survey_id)
{
    (void)BriselViewSurvey_LoadMeasurements(survey_id, brisel_db_path);
    printf("%s: nr of measurements for survey %d.\n", "BriselViewSurvey_SpecificSurvey", brisel_measurement_list.count);
    (void)BriselViewSurvey_LoadPanelInfos(survey_id, brisel_db_path);
    printf("%s: nr of panelInfo for survey %d.\n", "BriselViewSurvey_SpecificSurvey", brisel_panelinfo_list.count);
}

// The open hatch value of the position as stored; 0 when it cannot be read.
float stored_open_hatch_value(const BriselPanelInfoItem& p)
{
    float value = 0.0f;
    if (BriselMeasurement_maxrms(p.nrOfSubHatch, p.nrOfHatch, p.nrOfHold, p.surveyId, BRISEL_OPEN_HATCH_IN,
                                 brisel_db_path, &value) != 0) {
        printf("%s: open hatch value of hold %d hatch %d not read.\n", "BriselViewSurvey_Resume", p.nrOfHold,
               p.nrOfHatch);
        return 0.0f;
    }
    return value;
}

}  // namespace

int CreateListBoxFromBriselSurveysSelections(const char* path)
{
    int n = BriselSurvey_GetTotal(path);
    if (n < 0)
        n = 0;
    printf("found %d surveys.\n", n);
    brisel_survey_list = {};
    // Rows are numbered from 1 and the window holds the last 21: with 25 surveys first is 5, so 25
    // down to 5 are read. A row that fails is skipped without reaching further back, so the list
    // is then shorter than 21.
    const int first = n > BRISEL_SURVEY_LIST_ROWS ? n - BRISEL_SURVEY_LIST_ROWS + 1 : 1;
    int rows = 0;
    // The last row of the table first.
    for (int i = n; i >= first; --i) {
        BriselSurveyItem s{};
        if (BriselSurvey_getItem(i, path, &s) != 0) {
            printf("%s: error loading survey %d\n", __func__, i);
            continue;
        }
        if (briselview_verbose > 1)
            (void)BriselSurvey_PrintSurvey(s);
        brisel_survey_list.rows[rows++] = s;
    }
    brisel_survey_list.count = rows;
    return 0;
}

// Starts on the top line and steps down from there, so a caller can bring back an earlier active
// line; zero or a negative count leaves the top line active.
void BriselViewSurvey_CreateMenu(int down)
{
    (void)CreateListBoxFromBriselSurveysSelections(brisel_db_path);
    present_list(0);
    for (int i = 0; i < down; ++i)
        (void)GuiLib_ScrollLineDown();
    FunctionMenu_ShowIcons(FKEYS_HATCH_SURVEY_LIST);
    GuiLib_RefreshScreen();
}

void ScrollBriselViewSurveyTreeLineStrings(int16_t line)
{
    if (line < 0 || line >= brisel_survey_list.count) {
        snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, "%s", GuiLib_StructureText(GuiText_ListHatchNoSurveys));
        return;
    }
    const BriselSurveyItem& s = brisel_survey_list.rows[line];
    char when[40];
    (void)TimeDate_convertTimestampToFormattedStringNoSec(s.datetime, when, sizeof when);
    snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, s.functionalTestEnd != 0 ? "%s %s $" : "%s %s *", s.immo, when);
    if (briselview_verbose > 1)
        printf("%s: at index %d : %s\n", __func__, line, GuiVar_ListLine);
}

void BriselViewSurvey_HandleBtnEnter() {}

void BriselViewSurvey_HandleBtnFucntion1()
{
    nav.menu = BriselMainMenu;
    key_lock = 1;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_View_Brisel_survey, user_menu_style);
}

void BriselViewSurvey_HandleBtnFucntion3()
{
    const BriselSurveyItem* s = active_survey();
    if (!s)
        return;
    printf("%s: selected survey %d.\n", __func__, s->id);
    load_survey(s->id);
    show_visualisation(0);
}

// Opens on the last position, where F3 opens on the first. The load must come first, because the
// index is worked out from the freshly loaded count.
void BriselViewSurvey_SpecificSurvey(int32_t survey_id)
{
    printf("%s: choosen survey %d.\n", __func__, survey_id);
    load_survey(survey_id);
    printf("CurrentHoldHatch  %d,%d", BriselViewSurvey_LastPanelIndex(), brisel_panelinfo_list.count);
    show_visualisation(BriselViewSurvey_LastPanelIndex());
}

int BriselViewSurvey_LoadMeasurements(int32_t survey_id, const char* path)
{
    brisel_measurement_list.count =
        load_survey_rows(survey_id, path, BriselMeasurement_ScanTree, BriselMeasurement_getFromTree,
                         brisel_measurement_list.rows, "measurement");
    return 0;
}

int BriselViewSurvey_LoadPanelInfos(int32_t survey_id, const char* path)
{
    // The count is returned because the resume uses 0 to recognise a survey without positions; the
    // measurement loader returns 0 whatever it finds.
    brisel_panelinfo_list.count =
        load_survey_rows(survey_id, path, BriselPanelInfo_ScanTree, BriselPanelInfo_getFromTree,
                         brisel_panelinfo_list.rows, "panelInfo");
    return brisel_panelinfo_list.count;
}

int BriselViewSurvey_LastPanelIndex() { return brisel_panelinfo_list.count > 0 ? brisel_panelinfo_list.count - 1 : 0; }

void BriselViewSurvey_Resume()
{
    const BriselSurveyItem* s = active_survey();
    if (!s || s->functionalTestEnd == 1)
        return;
    // A copy, so the current survey stays intact when the list is rebuilt later.
    current_brisel_survey = *s;
    // A proposal left from an earlier resume would otherwise make the hold entry start from that
    // position instead of the one set below.
    BriselUserEntry_DropProposal();
    if (BriselViewSurvey_LoadPanelInfos(current_brisel_survey.id, brisel_db_path) == 0) {
        // Starting values for a survey without positions: hold 1, hatch 1, sub-hatch 0 and two
        // panels, shown in the form for the surveyor to change.
        brisel_hatch_nr = RESUME_HATCH;
        brisel_subhatch_nr = RESUME_SUBHATCH;
        brisel_hold_nr = RESUME_HOLD;
        brisel_panel_nr = RESUME_PANELS;
        open_form(BRISEL_ENTRY_HOLD_NR);
        return;
    }
    const BriselPanelInfoItem& p = brisel_panelinfo_list.rows[BriselViewSurvey_LastPanelIndex()];
    brisel_hatch_nr = p.nrOfHatch;
    brisel_subhatch_nr = p.nrOfSubHatch;
    brisel_hold_nr = p.nrOfHold;
    brisel_panel_nr = p.nrOfPanels;
    current_brisel_panelinfo = p;
    const int32_t id = current_brisel_survey.id;
    // Zero and negative results both count as no measurement, so a check that fails also leads to
    // the open-hatch step.
    if (BriselMeasurement_CheckMeasurementExist(p.nrOfSubHatch, p.nrOfHatch, p.nrOfHold, id, BRISEL_OPEN_HATCH_IN,
                                                brisel_db_path) <= 0) {
        printf("Posibility 1: no OHV\n");
        BriselSurvey_StartOhvMeasurement();
        return;
    }
    if (BriselMeasurement_CheckMeasurementExist(p.nrOfSubHatch, p.nrOfHatch, p.nrOfHold, id, BRISEL_OPEN_HATCH_OUT,
                                                brisel_db_path) > 0) {
        // The position is closed: the form proposes the next hold, which
        // becomes current when its emitter position is confirmed; until
        // then the closed one stays current, so that the form refuses it.
        printf("Posibility 3: new HOLD/HATCH\n");
        // Only the hold number moves on: after hold 3, hatch 1 with two panels the form offers
        // hold 4, hatch 1 with two panels.
        BriselUserEntry_ProposePosition(p.nrOfHold + 1, p.nrOfHatch, p.nrOfSubHatch, p.nrOfPanels);
        // While this is not 0, F1 on the hatch drawing goes to the survey menu instead of this
        // list.
        briselsurvey = 1;
        open_form(BRISEL_ENTRY_HOLD_NR);
        return;
    }
    printf("Posibility 2: OHV, but no EndOHV\n");
    // The reference value and the volume are restored before the leak measurement starts. If the
    // value cannot be read, the resume goes on with 0.
    brisel_ohv_value = stored_open_hatch_value(p);
    // A volume of 0 or 63 is kept, while -1 or 70 is replaced by the default of 30.
    int32_t volume = Brisel_getOHVvolume(p.nrOfSubHatch, p.nrOfHatch, p.nrOfHold, id, brisel_db_path);
    if (volume < 0 || volume > VOLUME_MAX)
        volume = BRISEL_RESUME_DEFAULT_VOLUME;
    SetBriselVolume(1, volume);
    setVolume(volume);
    BriselSurvey_StartLeakMeasurement();
}

void BriselViewSurvey_HandleBtnUp()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselViewSurvey_HandleBtnDown()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselViewSurvey_HandleBtnRight()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselViewSurvey_HandleBtnLeft()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}

// Zeroing the structs sets each count to 0, which is what the readers test; the trace level is
// left as it is.
void BriselView_Reset()
{
    brisel_survey_list = {};
    brisel_panelinfo_list = {};
    brisel_measurement_list = {};
}

// Up and Down move the list's active line through the frame's default.
extern const ScreenRecord brisel_view_survey_screen = {
    .menu = BriselViewSurveyMenu,
    .name = "BriselViewSurveyMenu",
    .keys = {.enter = BriselViewSurvey_HandleBtnEnter,
             .f1 = BriselViewSurvey_HandleBtnFucntion1,
             .f2 = BriselViewSurvey_Resume,
             .f3 = BriselViewSurvey_HandleBtnFucntion3},
    .redraw = redraw_list,
};
