// briseluserentry.h: the survey header form of the hatch test (menu 43),
// one screen in seventeen modes (BriselUserEntryMode, state/briselstate.h)
// through which the surveyor types what is not a measurement: a new
// operator's name, certificate number and expiry date; an operator's
// certificate (view, revision digit, expiry date); the instrument's date and
// time; the ship's IMO number, vessel name and port name; the emitter's
// functional test before and at the end of a survey; the hold, hatch,
// sub-hatch, panel count and bow side of the next hatch; and the comment of
// a leak measurement.
//
// Entering a mode (BriselUserEntry_CreateMenu) clears the edit buffer only;
// the typed texts, saved cursors, date, test flags and panel info last for
// the process.  The mode on show stays when another screen is opened over
// the form, so that the way back re-enters it.  Text fields show 14 cells
// from x 44 and scroll so that the cursor's cell stays in view.
//
// The database's refusals are never shown as done: a refused operator row
// shows a message box and the form stays on the expiry date.
//
// The functional test runs the emitter read-out (SensorUS_ReadOutEmitterTest)
// on timer slot 1 while mode 8 shows; it writes the level of the channel
// under test into GuiVar_Brisel_EmitterLevel and its pass flag into the
// hatch test's state (state/briselstate.h).  Slot 1
// is stopped on every way out of the test.
#pragma once

#include "db/brisel_survey.h"
#include "gui/screen.h"
#include "state/briselstate.h"

#include <cstdint>

// The position the form fills for the hatch being entered.
extern BriselPanelInfoItem briseluserentry_panelinfo;
// Diagnosis: 1000 traces the mode of every handler; 3 to 999 their entry
// and exit.
extern int briseluserentry_verbose;

// The maker prefix that starts a new certificate number (a build setting:
// three upper-case letters).
extern const char* const brisel_certificate_prefix;

void BriselUserEntry_CreateMenu(int mode);
int BriselUserEntry_GetCurrentMode();
void BriselUserEntry_HandleBtnEnter();
void BriselUserEntry_HandleBtnFunction1();
void BriselUserEntry_HandleBtnFunction2();
void BriselUserEntry_HandleBtnFunction3();
void BriselUserEntry_HandleBtnUp();
void BriselUserEntry_HandleBtnDown();
void BriselUserEntry_HandleBtnLeft();
void BriselUserEntry_HandleBtnRight();

// The emitter position is confirmed: the position the form filled becomes
// current and its panel info row is written; a proposal is dropped.
void BriselUserEntry_CreatePanelInfo();
// The hold and hatch entry (mode 4) starts from this position instead of
// the current one, until an emitter position is confirmed or the proposal
// is dropped: the current position stays as it is meanwhile.
void BriselUserEntry_ProposePosition(int32_t hold, int32_t hatch, int32_t subhatch, int32_t panels);
void BriselUserEntry_DropProposal();
void BriselUserEntry_PrintPosition();
void BriselUserEntry_TraceMode(const char* file, const char* function, int line, int mode);
// Runs before the form is left by F1 in modes 0, 3, 4, 7 and 12 and after
// an operator is deleted; nothing to do.
void BriselUserEntry_Leave();

// Drawing: a cell of the field on show (clearOnly: only cleared), a date
// field (0 day, 1 month, 2 year) of the form's date, the two-digit number
// of modes 5 and 6, a whole text cell by cell from cell 1.
void BriselUserEntry_DrawCell(char character, int position, bool highlight, bool clearOnly);
void BriselUserEntry_DrawDateField(int value, int field, bool highlight, bool clearOnly);
void BriselUserEntry_DrawNumber(int value, bool highlight, bool clearOnly);
void BriselUserEntry_DrawString(const char* text);
// Called by no screen: "YES" or "NO" at x 61 on the field row; a
// placeholder text into structure 257's variable (0, 1, 2; else "Unknown").
void BriselUserEntry_DrawYesNo(bool isYes, bool highlight, bool clearOnly);
void BriselUserEntry_SetPlaceholderText(int index);

// Everything back to its start-up value.
void BriselUserEntry_Reset();

extern const ScreenRecord brisel_user_entry_screen;
