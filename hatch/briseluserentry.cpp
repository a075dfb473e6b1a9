// briseluserentry.cpp: the survey header form of the hatch test (see
// briseluserentry.h).
#include "hatch/briseluserentry.h"

#include "core/checkedcast.h"
#include "core/event.h"
#include "core/localtime.h"
#include "core/userparams.h"
#include "db/brisel_measurement.h"
#include "db/database.h"
#include "db/brisel_operator.h"
#include "db/timestamp.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/popup.h"
#include "gui/timedate.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "hatch/briselselection.h"
#include "state/briselstate.h"
#include "hatch/briselsurvey.h"
#include "store/amplification.h"
#include "store/store.h"
#include "gui/screen_table.h"
#include "state/measuring.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <iterator>

#ifndef QORDA_CERTIFICATE_PREFIX
// A build may define its own prefix on the command line; this value applies where it does not, and
// the assertion below checks either one at compile time.
#define QORDA_CERTIFICATE_PREFIX "CRT"
#endif

namespace {

// The loop fails at the terminator of a shorter text, so p[3] is read only after three real
// letters have been seen and the check never reads past the end of the literal.
constexpr bool three_capitals(const char* p)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < 'A' || p[i] > 'Z')
            return false;
    return p[3] == '\0';
}
// The form counts on exactly three letters: enter_certificate puts the cursor on cell 3 as the
// first digit, and CERTIFICATE_LAST_CELL is 3 + 8 - 1 = 10. A prefix of another length would shift
// the digits away from both.
static_assert(three_capitals(QORDA_CERTIFICATE_PREFIX), "the certificate prefix is three upper-case letters");

}  // namespace

const char* const brisel_certificate_prefix = QORDA_CERTIFICATE_PREFIX;
// The panel being entered. hold_enter fills it while the current panel stays as it was;
// BriselUserEntry_CreatePanelInfo and the hatch and panel number modes copy it into
// current_brisel_panelinfo.
BriselPanelInfoItem briseluserentry_panelinfo{};
// From 1 to 999 the deletion of an operator is traced, from 3 to 999 the key handlers print entry
// and exit lines too, and exactly 1000 prints the mode lines alone.
int briseluserentry_verbose = 0;

namespace {

// Larger than the last editable cell on purpose of termination: typing stops at cell 30, so the
// zeroed cells from 31 on close the text whatever the user enters.
constexpr int EDIT_SIZE = 40;
constexpr int TEXT_LAST_CELL = 30;  // 31 cells
// Cells 0 to 2 hold the prefix and 3 to 10 the digits, 11 characters together.
constexpr int CERTIFICATE_LAST_CELL = 10;  // prefix and eight digits
constexpr int IMMO_LAST_CELL = 6;  // 7 digits
constexpr int VISIBLE_CELLS = 14;  // from x 44 to the panel's edge
constexpr int CELL_PITCH = 6;
constexpr int16_t CELL_FONT = 4;
constexpr int16_t DATE_FONT = 3;
constexpr int16_t TYPE_NAME_FONT = 17;
constexpr int CERTIFICATE_VIEW_CHARS = 29;
constexpr int DATE_ROW = 35;
// Indexed by the date field number: 0 day, 1 month, 2 year, the same order as Form::date_field.
constexpr int16_t DATE_X[3] = {42, 72, 102};
constexpr int16_t DATE_SLASH_X[2] = {60, 90};
// The range the arrow keys keep the year in; YEAR_MIN also stands in the form until a first date
// has been converted.
constexpr int YEAR_MIN = 2010, YEAR_MAX = 2050;
constexpr int NUMBER_X = 51;
constexpr int YES_NO_X = 61;
// Cursor fields count from 0 and channels from 1, so channel 8 is field 7.
constexpr int LAST_EMITTER_FIELD = BRISEL_EMITTER_CHANNELS - 1;

// The hold and hatch entry's cursor fields and their ranges.
enum HoldField : int16_t { FIELD_HOLD, FIELD_HATCH, FIELD_SUBHATCH, FIELD_PANELS, FIELD_BOW };
// The pointer aims straight at the GUI variable, so a step changes the shown value with no copy to
// keep in line. The limits are int to let a step be tested before it is narrowed to a byte.
struct FieldRange {
    uint8_t* value;
    int min, max;
};

// What the form remembers from one mode to the next. The edit buffer is wiped at each mode entry,
// while the operator name, certificate number and saved cursors live on until a later mode needs
// them or BriselUserEntry_Reset clears them.
struct Form {
    // Index into the modes table. Apart from the reset, enter_form_mode alone sets it, after its
    // range check, which is why current() can index without one.
    int mode = BRISEL_ENTRY_OPERATOR;
    // The text under edit, one character per cell. A zero cell ends the text when it is copied
    // out, so cells before the cursor must not be left at zero.
    char edit[EDIT_SIZE] = {};
    // The cursor's cell in edit, counted from the start of the text and not from the left edge of
    // the view.
    int pos = 1;
    // The field on show: its first cell and row.
    int field_x = 44, field_y = 21;
    int first_cell = 0;  // the first cell in view
    // Cursor cells saved by Enter beside the kept texts, so going back to one of these fields puts
    // the cursor where it was left.
    uint8_t immo_pos = 0, vessel_pos = 0, port_pos = 0;
    char operatorname[EDIT_SIZE] = {};
    char certificatenr[EDIT_SIZE] = {};
    // The day may be one the month lacks while the user is stepping, such as 31 with month 2;
    // built_date settles it when the date is taken over.
    int day = 1, month = 1, year = YEAR_MIN;
    int date_field = 0;
    // 1 from the moment a new name is entered until the certificate view opens. start_date reads
    // it to offer today's date for a new operator and the stored expiry date for an existing one.
    int newoperator = 0;
    int number = 1;  // the two-digit number of modes 5 and 6
    // Kept for the position trace lines, which are its only readers.
    int bow_copied = 0;  // the bow side last copied into the panel info
    // The position the hold and hatch entry proposes in place of the
    // current one.
    bool proposed = false;
    // Meaningful only while proposed is true; dropping a proposal clears the flag and leaves these
    // values behind.
    uint8_t proposed_hold = 0, proposed_hatch = 0, proposed_subhatch = 0, proposed_panels = 0;
};
Form form;

bool verbose_in(int lo, int hi) { return briseluserentry_verbose >= lo && briseluserentry_verbose <= hi; }

// The handler's entry and exit lines at the form's verbosity 3 to 999.
struct Traced {
    // Taken from __func__ in the handler, whose storage lasts for the whole program, so keeping
    // the bare pointer is enough.
    const char* function;
    explicit Traced(const char* f, int line) : function(f)
    {
        // Runs before the key acts, so the line names the mode in which the key was pressed, even
        // if the handler then moves to another one.
        BriselUserEntry_TraceMode("gui/brisel_user_entry", f, line, form.mode);
        if (verbose_in(3, 999))
            printf("%s: entering.\n", function);
    }
    ~Traced()
    {
        if (verbose_in(3, 999))
            printf("%s: exiting.\n", function);
    }
    // A copy would print a second exit line when it was destroyed.
    Traced(const Traced&) = delete;
    Traced& operator=(const Traced&) = delete;
};
// The object needs a name: an unnamed one would be destroyed at the end of the statement and print
// its exit line before the handler had done anything.
#define TRACED() const Traced traced_(__func__, __LINE__)

void show_screen() { GuiLib_RefreshScreen(); }

// A message box of one line that stays until a key, back to the mode;
// "Memory full" under it where the write found no room.
void refusal_box(GuiTextRef text)
{
    // The mode is recorded with the return so that back() re-enters it. Re-entry starts the mode
    // afresh: after a refused operator the date is loaded again, while the name and number in form
    // are still there.
    set_return_menu(BriselUserEntryMenu, form.mode);
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(text),
                                 Store_LastWriteFull() ? GuiLib_StructureText(GuiText_MemoryFull) : "", "", "", 1);
}

// ---- Text fields ----------------------------------------------------------------------

void set_field(int x, int y)
{
    form.field_x = x;
    form.field_y = y;
    // DrawCell subtracts first_cell from each position, so a scroll left over from the previous
    // field would shift the new one to the left.
    form.first_cell = 0;
}

// Reads at most 39 characters, so it stays inside the edit buffer even if no terminator were found
// there.
int length_of(const char* text) { return static_cast<int>(strnlen(text, EDIT_SIZE - 1)); }

// The cells in view from first_cell, the cursor's highlighted; scrolled
// first when the cursor has left the view.
void draw_field()
{
    // The view moves by no more than is needed to show the cursor. With first_cell 0 and the
    // cursor on cell 20, first becomes 20 - 13 = 7 and cells 7 to 20 are drawn; moving back to
    // cell 6 makes first 6.
    int first = form.first_cell;
    if (form.pos < first)
        first = form.pos;
    if (form.pos > first + VISIBLE_CELLS - 1)
        first = form.pos - (VISIBLE_CELLS - 1);
    // Must be stored before the loop, since DrawCell works out each cell's x from it.
    form.first_cell = first;
    for (int k = first; k < first + VISIBLE_CELLS && k < EDIT_SIZE; ++k) {
        const char c = form.edit[k];
        // Cells past the text are cleared, which removes a character left on the panel by a
        // backspace or a scroll; the cursor's cell is drawn even when it is empty.
        BriselUserEntry_DrawCell(c, k, k == form.pos, c == '\0' && k != form.pos);
    }
}

// The kept text under edit, the cursor at its saved cell; an empty cell
// there becomes fill, the blank a new cell starts with.
void start_text(const char* kept, uint8_t saved_pos, char fill = ' ')
{
    // The mode entry has zeroed the buffer, so the cells behind the kept text are empty and the
    // test below can tell a new cell from a typed one.
    snprintf(form.edit, sizeof form.edit, "%s", kept);
    form.pos = saved_pos;
    if (form.edit[form.pos] == '\0')
        form.edit[form.pos] = fill;
    draw_field();
}

void start_blank_text()
{
    // The single blank gives the cursor a cell to highlight; Enter without typing therefore hands
    // over a text of one space, not an empty one.
    form.pos = 0;
    form.edit[0] = ' ';
    draw_field();
}

void text_up()
{
    // An empty cell starts at 'A' and climbs to 'Z', where it stops without wrapping.
    char& c = form.edit[form.pos];
    if (c == ' ' || c == '\0')
        c = 'A';
    else if (c < 'Z')
        ++c;
    draw_field();
}

void text_down()
{
    // An empty cell starts at '@', just under 'A', and runs down through '9' to '0', where it
    // stops. Digits are reached this way from a blank: '@', '?' and on down to '9'.
    char& c = form.edit[form.pos];
    if (c == ' ' || c == '\0')
        c = '@';
    else if (c >= '1')
        --c;
    draw_field();
}

void move_right(int last_cell, char fill)
{
    if (form.pos < last_cell) {
        ++form.pos;
        // A zero cell passed by the cursor would end the text there when it is copied, so it
        // becomes a blank in a text and '0' in a number. Cells that already hold a character are
        // left alone.
        if (form.edit[form.pos] == '\0')
            form.edit[form.pos] = fill;
    }
    draw_field();
}

void text_right() { move_right(TEXT_LAST_CELL, ' '); }
void certificate_right() { move_right(CERTIFICATE_LAST_CELL, '0'); }
void immo_right() { move_right(IMMO_LAST_CELL, '0'); }

void cursor_left()
{
    if (form.pos > 0)
        --form.pos;
    draw_field();
}

void backspace()
{
    if (form.pos > 0) {
        // The cursor's own cell is emptied, then the cursor steps back: "ABC" with the cursor on C
        // becomes "AB" with the cursor on B. At cell 0 there is nowhere to go, so the cell turns
        // blank and the field keeps one cell.
        form.edit[form.pos] = '\0';
        --form.pos;
    } else {
        form.edit[0] = ' ';
    }
    draw_field();
}

// The IMO number holds digits only: its first cell goes back to "0"
// where a text's becomes a blank.
void immo_backspace()
{
    if (form.pos == 0) {
        form.edit[0] = '0';
        draw_field();
        return;
    }
    backspace();
}

void digit_up()
{
    // Cells other than digits stay as they are, and 9 does not wrap to 0.
    char& c = form.edit[form.pos];
    if (c >= '0' && c < '9')
        ++c;
    draw_field();
}

void digit_down()
{
    char& c = form.edit[form.pos];
    if (c > '0' && c <= '9')
        --c;
    draw_field();
}

// The certificate number's digits: raised while below '9' (a prefix
// letter stays), lowered as a text cell.
void certificate_up()
{
    char& c = form.edit[form.pos];
    if (c < '9')
        ++c;
    draw_field();
}

// Takes the highlight off before the form moves on. The vessel name and the certificate date are
// edited on the screen already showing, so the number just entered stays visible and would
// otherwise keep its cursor.
void cursor_plain() { BriselUserEntry_DrawCell(form.edit[form.pos], form.pos, false, false); }

// Copies up to the first zero cell and cuts the text to the target's size, terminator included.
void copy_text(char* to, size_t size) { snprintf(to, size, "%s", form.edit); }

// ---- Dates ---------------------------------------------------------------------------

void draw_date()
{
    const int values[3] = {form.day, form.month, form.year};
    for (int f = 0; f < 3; ++f)
        BriselUserEntry_DrawDateField(values[f], f, f == form.date_field, false);
}

void date_from(time_t t)
{
    // Converted into locals, so a date that cannot be converted leaves the form's day, month and
    // year untouched.
    int d = 1, m = 1, y = YEAR_MIN;
    if (Date_convertTimestampToDatestring(t, &d, &m, &y) == 0) {
        form.day = d;
        form.month = m;
        form.year = y;
    }
}

void start_date()
{
    // Serves both the new operator's date and the later date edit, and the cursor starts on the
    // day in either case.
    form.date_field = 0;
    if (form.newoperator == 1) {
        time_t now = 0;
        (void)GetTimeStamp(&now);
        date_from(now);
    } else {
        date_from(current_brisel_operator.expireDate);
    }
    draw_date();
}

void date_step(int delta)
{
    // Day and month wrap round, 31 up to 1 and 1 down to 12 for the month, while the year stops at
    // its limits. The day is not matched to the month here, so the order in which the fields are
    // set does not matter.
    switch (form.date_field) {
    case 0: form.day = form.day + delta > 31 ? 1 : form.day + delta < 1 ? 31 : form.day + delta; break;
    case 1: form.month = form.month + delta > 12 ? 1 : form.month + delta < 1 ? 12 : form.month + delta; break;
    default:
        form.year += delta;
        // Also pulls in a stored year from outside the range at the first step: 2005 raised by one
        // gives 2006 and is shown as 2010.
        form.year = form.year > YEAR_MAX ? YEAR_MAX : form.year < YEAR_MIN ? YEAR_MIN : form.year;
        break;
    }
    draw_date();
}

void date_up() { date_step(+1); }
void date_down() { date_step(-1); }

void date_move(int delta)
{
    // The cursor stays on the day or the year at either end.
    const int to = form.date_field + delta;
    if (to >= 0 && to <= 2)
        form.date_field = to;
    draw_date();
}

void date_left() { date_move(-1); }
void date_right() { date_move(+1); }

// The expiry date at noon; a day the month lacks is its last day.
time_t built_date()
{
    // Depends on year and month as finally chosen: 31 with February 2024 becomes 29, with February
    // 2023 it becomes 28. The form's own day is corrected as well.
    const int last = DaysInMonth(form.year, form.month);
    if (form.day > last)
        form.day = last;
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d 12:00:00", form.year, form.month, form.day);
    time_t t = 0;
    (void)convertStringToTimestamp(&t, text);
    return t;
}

// ---- Hold and hatch ------------------------------------------------------------------

// A position number within its field's range.
uint8_t clamp_u8(int32_t value, int32_t lo, int32_t hi)
{
    // Limited before the narrowing: 300 with the range 1 to 99 gives 99, where a bare cast to a
    // byte would give 44.
    return static_cast<uint8_t>(value < lo ? lo : value > hi ? hi : value);
}

bool same_position()
{
    // Panel count and bow side are left out, so changing just those still counts as the same
    // position.
    return GuiVar_Brisel_HoldNr == brisel_hold_nr && GuiVar_Brisel_HatchNr == brisel_hatch_nr &&
        GuiVar_Brisel_SubHatchNr == brisel_subhatch_nr;
}

void show_bow()
{
    static constexpr GuiTextRef sides[] = {GuiText_BriselBowRight, GuiText_BriselBowLeft, GuiText_BriselBowUp,
                                           GuiText_BriselBowDown};
    // The table's order is the meaning of the bow values 0 to 3, and the remainder keeps the index
    // inside it whatever the byte holds.
    guivar_set_text(GuiVar_Brisel_BowText, GuiLib_StructureText(sides[GuiVar_Brisel_BowSide % 4]));
}

FieldRange hold_field(int16_t field)
{
    switch (field) {
    case FIELD_HOLD: return {&GuiVar_Brisel_HoldNr, 1, 99};
    case FIELD_HATCH: return {&GuiVar_Brisel_HatchNr, 1, 99};
    case FIELD_SUBHATCH: return {&GuiVar_Brisel_SubHatchNr, 0, 99};
    case FIELD_PANELS: return {&GuiVar_Brisel_PanelCount, 1, BRISEL_PANELS_MAX};
    // The bow side, and also the answer for a field number outside the enum, so the caller gets a
    // valid pointer in each case.
    default: return {&GuiVar_Brisel_BowSide, 0, 3};
    }
}

void hold_step(int delta)
{
    const int16_t field = GuiLib_ActiveCursorFieldNo;
    // Once the leak step runs on this position its panel count is fixed, because the readings are
    // placed on a hatch with that many panels. Another hold or hatch number frees the field again.
    if (field == FIELD_PANELS && same_position() && briselsurvey >= 2)
        return;
    const FieldRange r = hold_field(field);
    // Worked out as int: sub-hatch 0 lowered gives -1 and is refused by the range test, instead of
    // wrapping round to 255.
    const int to = *r.value + delta;
    if (to >= r.min && to <= r.max)
        *r.value = static_cast<uint8_t>(to);
    show_bow();
    show_screen();
}

void hold_up() { hold_step(+1); }
void hold_down() { hold_step(-1); }
void hold_left()
{
    (void)GuiLib_CursorPreviousField();
    show_screen();
}
void hold_right()
{
    (void)GuiLib_CursorNextField();
    show_screen();
}

// The emitter placement with the panel count and the cursor at (64, 32).
void open_emitter_placement()
{
    Popup_WaitAnswer();
    // The placement screen takes its panel count, bow side and start point from here, so this must
    // be set before it opens.
    brisel_placement = {GuiVar_Brisel_PanelCount, GuiVar_Brisel_BowSide, 64, 32};
    // If the placement screen does not open, the hold entry comes back and loads its fields anew
    // from the proposal or the current position.
    if (!Screen_Open(BriselHatchNavigationOctavonMenu, 0))
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_HOLD_NR);
}

void hold_enter()
{
    // Enter walks through the fields first; the position is checked only when the cursor stands on
    // the bow side, the last field.
    if (GuiLib_ActiveCursorFieldNo < FIELD_BOW) {
        (void)GuiLib_CursorNextField();
        show_screen();
        return;
    }
    // A survey step is already running on this position, so there is nothing to start. This test
    // comes before the next one, which would otherwise ask for a closing measurement of the panel
    // the user has just named again.
    if (same_position() && briselsurvey >= 1) {
        set_return_menu(BriselSurveyMenu, nav.smenu);
        BriselPopup_SamePanel();
        return;
    }
    // Leaving a position in the leak step needs its open-hatch-out measurement. The check
    // therefore uses the brisel_..._nr values of the position being left, not the numbers just
    // entered.
    if (briselsurvey >= 2 &&
        BriselMeasurement_CheckMeasurementExist(brisel_subhatch_nr, brisel_hatch_nr, brisel_hold_nr,
                                                current_brisel_survey.id, BRISEL_OPEN_HATCH_OUT, brisel_db_path) == 0) {
        set_return_menu(BriselSurveyMenu, nav.smenu);
        BriselPopup_TakeOhvFirst();
        return;
    }
    // Both records get the entered position before the last check, but the brisel_..._nr values
    // change only in BriselUserEntry_CreatePanelInfo. Until then the old position stays the
    // current one.
    BriselMeasurementItem& m = current_brisel_measurement;
    m.surveyId = current_brisel_survey.id;
    m.hold = GuiVar_Brisel_HoldNr;
    m.hatch = GuiVar_Brisel_HatchNr;
    m.subhatch = GuiVar_Brisel_SubHatchNr;
    // Within this form spare1 carries the bow side, and later placements read it back from the
    // panel info as such.
    m.spare1 = GuiVar_Brisel_BowSide;
    BriselPanelInfoItem& p = briseluserentry_panelinfo;
    p.surveyId = current_brisel_survey.id;
    p.nrOfHold = GuiVar_Brisel_HoldNr;
    p.nrOfPanels = GuiVar_Brisel_PanelCount;
    p.nrOfHatch = GuiVar_Brisel_HatchNr;
    p.nrOfSubHatch = GuiVar_Brisel_SubHatchNr;
    p.spare1 = GuiVar_Brisel_BowSide;
    // A failed check counts as an existing panel.
    if (CheckPanelExist(m.subhatch, m.hatch, m.hold, m.surveyId, brisel_db_path) != 0) {
        set_return_menu(BriselUserEntryMenu, form.mode);
        BriselPopup_PanelExists();
        return;
    }
    open_emitter_placement();
}

// ---- Functional test -------------------------------------------------------------------

void stop_readout() { (void)stop_event(EVENT_READOUT); }

void select_channel(int field)
{
    GuiLib_CursorSelectField(static_cast<int16_t>(field));
    // Read back from the cursor and not from the argument, so the channel under test matches the
    // highlighted field even if the cursor did not move.
    briseluserentry_testsensor = GuiLib_ActiveCursorFieldNo + 1;
}

// An unconfirmed channel's shown level back to 0.
void clear_level_unless_confirmed(int field)
{
    // A confirmed channel keeps the level it was confirmed with. The range test covers the
    // callers, which pass the field next to the cursor and may step outside 0 to 7.
    if (field >= 0 && field <= LAST_EMITTER_FIELD && briseluserentry_sensortested[field] == 0)
        GuiVar_Brisel_EmitterLevel[field] = 0;
}

void test_up()
{
    const int field = GuiLib_ActiveCursorFieldNo;
    if (field > 0)
        select_channel(field - 1);
    clear_level_unless_confirmed(GuiLib_ActiveCursorFieldNo + 1);
    GuiLib_RefreshScreen();
}

void test_down()
{
    const int field = GuiLib_ActiveCursorFieldNo;
    if (field < LAST_EMITTER_FIELD)
        select_channel(field + 1);
    clear_level_unless_confirmed(GuiLib_ActiveCursorFieldNo - 1);
    GuiLib_RefreshScreen();
}

// The test is over (passed or skipped): the survey is created (mode 8)
// or ended (mode 9) with the flag.
void finish_test(uint8_t flag)
{
    // The read-out stops before the survey functions run, since those open other screens.
    stop_readout();
    if (form.mode == BRISEL_ENTRY_FUNCTIONAL_TEST_BEGIN) {
        // Has to be set before the call: BriselSurvey_CreateSurvey builds a fresh record and
        // carries over nothing but this flag from the old one.
        current_brisel_survey.functionalTestBegin = flag;
        BriselSurvey_CreateSurvey();
    } else {
        current_brisel_survey.functionalTestEnd = flag;
        BriselSurvey_EndSurvey();
    }
}

void test_enter()
{
    // The first Enter on a channel confirms it and moves to the next; Enter on a confirmed one is
    // noted and takes the confirmation back further down, so a failed channel can be tested again.
    const int field = GuiLib_ActiveCursorFieldNo;
    int unconfirm = -1;
    if (field >= 0 && field <= LAST_EMITTER_FIELD) {
        if (briseluserentry_sensortested[field] == 0) {
            briseluserentry_sensortested[field] = 1;
            if (field < LAST_EMITTER_FIELD)
                select_channel(field + 1);
        } else {
            unconfirm = field;
        }
    }
    int passed = 0;
    // Counts channels from the first up to one that is unconfirmed or not passed. With channel 3
    // confirmed but failed it stops at 2 and the test goes on; at 8 the test has passed. The bound
    // is tested first, so index 8 is not read.
    while (passed < BRISEL_EMITTER_CHANNELS && briseluserentry_sensortested[passed] &&
           briseluserentry_sensorpassed[passed])
        ++passed;
    if (passed == BRISEL_EMITTER_CHANNELS) {
        finish_test(1);
        return;
    }
    // Done after the pass check, so if all eight channels are confirmed and passed, Enter finishes
    // the test instead of undoing a confirmation.
    if (unconfirm >= 0)
        briseluserentry_sensortested[unconfirm] = 0;
    GuiLib_RefreshScreen();
}

// F2 goes on without a passed test; the flag 0 records that in the survey on hand.
void test_skip() { finish_test(0); }

void test_back()
{
    // The sound the test switched on is turned off by enter_port.
    stop_readout();
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_PORT);
}

// ---- Certificate revision --------------------------------------------------------------

// The revision digit's cell: the digit of a "-d" suffix, or -1 when the
// number has none and no room in the record for "-1".
int revision_cell(const char* number)
{
    const int n = length_of(number);
    // With "CRT00000012-3" the length is 13, cell 11 is '-' and cell 12 the digit, so 12 is
    // returned.
    if (n >= 2 && number[n - 2] == '-' && number[n - 1] >= '0' && number[n - 1] <= '9')
        return n - 1;
    // Without a suffix the digit will stand one cell after the dash to be appended: "CRT00000012"
    // has 11 characters, so the dash goes to cell 11 and the digit to 12. The room for two more
    // characters and the terminator is checked first.
    return n + 2 <= BRISEL_OPERATOR_TEXT_SIZE - 1 ? n + 1 : -1;
}

// ---- Mode entry ------------------------------------------------------------------------

void enter_operator()
{
    set_field(44, 21);
    GuiLib_PresentStructure(GuiStruct_BriselOperatorName, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_HATCH_FORM);
    start_blank_text();
}

void enter_certificate()
{
    set_field(44, 14);
    GuiLib_PresentStructure(GuiStruct_BriselCertificate, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_HATCH_FORM);
    // The number starts complete, with eight zeros, and the cursor stands on the first digit
    // behind the prefix.
    snprintf(form.edit, sizeof form.edit, "%s00000000", brisel_certificate_prefix);
    form.pos = 3;
    draw_field();
}

void enter_immo()
{
    GuiLib_PresentStructure(GuiStruct_BriselShip, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_HATCH_FORM);
    // The kept vessel name is drawn first, without a cursor and cut to the view. The second
    // set_field then makes the number's row the one under edit, so the two must stay in this
    // order.
    set_field(44, DATE_ROW);
    for (int k = 0; k < VISIBLE_CELLS && briseluserentry_vesselname[k] != '\0'; ++k)
        BriselUserEntry_DrawCell(briseluserentry_vesselname[k], k, false, false);
    set_field(44, 14);
    start_text(briseluserentry_immo, form.immo_pos, '0');
}

void enter_hold()
{
    // The functional test leaves the volume on, and the hold entry is where a new survey goes
    // after it.
    DisableVolume();
    stop_readout();
    // A proposal takes the place of the current position in the fields only. The bow side is not
    // part of it and keeps its last value.
    if (form.proposed) {
        GuiVar_Brisel_HoldNr = form.proposed_hold;
        GuiVar_Brisel_HatchNr = form.proposed_hatch;
        GuiVar_Brisel_SubHatchNr = form.proposed_subhatch;
        GuiVar_Brisel_PanelCount = form.proposed_panels;
    } else {
        GuiVar_Brisel_HoldNr = static_cast<uint8_t>(brisel_hold_nr);
        GuiVar_Brisel_HatchNr = static_cast<uint8_t>(brisel_hatch_nr);
        GuiVar_Brisel_SubHatchNr = static_cast<uint8_t>(brisel_subhatch_nr);
        GuiVar_Brisel_PanelCount = static_cast<uint8_t>(brisel_panel_nr);
    }
    show_bow();
    GuiLib_PresentStructure(GuiStruct_BriselHoldHatch, FIELD_HOLD, 1);
    FunctionMenu_ShowIcons(FKEYS_DETAIL);
}

void enter_number(GuiTextRef title)
{
    DisableVolume();
    form.number = 1;
    guivar_set_text(GuiVar_Brisel_NumberTitle, GuiLib_StructureText(title));
    GuiLib_PresentStructure(GuiStruct_BriselNumberTitle, -1, 1);
    BriselUserEntry_DrawNumber(form.number, true, false);
}

void enter_hatch_nr() { enter_number(GuiText_BriselEnterHatchNr); }
void enter_panel_nr() { enter_number(GuiText_BriselEnterPanelNr); }

void enter_port()
{
    // F1 in the functional test leads back here with the volume still on.
    DisableVolume();
    set_field(44, 21);
    GuiLib_PresentStructure(GuiStruct_BriselPortName, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_HATCH_FORM);
    start_text(briseluserentry_portname, form.port_pos);
}

void enter_functional_test()
{
    detection_work.measure_channels();
    measure_work.free_readout(9);
    detection_work.redirect(2);
    SensorUS_SetAmplification(0);
    detection_work.stop();
    // A read-out already running is stopped before the same event is started with the emitter
    // test's handler.
    stop_readout();
    (void)start_event(EVENT_READOUT, 200, 0, measure_work.emitter_test_readout);
    briseluserentry_testsensor = 1;
    // Coming back to the test, after a message box for instance, starts it again with all eight
    // channels unconfirmed.
    for (int i = 0; i < BRISEL_EMITTER_CHANNELS; ++i) {
        briseluserentry_sensortested[i] = 0;
        GuiVar_Brisel_EmitterLevel[i] = 0;
    }
    SetBriselVolume(0, 43);
    EnableVolume();
    GuiLib_PresentStructure(GuiStruct_BriselFunctionalTest, 0, 1);
    // Two columns of four, channels 1 to 4 at x 59 and 5 to 8 at x 120. Channel 6 gives (6 - 1) %
    // 4 = 1 and lands at y 12 + 9 = 21.
    for (int channel = 1; channel <= BRISEL_EMITTER_CHANNELS; ++channel)
        GuiLib_PutGlyph(static_cast<int16_t>(channel <= 4 ? 59 : 120),
                        static_cast<int16_t>(12 + 9 * ((channel - 1) % 4)), DATE_FONT, 'X', 1);
    FunctionMenu_ShowIcons(FKEYS_HATCH_FORM_2);
    // A new survey begins at hold 1, hatch 1, sub-hatch 0 with one panel. The proposal goes too,
    // or enter_hold would show a position left from the previous survey.
    brisel_hold_nr = 1;
    brisel_hatch_nr = 1;
    brisel_subhatch_nr = 0;
    brisel_panel_nr = 1;
    BriselUserEntry_DropProposal();
}

void enter_functional_test_end()
{
    // Ends the survey without a second test. BriselSurvey_EndSurvey puts up the next screen
    // itself, which is why the table marks this mode as not drawing.
    stop_readout();
    current_brisel_survey.functionalTestEnd = 1;
    BriselSurvey_EndSurvey();
}

// The type's name as the type menu names it.
GuiTextRef type_name(int32_t type)
{
    static constexpr struct {
        int32_t type;
        GuiTextRef text;
    } names[] = {
        {BRISEL_OPEN_HATCH_IN, GuiText_LeakOpenHatchIn},   {BRISEL_SPOT_LEAK, GuiText_LeakSpot},
        {BRISEL_LINEAR_LEAK, GuiText_LeakLinear},          {BRISEL_DRAIN, GuiText_LeakDrain},
        {BRISEL_OPEN_HATCH_OUT, GuiText_LeakOpenHatchEnd}, {BRISEL_VENTILATION, GuiText_LeakVentilator},
        {BRISEL_LOADING_PORT, GuiText_LeakLoadingPort},
    };
    for (const auto& n : names)
        if (n.type == type)
            return n.text;
    return GuiText_ListUnknown;
}

// The two open hatch types take no comment. enter_comment stores them as soon as the mode opens,
// and both comment_enter and enter_form_mode ask here so as not to store twice or draw over the
// screen that follows.
bool stored_at_once()
{
    const int32_t t = current_brisel_measurement.type;
    return t == BRISEL_OPEN_HATCH_IN || t == BRISEL_OPEN_HATCH_OUT;
}

// True only while back() is entering a mode; enter_form_mode sets it before the entry function and
// clears it right after, so an ordinary entry starts with a blank comment.
bool kept_comment = false;  // the way back to a comment the database refused

void enter_comment()
{
    if (stored_at_once()) {
        // A single blank replaces the text of an earlier measurement, which would otherwise be
        // stored with this one.
        snprintf(briseluserentry_comment, sizeof briseluserentry_comment, "%s", " ");
        BriselSurvey_StoreMeasurement(briseluserentry_comment);
        return;
    }
    set_field(44, DATE_ROW);
    // The variable holds tenths, so a level of 23.5 is passed on as 235.
    GuiVar_Brisel_CommentValue = clip_int<int16_t>(current_brisel_measurement.maxrms * 10.0f);
    GuiLib_PresentStructure(GuiStruct_BriselComment, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_HATCH_FORM);
    GuiLib_PutText({.x = 43, .y = 11, .font = TYPE_NAME_FONT},
                   GuiLib_StructureText(type_name(current_brisel_measurement.type)));
    // The text comes from the saved comment, because the edit buffer was wiped at the mode entry.
    // The test for an empty text keeps n - 1 from going below 0; "LEAK" comes back with the cursor
    // on cell 3.
    if (kept_comment && briseluserentry_comment[0] != '\0') {
        const int n = length_of(briseluserentry_comment);
        start_text(briseluserentry_comment, static_cast<uint8_t>(n - 1));
    } else {
        start_blank_text();
    }
}

void enter_vessel()
{
    // No structure is presented: the name is edited on the screen enter_immo drew, in the row
    // where it already showed the kept name.
    set_field(44, DATE_ROW);
    start_text(briseluserentry_vesselname, form.vessel_pos);
}

void enter_certificate_view()
{
    // From here on the operator exists in the database, so a later date edit starts from the
    // stored expiry date and not from today.
    form.newoperator = 0;
    GuiLib_PresentStructure(GuiStruct_BriselCertificate, -1, 1);
    const int surveys = BriselOperator_CheckSurveyExist(current_brisel_operator.id, brisel_db_path);
    // The key icons differ for an operator without surveys, the one case in which F3 deletes.
    // delete_operator counts again itself and does not rely on the icons.
    FunctionMenu_ShowIcons(surveys == 0 ? FKEYS_HATCH_FORM_4 : FKEYS_HATCH_FORM_3);
    char number[CERTIFICATE_VIEW_CHARS + 1];
    snprintf(number, sizeof number, "%s", current_brisel_operator.certificateNr);
    set_field(42, 14);
    BriselUserEntry_DrawString(number);
    char date[32] = {};
    (void)Date_convertTimestampToFormattedStringNoSec(current_brisel_operator.expireDate, date, sizeof date);
    set_field(42, DATE_ROW);
    BriselUserEntry_DrawString(date);
}

void enter_certificate_date() { start_date(); }

void enter_revision()
{
    GuiLib_PresentStructure(GuiStruct_BriselCertificate, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_DETAIL);
    snprintf(form.edit, sizeof form.edit, "%.*s", CERTIFICATE_VIEW_CHARS, current_brisel_operator.certificateNr);
    const int cell = revision_cell(form.edit);
    // True just when there was no suffix: an existing digit is at length - 1 and a missing room
    // gives -1. The form then offers revision 1 by appending "-1".
    if (cell == length_of(form.edit) + 1)
        snprintf(form.edit + length_of(form.edit), sizeof form.edit - static_cast<size_t>(length_of(form.edit)), "%s",
                 "-1");
    form.pos = cell < 0 ? 0 : cell;
    set_field(42, 14);
    for (int k = 0; k < length_of(form.edit); ++k)
        BriselUserEntry_DrawCell(form.edit[k], k, k == form.pos, false);
    // The expiry date is shown for reference with no field highlighted; it is edited in the mode
    // after this one.
    form.date_field = 0;
    date_from(current_brisel_operator.expireDate);
    const int values[3] = {form.day, form.month, form.year};
    for (int f = 0; f < 3; ++f)
        BriselUserEntry_DrawDateField(values[f], f, false, false);
}

void revision_step(int delta)
{
    char& c = form.edit[form.pos];
    // Limited to 0 and 9 without wrapping, and a cell that is no digit stays unchanged. Stepping
    // down to 0 asks for the suffix to be dropped, which revision_enter does.
    if ((delta > 0 && c >= '0' && c < '9') || (delta < 0 && c > '0' && c <= '9'))
        c = static_cast<char>(c + delta);
    BriselUserEntry_DrawCell(c, form.pos, true, false);
}

void revision_up() { revision_step(+1); }
void revision_down() { revision_step(-1); }

void enter_time_view()
{
    BriselTimeDateView_CreateMenu();
    FunctionMenu_ShowIcons(FKEYS_HATCH_FORM_3);
}

void enter_time_edit()
{
    BriselTimeDateEdit_CreateMenu();
    FunctionMenu_ShowIcons(FKEYS_DETAIL);
}

// ---- Enter -----------------------------------------------------------------------------

void operator_enter()
{
    copy_text(form.operatorname, sizeof form.operatorname);
    // Makes the date mode propose today's date; the operator itself is not created until that date
    // is confirmed.
    form.newoperator = 1;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_NR);
}

void certificate_enter()
{
    cursor_plain();
    copy_text(form.certificatenr, sizeof form.certificatenr);
    // A failed check counts as an existing number.
    if (CheckcertificateExist(form.certificatenr, brisel_db_path) != 0) {
        // The mode opens anew after the box, so the number goes back to the prefix and zeros.
        set_return_menu(BriselUserEntryMenu, form.mode);
        BriselPopup_OperatorExists();
        return;
    }
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_DATE);
}

void certificate_date_enter()
{
    BriselOperatorItem op{};
    snprintf(op.name, sizeof op.name, "%.20s", form.operatorname);
    snprintf(op.certificateNr, sizeof op.certificateNr, "%.20s", form.certificatenr);
    op.expireDate = built_date();
    db_failure_reset();
    // The current operator is replaced only after the row is stored and its id fetched, so a
    // refusal leaves the previous operator in place.
    if (BriselOperator_createOperator(op, brisel_db_path) != 0) {
        refusal_box(GuiText_MessageOperatorNotStored);
        return;
    }
    op.id = BriselOperator_getLastID(brisel_db_path);
    current_brisel_operator = op;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
}

void immo_enter()
{
    cursor_plain();
    copy_text(briseluserentry_immo, sizeof briseluserentry_immo);
    form.immo_pos = static_cast<uint8_t>(form.pos);
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_VESSEL_NAME);
}

void hatch_nr_enter()
{
    current_brisel_measurement.hatch = form.number;
    briseluserentry_panelinfo.nrOfHatch = form.number;
    const BriselMeasurementItem& m = current_brisel_measurement;
    const int count = BriselPanelInfo_ScanTreeForHoldHatch(m.surveyId, m.hold, m.hatch, m.subhatch, brisel_db_path);
    // Panels already known for this position spare the user the question and the measurement
    // starts at once. No panel, or a count below 1 for another reason, leads to the panel number
    // entry.
    if (count >= 1) {
        briseluserentry_panelinfo.nrOfPanels = count;
        current_brisel_panelinfo = briseluserentry_panelinfo;
        BriselSurvey_StartOhvMeasurement();
        return;
    }
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_PANEL_NR);
}

void panel_nr_enter()
{
    BriselPanelInfoItem& p = briseluserentry_panelinfo;
    p.surveyId = current_brisel_survey.id;
    p.nrOfSubHatch = brisel_subhatch_nr;
    p.nrOfHatch = brisel_hatch_nr;
    p.nrOfHold = brisel_hold_nr;
    p.nrOfPanels = form.number;
    current_brisel_panelinfo = p;
    (void)BriselPanelInfo_createPanelInfo(p, brisel_db_path);
    BriselSurvey_StartOhvMeasurement();
}

void port_enter()
{
    copy_text(briseluserentry_portname, sizeof briseluserentry_portname);
    form.port_pos = static_cast<uint8_t>(form.pos);
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_FUNCTIONAL_TEST_BEGIN);
}

void comment_enter()
{
    // Already stored when the mode opened; storing here again would add a second measurement.
    if (stored_at_once())
        return;
    copy_text(briseluserentry_comment, sizeof briseluserentry_comment);
    BriselSurvey_StoreMeasurement(briseluserentry_comment);
}

void vessel_enter()
{
    cursor_plain();
    form.vessel_pos = static_cast<uint8_t>(form.pos);
    copy_text(briseluserentry_vesselname, sizeof briseluserentry_vesselname);
    // Each confirmed vessel name starts the port name afresh, also when the user came back from
    // the port by F1 and changed nothing.
    snprintf(briseluserentry_portname, sizeof briseluserentry_portname, "%s", " ");
    form.port_pos = 0;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_PORT);
}

void view_enter() { BriselUserEntry_CreateMenu(BRISEL_ENTRY_TIME_DATE_VIEW); }

void date_edit_enter()
{
    // One update writes the new date together with the number that revision_enter changed in the
    // record on hand; up to here that number was not in the database.
    current_brisel_operator.expireDate = built_date();
    (void)BriselOperator_updateOperator(current_brisel_operator, brisel_db_path);
    BriselOperatorSelection_CreateMenu();
}

void revision_enter()
{
    BriselUserEntry_DrawCell(form.edit[form.pos], form.pos, false, false);
    // Digit 0 stands for no revision: the dash in front is overwritten with the terminator, so
    // "CRT00000012-0" becomes "CRT00000012". The position test keeps the index from falling to -1.
    if (form.edit[form.pos] == '0' && form.pos >= 1)
        form.edit[form.pos - 1] = '\0';
    snprintf(current_brisel_operator.certificateNr, sizeof current_brisel_operator.certificateNr, "%.20s", form.edit);
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_DATE_EDIT);
}

void time_view_enter()
{
    // Going on from the clock begins a new survey header: blank vessel name, seven zeros and both
    // cursors at the start. Returning to the clock by F1 and going on again therefore clears what
    // was entered.
    form.pos = 0;
    snprintf(briseluserentry_vesselname, sizeof briseluserentry_vesselname, "%s", " ");
    snprintf(briseluserentry_immo, sizeof briseluserentry_immo, "%s", "0000000");
    form.vessel_pos = 0;
    form.immo_pos = 0;
    // Left without writing the clock.
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_IMMO);
}

void time_edit_enter()
{
    (void)LocalTimeToRtcAndSave();
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_TIME_DATE_VIEW);
}

// ---- F1, F2, F3 ------------------------------------------------------------------------

void to_mode(int mode) { BriselUserEntry_CreateMenu(mode); }

void leave_to_operators()
{
    BriselUserEntry_Leave();
    BriselOperatorSelection_CreateMenu();
}
// The name mode opens with a blank cell, so the name typed before has to be entered again.
void back_to_operator() { to_mode(BRISEL_ENTRY_OPERATOR); }
void back_to_certificate() { to_mode(BRISEL_ENTRY_CERTIFICATE_NR); }
void leave_to_time_view()
{
    BriselUserEntry_Leave();
    to_mode(BRISEL_ENTRY_TIME_DATE_VIEW);
}
void leave_to_survey_menu()
{
    BriselUserEntry_Leave();
    nav.menu = BriselSurveyMenu;
    snprintf(GuiVar_ListTitle, sizeof GuiVar_ListTitle, "%s", "Brisel");
    // Opens the same menu as BriselSurvey_CreateMenu but with the hold and hatch icon chosen, the
    // entry that leads back to where the user was.
    IconMenu_CreateMenu(MENU_TYPE_HATCH_SURVEY, Icon_Menu_Brisel_HoldHatch, user_menu_style);
    show_screen();
}
void leave_to_immo()
{
    BriselUserEntry_Leave();
    to_mode(BRISEL_ENTRY_IMMO);
}
void back_to_immo() { to_mode(BRISEL_ENTRY_IMMO); }
void back_to_view() { to_mode(BRISEL_ENTRY_CERTIFICATE_VIEW); }
void back_to_revision() { to_mode(BRISEL_ENTRY_CERTIFICATE_NUMBER_EDIT); }
void back_to_time_view() { to_mode(BRISEL_ENTRY_TIME_DATE_VIEW); }

// The point placement again, from its start corner, the measurement
// unplaced.
void comment_back()
{
    current_brisel_measurement.x = -1;
    brisel_placement = {current_brisel_panelinfo.nrOfPanels, current_brisel_panelinfo.spare1, 0, 0};
    (void)Screen_Open(BriselHatchNavigationMenu, 0);
}

void view_revision()
{
    // With no revision digit and no room for one the edit mode would have no digit for its cursor,
    // so the view stays.
    if (revision_cell(current_brisel_operator.certificateNr) < 0)
        return;
    to_mode(BRISEL_ENTRY_CERTIFICATE_NUMBER_EDIT);
}
void time_edit() { to_mode(BRISEL_ENTRY_TIME_DATE_EDIT); }

void comment_without_text()
{
    // Ending the text at its first cell makes copy_text hand over an empty comment, whatever has
    // been typed.
    form.edit[0] = '\0';
    comment_enter();
}

void delete_operator()
{
    if (verbose_in(1, 999))
        printf("IN: %s(briseluserentry_currentMode: %d)\n", __func__, form.mode);
    const int surveys = BriselOperator_CheckSurveyExist(current_brisel_operator.id, brisel_db_path);
    if (verbose_in(1, 999)) {
        printf("current_brisel_operator.id: %d\n", current_brisel_operator.id);
        printf("count survey for operator %d: %d\n", current_brisel_operator.id, surveys);
    }
    // Surveys keep their operator's id, so deleting one that has surveys would leave them pointing
    // at no operator. Any result other than 0 leaves the operator and the view as they are.
    if (surveys == 0) {
        if (verbose_in(1, 999))
            printf("Operator %d haven't begin survey, delete him!!\n", current_brisel_operator.id);
        Brisel_delete_operator(current_brisel_operator.id, brisel_db_path);
        BriselUserEntry_Leave();
        BriselOperatorSelection_CreateMenu();
    }
    if (verbose_in(1, 999))
        printf("OUT: %s []\n", __func__);
}

void time_up() { IncrementTimeDate(); }
void time_down() { DecrementTimeDate(); }
void time_left() { (void)GuiLib_CursorPreviousField(); }
void time_right() { (void)GuiLib_CursorNextField(); }

// ---- The modes -------------------------------------------------------------------------

struct ModeRecord {
    // Rows stand in the table in the order of the mode numbers, because the mode is the index. A
    // new mode needs its row at its own number.
    const char* name;
    void (*enter_mode)();
    bool draws;  // false: the operation called puts up its own screen
    // The rows fill these by position, so their order here must match the table. A nullptr means
    // the key does nothing in that mode.
    ScreenHandler enter, f1, f2, f3, up, down, left, right;
};

// clang-format off
constexpr ModeRecord modes[BRISEL_ENTRY_MODES] = {
    {"Operator", enter_operator, true, operator_enter, leave_to_operators, backspace, nullptr, text_up, text_down, cursor_left, text_right},
    {"CertificateNr", enter_certificate, true, certificate_enter, back_to_operator, backspace, nullptr, certificate_up, text_down, cursor_left, certificate_right},
    {"CertificateDate", enter_certificate_date, true, certificate_date_enter, back_to_certificate, nullptr, nullptr, date_up, date_down, date_left, date_right},
    {"Immo", enter_immo, true, immo_enter, leave_to_time_view, immo_backspace, nullptr, digit_up, digit_down, cursor_left, immo_right},
    {"HoldNr", enter_hold, true, hold_enter, leave_to_survey_menu, nullptr, nullptr, hold_up, hold_down, hold_left, hold_right},
    {"HatchNr", enter_hatch_nr, true, hatch_nr_enter, nullptr, backspace, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"PanelNr", enter_panel_nr, true, panel_nr_enter, nullptr, backspace, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Port", enter_port, true, port_enter, leave_to_immo, backspace, nullptr, text_up, text_down, cursor_left, text_right},
    {"FunctionalTestBegin", enter_functional_test, true, test_enter, test_back, test_skip, nullptr, test_up, test_down, nullptr, nullptr},
    {"FunctionalTestEnd", enter_functional_test_end, false, test_enter, nullptr, test_skip, nullptr, test_up, test_down, nullptr, nullptr},
    {"Comment", enter_comment, true, comment_enter, comment_back, backspace, comment_without_text, text_up, text_down, cursor_left, text_right},
    {"VesselName", enter_vessel, true, vessel_enter, back_to_immo, backspace, nullptr, text_up, text_down, cursor_left, text_right},
    {"CertificateDataView", enter_certificate_view, true, view_enter, leave_to_operators, view_revision, delete_operator, nullptr, nullptr, nullptr, nullptr},
    {"CertificateDataEdit", enter_certificate_date, true, date_edit_enter, back_to_revision, nullptr, nullptr, date_up, date_down, date_left, date_right},
    {"CertificateNumberEdit", enter_revision, true, revision_enter, back_to_view, nullptr, nullptr, revision_up, revision_down, nullptr, nullptr},
    {"TimeDateView", enter_time_view, true, time_view_enter, back_to_view, time_edit, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"TimeDateEdit", enter_time_edit, true, time_edit_enter, back_to_time_view, nullptr, nullptr, time_up, time_down, time_left, time_right},
};
// clang-format on

const ModeRecord& current() { return modes[form.mode]; }

void run(ScreenHandler h)
{
    if (h != nullptr)
        h();
}

void enter_form_mode(int mode, bool kept)
{
    // A number outside the table is ignored and the mode on show stays as it is.
    if (mode < 0 || mode >= BRISEL_ENTRY_MODES)
        return;
    // All cells are wiped, not just the first: characters of a longer earlier text would otherwise
    // turn up again when the cursor moves right into them.
    memset(form.edit, 0, sizeof form.edit);
    // Set before the entry function runs, since what it calls may read the mode.
    form.mode = mode;
    BriselUserEntry_TraceMode("gui/brisel_user_entry", "BriselUserEntry_CreateMenu", __LINE__, mode);
    kept_comment = kept;
    const ModeRecord& m = modes[mode];
    m.enter_mode();
    kept_comment = false;
    // In these cases the entry function has already handed the display to another screen. Going on
    // would name this form as the current menu and send the next key to the wrong handlers.
    if (!m.draws || (mode == BRISEL_ENTRY_COMMENT && stored_at_once()))
        return;
    nav.menu = BriselUserEntryMenu;
    key_lock = 1;
    show_screen();
}

// The way back after a picture or a message box: the mode recorded with
// the return, else the mode on show; a comment comes back as typed.
void back()
{
    const int recorded = nav.old_smenu;
    // The recorded sub-menu may belong to another screen, so it is used only if it is a mode
    // number.
    const int mode = recorded >= 0 && recorded < BRISEL_ENTRY_MODES ? recorded : BriselUserEntry_GetCurrentMode();
    enter_form_mode(mode, true);
}

// Another screen over the form: the read-out of the test stops, and the way
// back is the mode on show.
void leave()
{
    if (form.mode == BRISEL_ENTRY_FUNCTIONAL_TEST_BEGIN || form.mode == BRISEL_ENTRY_FUNCTIONAL_TEST_END)
        stop_readout();
    // back() picks this up; without it the return would follow whatever sub-menu was recorded
    // earlier.
    nav.old_smenu = form.mode;
}

void open(int64_t mode) { BriselUserEntry_CreateMenu(static_cast<int>(mode)); }

}  // namespace

void BriselUserEntry_CreateMenu(int mode) { enter_form_mode(mode, false); }

int BriselUserEntry_GetCurrentMode() { return form.mode; }

void BriselUserEntry_HandleBtnEnter()
{
    key_lock = 1;
    TRACED();
    run(current().enter);
}

void BriselUserEntry_HandleBtnFunction1()
{
    TRACED();
    run(current().f1);
}

void BriselUserEntry_HandleBtnFunction2()
{
    TRACED();
    run(current().f2);
}

void BriselUserEntry_HandleBtnFunction3()
{
    TRACED();
    run(current().f3);
}

void BriselUserEntry_HandleBtnUp()
{
    TRACED();
    run(current().up);
}

void BriselUserEntry_HandleBtnDown()
{
    TRACED();
    run(current().down);
}

void BriselUserEntry_HandleBtnLeft()
{
    TRACED();
    run(current().left);
}

void BriselUserEntry_HandleBtnRight()
{
    TRACED();
    run(current().right);
}

void BriselUserEntry_ProposePosition(int32_t hold, int32_t hatch, int32_t subhatch, int32_t panels)
{
    // Nothing but the fields of the next hold entry is affected. The values are limited to what
    // those two-digit fields can show, and the proposal lasts until it is dropped or a panel is
    // created.
    form.proposed = true;
    form.proposed_hold = clamp_u8(hold, 1, 99);
    form.proposed_hatch = clamp_u8(hatch, 1, 99);
    form.proposed_subhatch = clamp_u8(subhatch, 0, 99);
    form.proposed_panels = clamp_u8(panels, 1, 99);
}

void BriselUserEntry_DropProposal() { form.proposed = false; }

void BriselUserEntry_CreatePanelInfo()
{
    BriselUserEntry_DropProposal();
    // Makes the entered position the current one. The numbers come from the measurement and panel
    // records that hold_enter filled, so it has to run after that step and before another entry
    // overwrites them.
    brisel_hatch_nr = current_brisel_measurement.hatch;
    brisel_subhatch_nr = current_brisel_measurement.subhatch;
    brisel_hold_nr = current_brisel_measurement.hold;
    brisel_panel_nr = GuiVar_Brisel_PanelCount;
    current_brisel_panelinfo = briseluserentry_panelinfo;
    form.bow_copied = briseluserentry_panelinfo.spare1;
    (void)BriselPanelInfo_createPanelInfo(current_brisel_panelinfo, brisel_db_path);
    printf("Hatch, subhatch, hold,panel : %d-%d,%d,%d,%d", brisel_hatch_nr, brisel_subhatch_nr, brisel_hold_nr,
           brisel_panel_nr, form.bow_copied);
    printf("panel info created ");
}

void BriselUserEntry_PrintPosition()
{
    printf("Hatch, subhatch, hold,panel : %d-%d,%d,%d, %d \n", brisel_hatch_nr, brisel_subhatch_nr, brisel_hold_nr,
           brisel_panel_nr, form.bow_copied);
}

void BriselUserEntry_TraceMode(const char* file, const char* function, int line, int mode)
{
    // An exact match, not a minimum: at 1000 the mode lines appear without the entry and exit
    // lines, which stop at 999.
    if (briseluserentry_verbose != 1000)
        return;
    printf("%s.%s.%d.", file, function, line);
    printf("%s", mode >= 0 && mode < BRISEL_ENTRY_MODES ? modes[mode].name : "?");
    printf("  GuiLib_ScrollActiveLine: %d\n", GuiLib_ScrollActiveLine);
}

void BriselUserEntry_Leave() {}

void BriselUserEntry_DrawCell(char character, int position, bool highlight, bool clearOnly)
{
    // The position counts from the start of the text: with first_cell 7 and field_x 44, cell 9 is
    // drawn at 44 + 6 * 2 = 56. Callers keep the position inside the view; nothing is clipped
    // here.
    const int x = form.field_x + CELL_PITCH * (position - form.first_cell);
    const int y = form.field_y;
    // Cleared before drawing, because a glyph is put on top of what is there and an old highlight
    // would remain. Boxes are one step wider than the pitch, so neighbours meet without a gap.
    GuiLib_FillArea(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), static_cast<int16_t>(x + 5),
                    static_cast<int16_t>(y + 10), 0);
    if (clearOnly)
        return;
    GuiLib_PutGlyph(static_cast<int16_t>(x), static_cast<int16_t>(y), CELL_FONT, static_cast<uint8_t>(character), 1);
    if (highlight)
        GuiLib_InvertArea(static_cast<int16_t>(x - 1), static_cast<int16_t>(y), static_cast<int16_t>(x + 5),
                          static_cast<int16_t>(y + 10));
}

void BriselUserEntry_DrawDateField(int value, int field, bool highlight, bool clearOnly)
{
    // The field indexes DATE_X below; the check is gone in builds that define NDEBUG, so callers
    // must pass 0 to 2.
    assert(field >= 0 && field < static_cast<int>(std::size(DATE_X)));
    const int16_t x = DATE_X[field];
    const int16_t w = field < 2 ? 11 : 22;
    const int16_t y = DATE_ROW;
    GuiLib_FillArea(static_cast<int16_t>(x - 1), y - 1, static_cast<int16_t>(x + w), y + 10, 0);
    for (int16_t sx : DATE_SLASH_X)
        GuiLib_PutText({.x = sx, .y = y + 8, .font = DATE_FONT}, "/");
    if (clearOnly)
        return;
    char text[8];
    // The remainder keeps the text to the field's width, two digits for day and month and four for
    // the year.
    snprintf(text, sizeof text, field < 2 ? "%02d" : "%04d", value % (field < 2 ? 100 : 10000));
    GuiLib_PutText({.x = x, .y = y + 8, .font = DATE_FONT}, text);
    if (highlight)
        GuiLib_InvertArea(static_cast<int16_t>(x - 1), y, static_cast<int16_t>(x + w), y + 10);
}

void BriselUserEntry_DrawNumber(int value, bool highlight, bool clearOnly)
{
    const int16_t y = static_cast<int16_t>(form.field_y);
    GuiLib_FillArea(NUMBER_X - 1, static_cast<int16_t>(y - 1), NUMBER_X + 11, static_cast<int16_t>(y + 10), 0);
    if (clearOnly)
        return;
    char text[4];
    snprintf(text, sizeof text, "%02d", value % 100);
    GuiLib_PutText({.x = NUMBER_X, .y = static_cast<int16_t>(y + 8), .font = DATE_FONT}, text);
    if (highlight)
        GuiLib_InvertArea(NUMBER_X - 1, y, NUMBER_X + 11, static_cast<int16_t>(y + 10));
}

void BriselUserEntry_DrawString(const char* text)
{
    // Cells count from 1 here, so the text begins one pitch to the right of field_x: with 42 the
    // first character is at 48. set_field must have come first to set first_cell to 0.
    for (int k = 1; text[k - 1] != '\0' && k < EDIT_SIZE; ++k)
        BriselUserEntry_DrawCell(text[k - 1], k, false, false);
}

void BriselUserEntry_DrawYesNo(bool isYes, bool highlight, bool clearOnly)
{
    // Padded to three cells, so drawing NO over YES leaves no letter behind.
    const char* word = isYes ? "YES" : "NO ";
    // DrawCell takes its place from the form, so the field under edit is set aside for the three
    // cells and restored afterwards.
    const int keep_x = form.field_x, keep_first = form.first_cell;
    form.field_x = YES_NO_X;
    form.first_cell = 0;
    for (int k = 0; k < 3; ++k)
        BriselUserEntry_DrawCell(word[k], k, highlight, clearOnly);
    form.field_x = keep_x;
    form.first_cell = keep_first;
}

void BriselUserEntry_SetPlaceholderText(int index)
{
    static constexpr GuiTextRef texts[] = {GuiText_ListHatchNewSurvey, GuiText_BriselNoName, GuiText_BriselNoNumber};
    const GuiTextRef t = index >= 0 && index < 3 ? texts[index] : GuiText_ListUnknown;
    guivar_set_text(GuiVar_Brisel_Placeholder, GuiLib_StructureText(t));
}

void BriselUserEntry_Reset()
{
    // Returns to the operator mode with the defaults of Form. The kept vessel, IMO and port texts
    // are not part of it and stay.
    form = Form{};
    kept_comment = false;
    briseluserentry_testsensor = 1;
    for (int i = 0; i < BRISEL_EMITTER_CHANNELS; ++i)
        briseluserentry_sensortested[i] = briseluserentry_sensorpassed[i] = 0;
    briseluserentry_panelinfo = {};
}

// Each key goes to one handler, which looks up the row of the mode on show, so a mode changes its
// keys through the table and not here. leave and back work as a pair through nav.old_smenu.
extern const ScreenRecord brisel_user_entry_screen = {
    .menu = BriselUserEntryMenu,
    .name = "BriselUserEntryMenu",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys =
        {
            .enter = BriselUserEntry_HandleBtnEnter,
            .up = BriselUserEntry_HandleBtnUp,
            .down = BriselUserEntry_HandleBtnDown,
            .left = BriselUserEntry_HandleBtnLeft,
            .right = BriselUserEntry_HandleBtnRight,
            .f1 = BriselUserEntry_HandleBtnFunction1,
            .f2 = BriselUserEntry_HandleBtnFunction2,
            .f3 = BriselUserEntry_HandleBtnFunction3,
        },
    .leave = leave,
    .back = back,
    .open = open,
};
