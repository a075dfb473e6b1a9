// The recording test screen on the simulated converter: the twenty loops,
// the settings of the card recording and its file.
#include "board/sim/sim.h"
#include "core/event.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "gui/frame_fixture.h"
#include "gui/recordingtest.h"
#include "support/instrument_run.h"

#include <cstdio>

namespace {

// Runs the recording screen against a simulated converter that is fed a sine on channel 1. SetUp
// maps the hardware, selects the channel, sets 8000 samples per second and opens the screen, in
// that order. The tests then call the screen's routines or its keys and read the GuiVar_ counters,
// or inspect the written wave file with soxi. A fatal failure in SetUp skips the test body, but
// TearDown still closes the converter.
class RecordingTestScreen : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        sim_set_reference_volts(5.0);
        ASSERT_EQ(analogcontrol_fpgamap(), 0);
        ASSERT_EQ(acadc_fpgamap(), 0);
        ASSERT_EQ(acadc_select_channel(1), 0);
        acadc_set_samplerate(8000);
        ASSERT_EQ(sim_scenario_text("signal 1 sine 0.5 1000\n"), 0);
        RecordingTest_CreateMenu();
        ASSERT_EQ(nav.menu, RecordingTestMenu);
    }
    void TearDown() override
    {
        (void)acadc_close();
        (void)analogcontrol_fpgaunmap();
    }
    static std::string soxi(const std::string& args) { return command_output("soxi " + args); }
};

TEST_F(RecordingTestScreen, TwentyLoopsWhileTheCountersAgree)
{
    const std::string out = printed(Gui_HandleBtnFuction2Down);
    EXPECT_TRUE(has(out, "\nPARA: StartRecordingTest\n\n")) << out;
    EXPECT_EQ(RecordingTest_LoopsRun(), 20);
    // The number on show counts from 0, so after twenty loops it stands at 19.
    EXPECT_EQ(GuiVar_RecLoopNumber, 19);
    EXPECT_EQ(GuiVar_RecCountRecorded, RECORDING_TEST_SAMPLES);
    EXPECT_EQ(GuiVar_RecCountRequested, RECORDING_TEST_SAMPLES);
    EXPECT_EQ(acadc_get_samplerate(), RECORDING_TEST_RATE) << "the converter stays at 128 kHz";
}

TEST_F(RecordingTestScreen, TheFirstLoopWhoseCountersDifferEndsTheTest)
{
    // Each loop takes 2 s of the board clock; from the fifth loop on the
    // converter stops short of the request.
    ASSERT_EQ(sim_scenario_text("9 set acadc_stall_at 100000\n"), 0);
    (void)printed(StartRecordingTest);
    // Four loops of 2 s are over at 8 s. The stall set at 9 s hits the fifth, which runs from 8 to
    // 10 s and is number 4 on show.
    EXPECT_EQ(RecordingTest_LoopsRun(), 5);
    EXPECT_EQ(GuiVar_RecLoopNumber, 4);
    EXPECT_NE(GuiVar_RecCountRecorded, GuiVar_RecCountRequested);
}

TEST_F(RecordingTestScreen, LengthAndFileNumberStayInTheirRanges)
{
    // Field 0 is the length, from 1 to 10, and field 1 the file number, from 1 to 99. A step at a
    // limit leaves the value alone instead of wrapping.
    struct Case {
        int field;
        int start;
        void (*step)();
        int expected;
    } cases[] = {
        {0, 10, IncrementRawRecording, 10}, {0, 9, IncrementRawRecording, 10}, {0, 1, DecrementRawRecording, 1},
        {0, 5, DecrementRawRecording, 4},   {1, 1, DecrementRawRecording, 1},  {1, 99, IncrementRawRecording, 99},
        {1, 42, IncrementRawRecording, 43},
    };
    for (const Case& c : cases) {
        GuiLib_CursorSelectField(static_cast<int16_t>(c.field));
        // The same two step routines serve both fields and go by the active cursor field, so the
        // cursor has to be placed before the step.
        uint8_t& value = c.field == 0 ? GuiVar_RecLength : GuiVar_RecFileNumber;
        value = static_cast<uint8_t>(c.start);
        c.step();
        EXPECT_EQ(value, c.expected) << c.field << " from " << c.start;
    }
    // With no field active there is nothing to change, and the routine reports the selection
    // instead.
    GuiLib_CursorSelectField(-1);
    EXPECT_TRUE(has(printed(IncrementRawRecording), "IncrementRawRecording: unknown selection -1\n"));
}

TEST_F(RecordingTestScreen, ACardRecordingWritesItsWaveFile)
{
    // Fails at once on a host without the tool, rather than later with an empty answer from soxi.
    ASSERT_EQ(host_tool_missing("soxi", "sox"), "");
    GuiVar_RecFileNumber = 3;
    GuiVar_RecLength = 2;
    const std::string out = printed(rawrec_start_recording);
    EXPECT_TRUE(has(out, "rawrec_start_recording: prefix=3 length=2\n")) << out;
    const std::string file = board_path("/mnt/mmc/testwave3.wav");
    ASSERT_TRUE(file_exists(file));
    EXPECT_EQ(soxi("-r " + file), "8000\n");
    // Two seconds at the 8000 samples per second set in SetUp: 2 * 8000 = 16000.
    EXPECT_EQ(soxi("-s " + file), "16000\n");
    EXPECT_EQ(std::string(GuiVar_RecProgress).back(), '%');
    // The progress hook must be back at its idle function, or later conversions would go on
    // updating this screen.
    EXPECT_EQ(acadc_progress_callback, acadc_progress_noop);
    // Off its screen it does nothing.
    GuiVar_RecFileNumber = 4;
    // Only the screen and the file number differ from the recording above, so the missing file is
    // due to the screen.
    nav.menu = SensorUSMenu;
    (void)printed(rawrec_start_recording);
    EXPECT_FALSE(file_exists(board_path("/mnt/mmc/testwave4.wav")));
}

TEST_F(RecordingTestScreen, LeftOpensTheSystemInformationLeaveTheBatteryScreen)
{
    (void)printed(Gui_HandleBtnArrowLeftDown);
    EXPECT_EQ(nav.menu, SystemInfo1Screen);
    // Left has moved nav.menu away, so the screen is opened again before its leave routine is
    // tried.
    RecordingTest_CreateMenu();
    (void)printed(RecordingTest_Leave);
    EXPECT_EQ(nav.menu, RawBatteryMenu);
    // The start routine records to the card only in its state 3.
    RecordingTest_CreateMenu();
    GuiVar_RecFileNumber = 5;
    GuiVar_RecLength = 1;
    (void)printed(RecordingTest_HandleStart);
    EXPECT_FALSE(file_exists(board_path("/mnt/mmc/testwave5.wav")));
    // Same file number and length as before; the state alone decides whether the file appears.
    rawrec_state = 3;
    (void)printed(RecordingTest_HandleStart);
    EXPECT_TRUE(file_exists(board_path("/mnt/mmc/testwave5.wav")));
}

}  // namespace
