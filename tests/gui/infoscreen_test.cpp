// The message box, the timed pop-ups and the question boxes, on the main
// loop with key records on virtual time.
#include "gui/notices.h"
#include "core/event.h"
#include "gui/popup.h"
#include "gui/frame_fixture.h"

namespace {

using MessageBox = FrameTest;

// The invalid-board notice is a screen that the box can return to.
void notice_then_box(int stay)
{
    // The order matters: the box goes back to the screen that was on show when it opened. With
    // stay 0 it closes itself after 350 ms, with stay 1 it waits for a key.
    InvalidPcb_CreateMenu();
    InfoScreen_CreateMessageMenu("Stored", "under node 12", "", "", "", "", stay);
}

// Filled by timed callbacks, which capture nothing and so need storage outside the test. The array
// is shared between tests, so a test may read only the entries its own callbacks have written.
MenuId sampled[4];

TEST_F(MessageBox, ClosesAfter350MsAndRecreatesTheRecordedScreenOnce)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { notice_then_box(0); });
    (void)start_event(EVENT_TEMPERATURE, 840, 1, [] { sampled[0] = nav.menu; });
    (void)start_event(EVENT_CONNECTION_RETURN, 870, 1, [] { sampled[1] = nav.menu; });
    // The box opens at 500 ms and closes at 850 ms, so the samples at 840 and 870 ms lie just
    // before and just after the close.
    std::string out = run("2.0 signal INT\n");
    EXPECT_EQ(sampled[0], InfoMenu);
    EXPECT_EQ(sampled[1], InvalidPCB);
    EXPECT_EQ(count_of(out, "BackToOldMenu: back to invalid PCB menu.\n"), 1u);
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(compare_golden("frame_invalid_pcb_notice"), "");
}

TEST_F(MessageBox, ShowsItsLinesCentred)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { notice_then_box(1); });
    // The run ends 500 ms after the opening, past the 350 ms of the automatic close, so the box is
    // on show only because of stay 1.
    run("1.0 signal INT\n");
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_EQ(compare_golden("frame_message_box"), "");
}

TEST_F(MessageBox, AKeyBeforeTheAutomaticCloseClosesItOnlyOnce)
{
    // The pending automatic close is stopped with the box: the screen
    // returned to is not re-created a second time.
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { notice_then_box(0); });
    // ENTER at 0.6 s comes before the automatic close due at 0.85 s. The run goes on to 2.0 s so
    // that a close left pending would have time to print a second line.
    std::string out = run("0.6 ENTER\n2.0 signal INT\n");
    EXPECT_EQ(count_of(out, "BackToOldMenu: back to invalid PCB menu.\n"), 1u);
    EXPECT_EQ(nav.menu, InvalidPCB);
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
}

TEST_F(MessageBox, AKeyCloseLeavesAnotherPopupsCloseOnTheSharedSlot)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        // With stay 1 the box does not close itself, so the timer started next on EVENT_POPUP
        // stands for another pop-up. It is due at 5.5 s, after the end of the run, and can be
        // missing only if the key stopped it.
        notice_then_box(1);
        (void)start_event(EVENT_POPUP, 5000, 0, [] {});
    });
    run("0.6 ENTER\n2.0 signal INT\n");
    EXPECT_EQ(nav.menu, InvalidPCB);
    EXPECT_TRUE(sim_event_slot_running(EVENT_POPUP));
}

TEST_F(MessageBox, SixthRightClosesAndTheCountStartsAgainForTheNextBox)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { notice_then_box(1); });
    (void)start_event(EVENT_TEMPERATURE, 1550, 1, [] { sampled[0] = nav.menu; });
    (void)start_event(EVENT_CONNECTION_RETURN, 1650, 1, [] { sampled[1] = nav.menu; });
    (void)start_event(EVENT_LIST_FLAG, 2000, 1, [] { InfoScreen_CreateMessageMenu("again", "", "", "", "", "", 1); });
    // Five presses by 1.4 s leave the box open at the 1.55 s sample; the sixth at 1.6 s closes it
    // before the sample at 1.65 s. The second box opens at 2.0 s and gets only five.
    std::string out = run("1.0 RIGHT\n1.1 RIGHT\n1.2 RIGHT\n1.3 RIGHT\n1.4 RIGHT\n1.6 RIGHT\n"
                          "2.1 RIGHT\n2.2 RIGHT\n2.3 RIGHT\n2.4 RIGHT\n2.5 RIGHT\n3.0 signal INT\n");
    EXPECT_EQ(sampled[0], InfoMenu);
    EXPECT_EQ(sampled[1], InvalidPCB);
    EXPECT_EQ(nav.menu, InfoMenu);  // five presses on the second box
    // 5 and not 11: a count carried over from the first box would close the second one too early.
    EXPECT_EQ(infoscreen_right_count, 5u);
}

TEST_F(MessageBox, LinesAreCutTo99Characters)
{
    // Without a space the text is not broken at the panel's width, so the cut alone decides its
    // length.
    std::string longer(150, 'x');
    InfoScreen_CreateMessageMenu(longer.c_str(), "", "", "", "", "", 1);
    EXPECT_EQ(std::string(GuiVar_InfoScreenLine1), std::string(99, 'x'));
}

// Lines that fit the panel are the box's lines as given (none for a null
// line); a wider one is broken at its spaces and the lines after it move
// down (empty lines at the end giving way), as long as all of them still
// have a line of the box; a wider line without a space stays whole.
TEST_F(MessageBox, LinesWiderThanThePanelAreBrokenAtTheirSpaces)
{
    const char* wide = "Measurement could not be stored under this node";
    const char* unbroken = "Measurementcouldnotbestoredunderthisnode";
    struct Case {
        // An entry may be null as well as empty; both show as nothing between two bars.
        const char* given[INFOSCREEN_LINES];
        const char* shown;  // the six lines, each after a bar
    };
    const Case cases[] = {
        {{"", "", "Loading nodes", "", "", ""}, "|||Loading nodes|||"},
        {{"Stored", nullptr, "under node 12", nullptr, "", "x"}, "|Stored||under node 12|||x"},
        {{wide, "node 12", "", "", "", ""}, "|Measurement could not be|stored under this node|node 12|||"},
        {{unbroken, "node 12", "", "", "", ""}, "|Measurementcouldnotbestoredunderthisnode|node 12||||"},
        {{"a", "b", "c", "d", wide, ""}, "|a|b|c|d|Measurement could not be|stored under this node"},
        {{"a", "b", "c", "d", wide, "f"}, "|a|b|c|d|Measurement could not be stored under this node|f"},
    };
    for (const Case& c : cases) {
        // The boxes open one after another without being closed, so a short case also shows that
        // text of the case before is overwritten, empty lines included.
        InfoScreen_CreateMessageMenu(c.given[0], c.given[1], c.given[2], c.given[3], c.given[4], c.given[5], 1);
        std::string shown;
        for (char* line : InfoScreenLines)
            shown += std::string("|") + line;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(nav.menu, InfoMenu);
    }
}

TEST_F(MessageBox, DebugLevelsPrintTheLinesAndTheLeave)
{
    infoscreen_debug_level = 2;
    std::string out = printed([] {
        InfoScreen_CreateMessageMenu("a", "b", "c", "d", "e", "f", 1);
        InfoScreen_ExitMenu();
    });
    // Put back because the level is a global that later tests would inherit.
    infoscreen_debug_level = 0;
    EXPECT_TRUE(has(out, "InfoScreen_CreateMessageMenu: line1: a.\n"));
    EXPECT_TRUE(has(out, "InfoScreen_CreateMessageMenu: line6: f.\n"));
    EXPECT_TRUE(has(out, "InfoScreen_ExitMenu: exiting.\n"));
}

// The parameter is a key's name as the lines for run() spell it, so every key gets a test of its
// own with a fresh fixture.
class MessageBoxKey : public FrameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MessageBoxKey, ClosesTheBox)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { notice_then_box(1); });
    std::string out = run(std::string("1.0 ") + GetParam() + "\n2.0 signal INT\n");
    EXPECT_EQ(nav.menu, InvalidPCB) << GetParam();
    EXPECT_EQ(count_of(out, "BackToOldMenu: back to invalid PCB menu.\n"), 1u);
    // This matters for ON, which asks for a shutdown elsewhere: over the box it must do no more
    // than close it.
    EXPECT_EQ(exit_confirm, 0);
}

// RIGHT is left out because it takes six presses to close the box.
INSTANTIATE_TEST_SUITE_P(EveryKeyButRight, MessageBoxKey,
                         ::testing::Values("F1", "F2", "F3", "SAVE", "MEASURE", "UP", "DOWN", "LEFT", "ENTER", "ON"));

// ---- Timed pop-ups ----------------------------------------------------------------

using Popups = FrameTest;

TEST_F(Popups, StoredStopsTheReadOutForOneSecond)
{
    static int ticks;
    // A static keeps its value when the test is repeated in one process, so it is cleared here.
    ticks = 0;
    (void)start_event(EVENT_READOUT, 100, 0, [] { ++ticks; });
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        // Names the screen the pop-up goes back to when it closes; the notice itself has not been
        // opened here.
        set_return_menu(InvalidPCB, 0);
        Popup_Stored();
    });
    // Slots 11 and 12 live through stop_all_events: they sample.
    static bool running[2];
    (void)start_event(EVENT_PLAYBACK, 1000, 1, [] { running[0] = sim_event_slot_running(EVENT_READOUT); });
    // The read-out ticks until 0.5 s, stands until the pop-up closes at 1.5 s and then ticks to
    // the end, so the sample at 1.0 s falls inside the stop.
    run("2.0 signal INT\n");
    EXPECT_FALSE(running[0]);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(nav.menu, InvalidPCB);  // the close went back to the recorded screen
    // 20 ticks in two seconds, less the one second the picture stood.
    EXPECT_GE(ticks, 9);
    // About five ticks fall before the stop and five after it; the bounds allow one more or less
    // at the edges.
    EXPECT_LE(ticks, 11);
}

TEST_F(Popups, ConfirmShutdownShowsItsPicture)
{
    // The run stops half a second after the key, with the question still on the display.
    run("1.0 ON\n1.5 signal INT\n");
    EXPECT_EQ(exit_confirm, 1);
    EXPECT_EQ(compare_golden("frame_confirm_shutdown"), "");
}

TEST_F(Popups, HatchTestPopupsSaveTheTimersForTwoSeconds)
{
    (void)start_event(EVENT_UPTIME, 100, 0, [] {});
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { BriselPopup_StoredDrain(); });
    // Opened at 500 ms for two seconds, the pop-up closes at 2500 ms; the samples at 2400 and 2600
    // ms lie on either side.
    static bool running[2];
    (void)start_event(EVENT_PLAYBACK, 2400, 1, [] { running[0] = sim_event_slot_running(EVENT_UPTIME); });
    (void)start_event(EVENT_PLAYBACK_WATCH, 2600, 1, [] { running[1] = sim_event_slot_running(EVENT_UPTIME); });
    run("3.0 signal INT\n");
    EXPECT_FALSE(running[0]);
    EXPECT_TRUE(running[1]);
}

// ---- Question boxes ---------------------------------------------------------------

using Question = FrameTest;

// The state at the moment the question call returns. That call waits inside the callback while
// keys go on arriving, and later events change the menu and the timers again, so these values
// cannot be read after run().
struct Answer {
    uint32_t yes, no;
    bool slot0_running;
    MenuId menu;
};
Answer answer;

TEST_F(Question, F2AnswersYesAfterOtherKeysLeaveItWaiting)
{
    (void)start_event(EVENT_STATUS_LINE, 100, 0, [] {});
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        set_return_menu(InvalidPCB, 0);
        Popup_Question("Alarm on point 12", "Add a narrative?", 12);
        answer = {questionYes, questionNo, sim_event_slot_running(EVENT_STATUS_LINE), nav.menu};
    });
    // The first four keys are no answer and must leave the call waiting; only F2 at 1.2 s ends it.
    std::string out = run("0.7 SAVE\n0.8 UP\n0.9 LEFT\n1.0 MEASURE\n1.2 F2\n2.0 signal INT\n");
    EXPECT_EQ(answer.yes, 1u);
    EXPECT_EQ(answer.no, 0u);
    EXPECT_TRUE(answer.slot0_running);
    // Yes opens the narrative list; without a route database its box.
    EXPECT_EQ(answer.menu, InfoMenu);
    EXPECT_STREQ(GuiVar_InfoScreenLine2, "No messages found");
    // The message box was opened from the question, so the question is the screen it recorded to
    // go back to.
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(QuestionMenu));
    EXPECT_TRUE(has(out, "Gui_HandleBtnSaveDown: unhandled menu Save D case 63 for KBDOWN_MEMSAVE\n"));
}

TEST_F(Question, EnterAnswersNoAndShowsTheNoPictureForOneSecond)
{
    (void)start_event(EVENT_STATUS_LINE, 100, 0, [] {});
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        set_return_menu(InvalidPCB, 0);
        Popup_Question("Alarm", "Add a narrative?", 12);
        answer = {questionYes, questionNo, sim_event_slot_running(EVENT_STATUS_LINE), nav.menu};
    });
    static bool popup_running;
    (void)start_event(EVENT_PLAYBACK, 1500, 1, [] { popup_running = sim_event_slot_running(EVENT_POPUP); });
    // ENTER at 1.0 s puts up the "no" picture until 2.0 s. The sample at 1.5 s sees its timer
    // running, and the end at 3.0 s sees the state after its close.
    run("1.0 ENTER\n3.0 signal INT\n");
    EXPECT_EQ(answer.yes, 0u);
    EXPECT_EQ(answer.no, 1u);
    EXPECT_FALSE(answer.slot0_running);  // the "no" picture keeps them stopped
    EXPECT_TRUE(popup_running);
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));  // its close gave them back
    EXPECT_EQ(nav.menu, InvalidPCB);
}

TEST_F(Question, WaitAnswerRestoresTheTimersOnEitherAnswer)
{
    for (const char* key : {"F2", "ENTER"}) {
        // Called by hand so that the second key starts from a fresh state too, without the first
        // answer or its timers.
        SetUp();
        (void)start_event(EVENT_STATUS_LINE, 100, 0, [] {});
        (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
            Popup_WaitAnswer();
            answer = {questionYes, questionNo, sim_event_slot_running(EVENT_STATUS_LINE), nav.menu};
        });
        run(std::string("1.0 ") + key + "\n2.0 signal INT\n");
        // The sum shows that exactly one of the two flags is set.
        EXPECT_EQ(answer.yes + answer.no, 1u) << key;
        EXPECT_EQ(answer.yes, std::string(key) == "F2" ? 1u : 0u);
        EXPECT_TRUE(answer.slot0_running);
        // Unlike Popup_Question, neither answer leads to another screen here: the question is
        // still on show when the call returns.
        EXPECT_EQ(answer.menu, QuestionMenu);
    }
}

}  // namespace
