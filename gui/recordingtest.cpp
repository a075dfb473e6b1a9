// recordingtest.cpp: the recording test screen.
#include "gui/recordingtest.h"

#include "design_ids.h"
#include "display/guivar.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/recording.h"
#include "gui/battery.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/systeminfo.h"
#include "gui_vars.h"

#include <cstdio>

// Runs two kinds of recording through acadc_record_log: repeated loops without a file that check
// the sample counters, and a single wave file with its progress on screen. Both first take over
// the shared recording_hooks and hold rawrec_busy at 1 during the call, which keeps
// RecordingTest_Leave from leaving. Settings and results live in the GuiVar_ variables, so the
// code changes those and then refreshes the screen.
int rawrec_state = 0;
int rawrec_busy = 0;

namespace {

constexpr int LENGTH_MIN = 1, LENGTH_MAX = 10;
constexpr int FILE_MIN = 1, FILE_MAX = 99;
constexpr int FIELD_LENGTH = 0, FIELD_FILE = 1;
constexpr int RECORD_NO_FILE_MODE = 2;
constexpr const char* CARD_FILE = "/mnt/mmc/testwave%d.wav";

struct RecordingTest {
    int loops_run = 0;
};
RecordingTest test;

// Hook called by the recording loop. StartRecordingTest compares these same two variables after
// each loop, so they decide the test as well as feed the display.
void counts(uint32_t recorded, uint32_t requested)
{
    GuiVar_RecCountRecorded = recorded;
    GuiVar_RecCountRequested = requested;
}

// What the screen sets of the recording loop before it records.
void own_the_loop()
{
    // Starts from empty hooks, so none set by an earlier user of the recording loop stays active.
    recording_hooks = RecordingHooks{};
    recording_hooks.counts = counts;
    recording_hooks.menu = RecordingTestMenu;
}

// Forces the length into range: 0 becomes 1 and 25 becomes 10.
void clamp_length()
{
    if (GuiVar_RecLength < LENGTH_MIN)
        GuiVar_RecLength = LENGTH_MIN;
    if (GuiVar_RecLength > LENGTH_MAX)
        GuiVar_RecLength = LENGTH_MAX;
}

void show_progress(const char* format, int percent)
{
    // The printed name is fixed, so rawrec_store_logging's lines also appear under rawrec_logging.
    printf("%s: prefix=%d length=%d\n", "rawrec_logging", GuiVar_RecFileNumber, GuiVar_RecLength);
    // Sized like the target, so snprintf cuts a long text to what GuiVar_RecProgress can hold.
    char text[sizeof GuiVar_RecProgress];
    snprintf(text, sizeof text, format, percent);
    guivar_set_text(GuiVar_RecProgress, text);
    GuiLib_RefreshScreen();
}

}  // namespace

int RecordingTest_LoopsRun() { return test.loops_run; }

void RecordingTest_Reset()
{
    test = RecordingTest{};
    rawrec_state = 0;
    rawrec_busy = 0;
}

void RecordingTest_CreateMenu()
{
    // Done before the picture is presented, so it never shows a length out of range.
    clamp_length();
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_RecordingTest, -1, 1);
    nav.menu = RecordingTestMenu;
    GuiLib_RefreshScreen();
}

void StartRecordingTest()
{
    printf("\nPARA: %s\n\n", __func__);
    acadc_set_samplerate(RECORDING_TEST_RATE);
    own_the_loop();
    rawrec_busy = 1;
    test.loops_run = 0;
    for (int loop = 0; loop < RECORDING_TEST_LOOPS; ++loop) {
        // Cleared for each loop, so the comparison below cannot see counts from the loop before.
        GuiVar_RecCountRecorded = GuiVar_RecCountRequested = 0;
        (void)acadc_record_log(RECORDING_TEST_SAMPLES, nullptr, RECORD_NO_FILE_MODE);
        ++test.loops_run;
        // Counts from 0: after a full run the screen shows 19 while loops_run is 20.
        GuiVar_RecLoopNumber = static_cast<uint16_t>(loop);
        GuiLib_RefreshScreen();
        // One lost sample is enough to stop: 255999 recorded against 256000 requested ends the
        // test, and the differing counts stay in the variables.
        if (GuiVar_RecCountRecorded != GuiVar_RecCountRequested)
            break;
    }
    rawrec_busy = 0;
}

void IncrementRawRecording()
{
    // The cursor field picks the value to step. At its limit a value stays put and does not wrap,
    // so a length of 10 remains 10.
    const int field = GuiLib_ActiveCursorFieldNo;
    if (field == FIELD_LENGTH) {
        if (GuiVar_RecLength < LENGTH_MAX)
            ++GuiVar_RecLength;
    } else if (field == FIELD_FILE) {
        if (GuiVar_RecFileNumber < FILE_MAX)
            ++GuiVar_RecFileNumber;
    } else {
        printf("%s: unknown selection %d\n", __func__, field);
    }
    GuiLib_RefreshScreen();
}

void DecrementRawRecording()
{
    const int field = GuiLib_ActiveCursorFieldNo;
    if (field == FIELD_LENGTH) {
        if (GuiVar_RecLength > LENGTH_MIN)
            --GuiVar_RecLength;
    } else if (field == FIELD_FILE) {
        if (GuiVar_RecFileNumber > FILE_MIN)
            --GuiVar_RecFileNumber;
    } else {
        printf("%s: unknown selection %d\n", __func__, field);
    }
    GuiLib_RefreshScreen();
}

void rawrec_start_recording()
{
    if (nav.menu != RecordingTestMenu)
        return;
    clamp_length();
    if (GuiVar_RecFileNumber < FILE_MIN)
        GuiVar_RecFileNumber = FILE_MIN;
    printf("%s: prefix=%d length=%d\n", __func__, GuiVar_RecFileNumber, GuiVar_RecLength);
    guivar_set_text(GuiVar_RecProgress, "0%");
    GuiLib_RefreshScreen();
    // The longest name in range, with file number 99, takes 23 characters plus the terminator.
    char file[40];
    snprintf(file, sizeof file, CARD_FILE, GuiVar_RecFileNumber);
    own_the_loop();
    // Set only around this recording and put back to the no-op afterwards, so other recordings do
    // not draw progress on this screen.
    acadc_progress_callback = rawrec_logging;
    rawrec_busy = 1;
    // Rate times seconds: at 128000 Hz, where StartRecordingTest leaves the converter, a length of
    // 3 asks for 384000 samples.
    const uint32_t samples = static_cast<uint32_t>(acadc_get_samplerate()) * GuiVar_RecLength;
    (void)acadc_record_log(samples, file, RECORD_WAVE);
    rawrec_busy = 0;
    acadc_progress_callback = acadc_progress_noop;
}

void rawrec_logging(int percent) { show_progress("%d%%", percent); }
void rawrec_store_logging(int percent) { show_progress("storing %d%%", percent); }

void RecordingTest_HandleStart()
{
    if (rawrec_state == 3)
        rawrec_start_recording();
}

void RecordingTest_Leave()
{
    // While a recording runs the call does nothing; the request is not kept for later.
    if (rawrec_busy == 0)
        BatteryMenu_CreateMenu();
}

namespace {

void open_test(int64_t) { RecordingTest_CreateMenu(); }

}  // namespace

extern const ScreenRecord recording_test_screen = {
    .menu = RecordingTestMenu,
    .name = "RecordingTestMenu",
    .keys = {.left = SystemInfo_Open, .f2 = StartRecordingTest},
    .open = open_test,
    .redraw = RecordingTest_CreateMenu,
};
