// A sensor swapped for another on the same socket, through the whole
// program on the simulated board: whatever the two sensors' classes (a
// smart sensor for another smart one included, told apart by the type in
// its memory), the socket reads empty for one cycle, so that the screen of
// the sensor gone is left for the internal sensor's, and the new sensor is
// identified in the next cycle and its screen opens: the screen it opens
// when plugged alone, named after it.  A swap with the socket empty for
// less than a cycle is the same swap.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/layout_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "design_ids.h"

namespace {

// 40 dBuV at the internal sensor and at the sockets; 1 g at an
// accelerometer with its supply.
const std::string SIGNALS = "signal 1 dbuv 40 39000\nsignal 2 dbuv 40 39000\nsignal 3 dbuv 40 39000\n"
                            "signal 3 sine 0.1 160\ndc_input 0x04 2.18\n";
constexpr double PLUGGED_AT = 2.0;
constexpr double SWAPPED_AT = 4.0;
// Two detection cycles with a smart sensor's identification, and the
// screen's first read-out.
constexpr double SETTLED = 1.5;

// The channel bar's name, left of the status line's date: the rows of the
// sensor's name (or of the not-on-this-socket picture's top).
bool same_name(const std::array<uint8_t, 1024>& a, const std::array<uint8_t, 1024>& b)
{
    for (int y = 0; y <= 9; ++y)
        for (int x = 0; x <= 84; ++x)
            if (panel_pixel(a, x, y) != panel_pixel(b, x, y))
                return false;
    return true;
}

// The internal sensor's mark boxed in the channel bar: the internal
// ultrasound screen.
bool internal_screen(const LayoutFrame& f)
{
    return f.shown.count(GuiStruct_SensorUsScreen) && picture_dark_pixels(f.picture, 0, 10, 4, 17) > 20;
}

// The picture of a sensor plugged alone into a socket, once per sensor.
const LayoutFrame& plugged_alone(int socket, const std::string& sensor)
{
    static std::map<std::string, LayoutFrame> pictures;
    const std::string key = std::to_string(socket) + sensor;
    auto found = pictures.find(key);
    if (found != pictures.end())
        return found->second;
    InstrumentRun run;
    run.root = test_root("swap-alone-" + key);
    const std::string frames = run.root + "/layout-frames.bin";
    run.scenario = "layout_record_file " + frames + "\n" + SIGNALS + std::to_string(PLUGGED_AT) + " set plug " +
        std::to_string(socket) + " " + sensor + "\n";
    run.until_s = PLUGGED_AT + SETTLED + 0.5;
    run_instrument(run);
    LayoutFrame last;
    for (const LayoutFrame& f : layout_frames(frames))
        if (f.time_s <= PLUGGED_AT + SETTLED)
            last = f;
    return pictures[key] = last;
}

struct Swap {
    int socket;
    const char* first;
    const char* then;
    uint16_t after;  // the structure on show after the swap
    double gap_s;  // the socket empty between the two; 0: swapped at once
    bool through_internal;  // the internal screen between the two sensors' screens
    // Swapped on the internal temperature screen, which F1 twice opens from
    // the first sensor's screen (the internal ultrasound screen first).
    bool on_temperature = false;
};

TEST(SensorSwap, TheNewSensorsScreenOpensAfterTheSocketReadsEmptyForACycle)
{
    const Swap swaps[] = {
        // Socket 2: humidity, mass flow, ultrasound (smart and resistor
        // coded) and sonar screens, and a sensor the socket does not take.
        {2, "humidity", "flenvo5qal3", GuiStruct_MassFlowScreen, 0, true},
        {2, "humidity", "flenvo5qal3", GuiStruct_MassFlowScreen, 0.05, true},
        {2, "flenvo5qal3", "humidity", GuiStruct_HumidityScreen, 0, true},
        {2, "orvask7", "humidity", GuiStruct_HumidityScreen, 0, true},
        {2, "orvask7", "kembli7", GuiStruct_SensorUsScreen, 0, true},
        {2, "humidity", "sonvek54", GuiStruct_SensorUsScreen, 0, true},
        {2, "sonar", "flenvo5", GuiStruct_MassFlowScreen, 0, true},
        {2, "sonvek54", "sonar", GuiStruct_SonarScreen, 0, true},
        {2, "sonvek54", "sonvek53", GuiStruct_SensorUsScreen, 0, true},
        {2, "flenvo5qal3", "dweln78", GuiStruct_SensorNotOnSocket2, 0, true},
        {2, "sonar", "zintar5", GuiStruct_SensorNotOnSocket2, 0, true},
        // From a sensor the socket does not take: its picture stays until
        // the new sensor is identified, whose screen then opens.
        {2, "dweln78", "orvask7", GuiStruct_SensorUsScreen, 0, false},
        {2, "zintar5", "sonvek54", GuiStruct_SensorUsScreen, 0, false},
        // Socket 3: ultrasound, accelerometer, trigger and humidity screens.
        {3, "dweln58", "accelerometer", GuiStruct_SensorAccelScreen, 0, true},
        {3, "accelerometer", "dweln58", GuiStruct_SensorUsScreen, 0, true},
        {3, "accelerometer", "zintar5", GuiStruct_TriggerScreen, 0, true},
        {3, "zintar5", "accelerometer", GuiStruct_SensorAccelScreen, 0, true},
        {3, "accelerometer", "humidity", GuiStruct_HumidityScreen, 0, true},
        {3, "humidity", "accelerometer", GuiStruct_SensorAccelScreen, 0, true},
        {3, "humidity", "gorvel4", GuiStruct_SensorUsScreen, 0, true},
        {3, "sonvek57", "dweln58", GuiStruct_SensorUsScreen, 0, true},
        // The internal temperature screen, the first sensor still plugged.
        {2, "orvask7", "humidity", GuiStruct_HumidityScreen, 0, true, true},
        {2, "sonvek54", "flenvo5", GuiStruct_MassFlowScreen, 0, true, true},
        {3, "humidity", "accelerometer", GuiStruct_SensorAccelScreen, 0, true, true},
    };
    for (const Swap& s : swaps) {
        const std::string socket = std::to_string(s.socket);
        const std::string name = std::string(s.first) + "-" + s.then + "-" + socket + (s.gap_s > 0 ? "-gap" : "") +
            (s.on_temperature ? "-temperature" : "");
        SCOPED_TRACE(name);
        InstrumentRun run;
        run.root = test_root("swap-" + name);
        const std::string frames_path = run.root + "/layout-frames.bin";
        run.scenario = "layout_record_file " + frames_path + "\n" + SIGNALS + std::to_string(PLUGGED_AT) +
            " set plug " + socket + " " + s.first + "\n";
        if (s.on_temperature)
            run.scenario +=
                "ir_temperature 25.0\n" + key_stroke(PLUGGED_AT + 0.8, "F1") + key_stroke(PLUGGED_AT + 1.4, "F1");
        if (s.gap_s > 0)
            run.scenario += std::to_string(SWAPPED_AT) + " set plug " + socket + " off\n";
        run.scenario += std::to_string(SWAPPED_AT + s.gap_s) + " set plug " + socket + " " + s.then + "\n";
        run.until_s = SWAPPED_AT + SETTLED + 0.5;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<LayoutFrame> frames = layout_frames(frames_path);
        // The last pictures flushed before the swap and by the time the
        // new sensor's screen has settled.
        const LayoutFrame* before = nullptr;
        const LayoutFrame* after = nullptr;
        bool internal_between = false;
        for (const LayoutFrame& f : frames) {
            if (f.time_s <= SWAPPED_AT)
                before = &f;
            if (f.time_s <= SWAPPED_AT + SETTLED)
                after = &f;
            if (f.time_s > SWAPPED_AT && f.time_s <= SWAPPED_AT + SETTLED)
                internal_between = internal_between || internal_screen(f);
        }
        if (before == nullptr || after == nullptr) {
            ADD_FAILURE() << "no picture";
            continue;
        }
        // The first sensor's screen was on show, or the temperature screen.
        if (s.on_temperature)
            EXPECT_TRUE(before->shown.count(GuiStruct_InternalTempScreen));
        else
            EXPECT_TRUE(same_name(before->picture, plugged_alone(s.socket, s.first).picture));
        // The new sensor's screen, named after it, as when plugged alone.
        EXPECT_TRUE(after->shown.count(s.after)) << "structure " << s.after << " not on show";
        EXPECT_TRUE(same_name(after->picture, plugged_alone(s.socket, s.then).picture));
        EXPECT_EQ(internal_between, s.through_internal);
    }
}

}  // namespace
