// popup.cpp: timed pop-ups and the question boxes.
#include "gui/popup.h"

#include "board/board.h"
#include "core/event.h"
#include "display/font.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/lowbattery.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "design_ids.h"

#include <cstring>

namespace {

constexpr uint64_t ANSWER_POLL_US = 10000;

// The picture the last timed pop-up presented (NO_PICTURE none).
constexpr uint16_t NO_PICTURE = 0xFFFF;
struct PopupState {
    uint16_t picture = NO_PICTURE;
};
PopupState popup;

enum class Timers { Kept, Saved };
enum class Draw { Now, AtNextRedraw };

void show_popup(uint16_t structure, uint32_t ms, Timers timers, Draw draw, EventCallback close)
{
    if (timers == Timers::Saved) {
        save_events();
        (void)stop_all_events();
    }
    GuiLib_PresentStructure(structure, 0, 1);
    popup.picture = structure;
    if (draw == Draw::Now) {
        GuiLib_RefreshScreen();
    }
    (void)start_event(EVENT_POPUP, ms, 0, close);
}

void hatch_popup(uint16_t structure, Draw draw) { show_popup(structure, 2000, Timers::Saved, draw, Popup_Close); }

// Waits in a key loop of its own until F2 or Enter has been pressed.
void wait_for_answer()
{
    questionYes = 0;
    questionNo = 0;
    while (questionYes == 0 && questionNo == 0 && exit_flag == 0) {
        key_press_check();
        board_sleep_us(ANSWER_POLL_US);
    }
}

}  // namespace

void Popup_Reset() { popup = PopupState{}; }

bool Popup_OnShow()
{
    return popup.picture != NO_PICTURE && GuiLib_CurrentStructure == popup.picture && event_repeat_mark(EVENT_POPUP);
}

void Popup_Stored() { show_popup(GuiStruct_PopupStored, 1000, Timers::Saved, Draw::Now, Popup_Close); }
void Popup_AnswerNo() { show_popup(GuiStruct_PopupAnswerNo, 1000, Timers::Kept, Draw::Now, Popup_Close); }
void Popup_NoRoute() { show_popup(GuiStruct_PopupNoRoute, 1000, Timers::Saved, Draw::Now, Popup_Close); }
void Popup_BatteryLow() { show_popup(GuiStruct_PopupBatteryLow, 2000, Timers::Saved, Draw::Now, LowBattery_Close); }
void Popup_BatteryEmpty()
{
    GuiLib_PresentStructure(GuiStruct_PopupBatteryEmpty, 0, 1);
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_BATTERY_EMPTY, 3000, 0, shutdown_system);
}
void Popup_ConfirmShutdown()
{
    show_popup(GuiStruct_PopupConfirmShutdown, 3000, Timers::Saved, Draw::Now, Popup_Close);
}

void Popup_ShowWithTimersSaved(uint16_t structure, uint32_t ms, EventCallback close)
{
    show_popup(structure, ms, Timers::Saved, Draw::Now, close);
}

void BriselPopup_TakeOhvFirst() { hatch_popup(GuiStruct_PopupTakeOhvFirst, Draw::Now); }
void BriselPopup_StoredOpenHatchOut() { hatch_popup(GuiStruct_PopupStoredOpenHatchOut, Draw::Now); }
void BriselPopup_StoredVentilo() { hatch_popup(GuiStruct_PopupStoredVentilo, Draw::AtNextRedraw); }
void BriselPopup_StoredLoadingPort() { hatch_popup(GuiStruct_PopupStoredLoadingPort, Draw::AtNextRedraw); }
void BriselPopup_StoredType8() { hatch_popup(GuiStruct_PopupStoredType8, Draw::Now); }
void BriselPopup_PanelExists() { hatch_popup(GuiStruct_PopupPanelExists, Draw::AtNextRedraw); }
void BriselPopup_OperatorExists() { hatch_popup(GuiStruct_PopupOperatorExists, Draw::AtNextRedraw); }
void BriselPopup_StoredLinearLeak() { hatch_popup(GuiStruct_PopupStoredLinearLeak, Draw::Now); }
void BriselPopup_StoredSpotLeak() { hatch_popup(GuiStruct_PopupStoredSpotLeak, Draw::Now); }
void BriselPopup_StoredOpenHatchIn() { hatch_popup(GuiStruct_PopupStoredOpenHatchIn, Draw::Now); }
void BriselPopup_StoredDrain() { hatch_popup(GuiStruct_PopupStoredDrain, Draw::Now); }
void BriselPopup_SamePanel() { hatch_popup(GuiStruct_PopupSamePanel, Draw::Now); }

void Popup_WrongEndpointType()
{
    show_popup(GuiStruct_PopupWrongEndpointType, 2000, Timers::Kept, Draw::Now, PopupNodeTree_Close);
}
void Popup_Structure113()
{
    show_popup(GuiStruct_PopupStructure113, 2000, Timers::Kept, Draw::Now, PopupNodeTree_Close);
}
void Popup_MultiChildNode()
{
    show_popup(GuiStruct_PopupMultiChildNode, 2000, Timers::Kept, Draw::Now, PopupNodeTree_Close);
}

void PopupNodeTree_Close()
{
    (void)stop_event(EVENT_POPUP);
    (void)Screen_Open(NodeTreeMenu, 0);
}

void Popup_Dismiss()
{
    if (event_callback(EVENT_POPUP) == LowBattery_Close) {
        LowBattery_Dismiss();
        return;
    }
    if (event_callback(EVENT_POPUP) != Popup_Close)
        return;
    (void)stop_event(EVENT_POPUP);
    restore_events();
    Gui_PowerOnDownRequest(0);
}

void Popup_Close()
{
    (void)stop_event(EVENT_POPUP);
    restore_events();
    Gui_PowerOnDownRequest(0);
    BackToOldMenu();
}

namespace {

// The width a line of the question box holds in its font (from x 2 to 125:
// a clear column inside the frame on either side).
constexpr int QUESTION_LINE_WIDTH = 124;

// Lines first and first + 1: the text whole where it fits the line, else
// its start up to the last blank that leaves a start which fits, and the
// rest below (a text without such a blank whole on the first line).
void set_broken_lines(int first, const char* text)
{
    const GuiFontRecord* f = GuiLib_FontRecord(GuiFont_Message);
    char start[INFOSCREEN_LINE_SIZE];
    const size_t length = strnlen(text, sizeof start - 1);
    memcpy(start, text, length);
    start[length] = '\0';
    size_t cut = length;
    if (f != nullptr)
        while (cut > 0 && GuiLib_TextWidthPixels(start, f, GuiLib_PS_ON) > QUESTION_LINE_WIDTH) {
            do
                --cut;
            while (cut > 0 && text[cut] != ' ');
            start[cut] = '\0';
        }
    if (cut == 0) {
        InfoScreen_SetLine(first, text);
        InfoScreen_SetLine(first + 1, "");
        return;
    }
    size_t rest = cut;
    while (text[rest] == ' ')
        ++rest;
    InfoScreen_SetLine(first, start);
    InfoScreen_SetLine(first + 1, text + rest);
}

}  // namespace

// Yes gives the timers back and opens the narrative list of the node.
void Popup_Question(const char* text1, const char* text2, int64_t node)
{
    nav.menu = QuestionMenu;
    (void)stop_event(EVENT_POPUP);
    save_events();
    (void)stop_all_events();
    InfoScreen_SetLine(3, text1);
    set_broken_lines(4, text2);
    GuiLib_PresentStructure(GuiStruct_Question, 0, 1);
    // The keys drawn into the question's picture: it goes to the panel
    // whole, in one transfer.
    FunctionMenu_PutIcons(FKEYS_QUESTION);
    GuiLib_RefreshScreen();
    wait_for_answer();
    if (questionYes) {
        restore_events();
        (void)Screen_Open(NarrativeListMenu, node);
    } else if (questionNo)
        Popup_AnswerNo();
}

void Popup_WaitAnswer()
{
    nav.menu = QuestionMenu;
    save_events();
    (void)stop_all_events();
    GuiLib_PresentStructure(GuiStruct_QuestionWait, 0, 1);
    GuiLib_RefreshScreen();
    wait_for_answer();
    restore_events();
}
