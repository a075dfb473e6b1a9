// fft_screen.cpp: the spectrum screen.
#include "measure/fft_screen.h"

#include "measure/sensorsettings.h"

#include "design_ids.h"
#include "gui_vars.h"

#include "board/board.h"
#include "core/event.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/recording.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/powerdown.h"
#include "store/amplification.h"
#include "measure/extdetect.h"
#include "measure/fft.h"
#include "measure/sensorus_mixer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Runs the spectrum screen as a loop of its own that keeps control until the screen is left.
// Fft_CreateMenu saves the converter settings and timers, sets up the signal chain and enters
// Fft_RunLive, which records block after block; the recording hands each to Fft_ProcessSamples,
// and finished averages come back through Fft_DrawSpectrum. Keys are served between blocks and
// between transform stages, so stopping and amplification changes are left as flags for the loop.
// At the end the saved state is restored first, and only then does the next screen open.
int32_t fft_size = FFT_MIN_POINTS;
int32_t fft_nyquist_hz = 0;
// The bin shown in column 0; column x shows bin fft_band_offset + x.
int32_t fft_band_offset = 0;
uint8_t fft_band_start_khz = 0, fft_band_end_khz = 0;
int32_t fft_cursor_mode = 0;
int32_t fft_second_cursor = 0;
// -1 means not placed; otherwise a screen column, not a bin, so a cursor keeps its column when the
// window moves.
int32_t fft_cursor1 = -1, fft_cursor2 = -1;
int32_t fft_paused = 0;
int32_t fft_running = 0;
int32_t fft_stop_reason = FFT_STOP_EXIT;
int32_t fft_amp_up_request = 0, fft_amp_down_request = 0;

namespace {

constexpr int16_t BAR_BOTTOM = 47, BAR_TOP = 10;
constexpr int32_t WINDOW_STEP = 100;  // bins per Left or Right
constexpr int32_t CURSOR_START = 64;
constexpr int16_t LABEL_X = 92, LABEL_Y = 7;
constexpr uint16_t LABEL_FONT = 3;
constexpr int16_t HOLD_X = 13, HOLD_Y = 55;
constexpr uint64_t IDLE_PASS_US = 10000;  // a pass without a recording sleeps as the main loop's
constexpr uint8_t SET = 1, CLEAR = 0;

// What the loop stops, and what it arms again.
constexpr EventId STOPPED_SLOTS[] = {EVENT_READOUT, EVENT_USB_CHECK, EVENT_DETECTION};
constexpr EventId REARMED_SLOTS[] = {EVENT_USB_CHECK, EVENT_DETECTION};
// What the loop runs itself: the recording of every block stops and
// restarts the timers, so their own periods never end while it runs.
constexpr EventId LOOP_SLOTS[] = {EVENT_STATUS_LINE, EVENT_POWER_DOWN, EVENT_UPTIME, EVENT_BATTERY_EMPTY};

// What start_event needs to arm a stopped timer again.
struct SlotCopy {
    bool armed = false;
    EventCallback callback = nullptr;
    uint32_t period_ms = 0;
    int oneshot = 0;
};

// The loop's own clock for a timer that stays in the event table; due_us is on the scale of
// board_monotonic_us.
struct LoopSlot {
    bool armed = false;
    EventCallback callback = nullptr;
    uint32_t period_ticks = 0;
    uint64_t due_us = 0;
};

// The state of one run of the live loop.
struct LiveRun {
    // Entry i belongs to REARMED_SLOTS[i], and in slots below to LOOP_SLOTS[i], so the sizes and
    // orders must agree.
    SlotCopy rearm[2];
    LoopSlot slots[4];
    int rate_hz = 0;
    int32_t mux = 0;
    // Set while the rate and the multiplexer differ from the saved ones; it makes end_of_loop
    // restore them once.
    bool chain_changed = false;
};
LiveRun live;

SlotCopy copy_of(EventId id)
{
    SlotCopy c;
    c.armed = event_repeat_mark(id);
    c.callback = event_callback(id);
    // The event table counts in ticks of 10 ms, start_event in milliseconds.
    c.period_ms = event_record().period[id] * 10;
    c.oneshot = event_record().oneshot[id];
    return c;
}

// Brings the loop's slots in line with the event table, so timers started, stopped or changed by a
// callback or key take effect here too.
void slots_follow()
{
    const uint64_t now = board_monotonic_us();
    for (size_t i = 0; i < sizeof LOOP_SLOTS / sizeof LOOP_SLOTS[0]; ++i) {
        const EventId id = LOOP_SLOTS[i];
        LoopSlot& s = live.slots[i];
        const bool armed = event_repeat_mark(id) && event_callback(id) != nullptr;
        const uint32_t ticks = event_record().period[id];
        if (!armed) {
            s.armed = false;
            continue;
        }
        // Only a new or changed timer gets a new due time. Renewing it on every pass would push it
        // ahead forever and it would not run.
        if (!s.armed || s.callback != event_callback(id) || s.period_ticks != ticks) {
            s.armed = true;
            s.callback = event_callback(id);
            s.period_ticks = ticks;
            // 100 ticks give 1000000 microseconds, one second; a period of 0 counts as one tick.
            s.due_us = now + 10000ull * (ticks ? ticks : 1);
        }
    }
}

// Starts the period of a loop slot again (the power-down after a key).
void slot_restart(EventId id)
{
    // Marking the slot as unarmed makes slots_follow treat it as new and give it a full period.
    for (size_t i = 0; i < sizeof LOOP_SLOTS / sizeof LOOP_SLOTS[0]; ++i)
        if (LOOP_SLOTS[i] == id)
            live.slots[i].armed = false;
    slots_follow();
}

void run_due_slots()
{
    slots_follow();
    for (size_t i = 0; i < sizeof LOOP_SLOTS / sizeof LOOP_SLOTS[0]; ++i) {
        LoopSlot& s = live.slots[i];
        if (!s.armed || board_monotonic_us() < s.due_us)
            continue;
        // The next due time is set before the call and counted from now, so a long block causes
        // one late call, not several in a row.
        s.due_us = board_monotonic_us() + 10000ull * (s.period_ticks ? s.period_ticks : 1);
        s.callback();
        // The callback may have altered the event table, which the remaining slots must see before
        // they are tested.
        slots_follow();
    }
}

// The keys of the loop and of the transform's stages: a served key re-arms
// the power-down, as in the main loop.
void serve_keys()
{
    if (key_press_check() == 0)
        return;
    trigger_auto_power_down();
    slot_restart(EVENT_POWER_DOWN);
}

bool accelerometer() { return nav.menu == SensorAccelMenu; }

bool spectrum_on_show(MenuId menu) { return nav.menu == menu && nav.smenu == FFTSMenu; }

// The last test holds only for powers of two: 1024 & 1023 is 0, while 1000 & 999 is 992.
bool valid_size(int32_t n) { return n >= FFT_MIN_POINTS && n <= FFT_MAX_POINTS && (n & (n - 1)) == 0; }

// Drawing in CLEAR erases the label only while the band limits still hold the values it was drawn
// with.
void label(uint8_t colour)
{
    char text[16];
    snprintf(text, sizeof text, "%d-%d K", fft_band_start_khz, fft_band_end_khz);
    GuiLib_PutText({.x = LABEL_X, .y = LABEL_Y, .font = LABEL_FONT, .foreground = colour, .background = CLEAR}, text);
}

// With 1024 points at 256 kHz a bin is 250 Hz, so 128 columns from offset 0 give 0-32 K.
void band_limits()
{
    fft_band_start_khz = static_cast<uint8_t>((fft_band_offset * fft_bin_hz()) / 1000);
    fft_band_end_khz = static_cast<uint8_t>(((fft_band_offset + FFT_COLUMNS) * fft_bin_hz()) / 1000);
}

double level_of(int32_t column)
{
    const int32_t bin = fft_band_offset + column;
    // An unplaced cursor at column -1 reads as level 0.
    if (column < 0 || bin < 0 || bin >= FFT_MAX_POINTS)
        return 0.0;
    return fft_average[bin];
}

// The top row of a bar, in signed arithmetic within rows 10 to 47.
int16_t bar_top(double level, double scale)
{
    // Rows count downward, so a higher level gives a smaller y: at scale 0.5, level 40 gives 47 -
    // 20 = 27, and level 80 stops at row 10.
    const double y = BAR_BOTTOM - level * scale;
    if (!(y > BAR_TOP))
        return BAR_TOP;
    if (y >= BAR_BOTTOM)
        return BAR_BOTTOM;
    return static_cast<int16_t>(std::trunc(y));
}

void cursor_line(int32_t column) { GuiLib_DrawLine(column, BAR_BOTTOM, column, BAR_TOP, SET); }

void cursor_readout(int number, int32_t column)
{
    const double v = level_of(column);
    GuiVar_Fft_CursorNumber = static_cast<uint8_t>(number);
    // The display variable has 8 bits, so the level is capped at 255.
    GuiVar_Fft_CursorLevel = static_cast<uint8_t>(v >= 255.0 ? 255 : static_cast<uint32_t>(v));
    // In units of 10 Hz: bin 64 at 195 Hz is 12480 Hz, stored as 1248.
    GuiVar_Fft_CursorFrequency = static_cast<uint16_t>(((fft_band_offset + column) * fft_bin_hz()) / 10);
}

void cursor_distance()
{
    GuiVar_Fft_CursorDistance = static_cast<uint16_t>((std::abs(fft_cursor2 - fft_cursor1) * fft_bin_hz()) / 10);
}

void present_header()
{
    if (fft_cursor_mode == 0) {
        GuiVar_Fft_Amplification = static_cast<int8_t>(SensorUS_GetAmplification());
        GuiVar_Fft_Channel = static_cast<uint8_t>(external_sensor_channel);
        GuiLib_PresentStructure(GuiStruct_FftHeader, -1, 0);
    } else {
        GuiLib_PresentStructure(fft_second_cursor ? GuiStruct_FftTwoCursors : GuiStruct_FftCursor, -1, 0);
    }
}

void hold_text(uint8_t colour)
{
    GuiLib_PutText({.x = HOLD_X, .y = HOLD_Y, .font = LABEL_FONT, .foreground = colour, .background = CLEAR},
                   GuiLib_StructureText(GuiText_Hold));
}

// The window by 100 bins; the label follows.
void move_window(int32_t step)
{
    // Only the lower half of the bins carries levels. With 1024 points, offset 300 plus 100 would
    // reach past bin 511, so the window stops at 384; at 256 points it cannot move.
    const int32_t half = fft_size / 2;
    if (step < 0)
        fft_band_offset = fft_band_offset - WINDOW_STEP < 1 ? 0 : fft_band_offset - WINDOW_STEP;
    else
        fft_band_offset =
            fft_band_offset + WINDOW_STEP + FFT_COLUMNS < half ? fft_band_offset + WINDOW_STEP : half - FFT_COLUMNS;
    // The old label has to be erased before band_limits changes its numbers.
    label(CLEAR);
    band_limits();
    label(SET);
}

// The moving cursor by one column, within columns 0 to 127.
void move_cursor(int32_t step)
{
    // Mode 2 moves the second cursor while the first stays; otherwise the first moves.
    int32_t& moving = fft_cursor_mode == 2 ? fft_cursor2 : fft_cursor1;
    const int32_t other = fft_cursor_mode == 2 ? fft_cursor1 : fft_cursor2;
    if (moving < 0)
        moving = CURSOR_START;
    // Erases the cursor at its old column, but only above the bar, so the bar itself remains.
    const int16_t top = bar_top(level_of(moving), FFT_BAR_SCALE);
    if (top > BAR_TOP)
        GuiLib_DrawLine(moving, top - 1, moving, BAR_TOP, CLEAR);
    moving += step;
    if (moving < 0)
        moving = 0;
    if (moving > FFT_COLUMNS - 1)
        moving = FFT_COLUMNS - 1;
    cursor_line(moving);
    cursor_readout(fft_cursor_mode, moving);
    // The other cursor is drawn again because the erasing above may have hit it when both shared a
    // column.
    if (fft_second_cursor) {
        cursor_line(other);
        cursor_distance();
    }
}

void arrow(int32_t step)
{
    if (fft_cursor_mode == 0)
        move_window(step);
    else
        move_cursor(step);
    GuiLib_RefreshScreen();
}

// Runs after end_of_loop, so the screen it opens finds the converter and timers restored.
void follow_up()
{
    switch (fft_stop_reason) {
    case FFT_STOP_F2:
        IconMenu_CreateMenu(accelerometer() ? MENU_TYPE_ACCEL_SIGNAL : MENU_TYPE_SIGNAL, Icon_Menu_FFT,
                            user_menu_style);
        break;
    case FFT_STOP_POWER: Gui_PowerOnDownRequest(1); break;
    case FFT_STOP_EXIT:
        ExitCurrentMenu();
        CreateMainMenu(Icon_Menu_Return1);
        break;
    case FFT_STOP_F3:
        if (accelerometer())
            SensorSettingsAccelFft_CreateMenu();
        else
            SensorSettingsFft_CreateMenu();
        break;
    default: break;
    }
}

// Back to the chain and the timers as they were before the spectrum.
void end_of_loop()
{
    // From here on a transform no longer serves this screen's keys.
    fft_stage_poll = nullptr;
    if (live.chain_changed) {
        acadc_set_samplerate(live.rate_hz);
        (void)acadc_set_mux(live.mux);
        live.chain_changed = false;
    }
    for (size_t i = 0; i < sizeof REARMED_SLOTS / sizeof REARMED_SLOTS[0]; ++i) {
        const SlotCopy& c = live.rearm[i];
        if (c.armed)
            (void)start_event(REARMED_SLOTS[i], c.period_ms, c.oneshot, c.callback);
    }
}

}  // namespace

// Whole hertz, fraction dropped: 200 kHz over 1024 points gives 195. The guard keeps a size of 0
// from dividing.
int32_t fft_bin_hz() { return fft_size > 0 ? (2 * fft_nyquist_hz) / fft_size : 0; }

// Returns only after the live loop has ended and any following screen has been opened.
int Fft_CreateMenu(int32_t channel)
{
    nav.smenu = FFTSMenu;
    fft_cursor1 = -1;
    fft_cursor2 = -1;
    fft_cursor_mode = 0;
    fft_second_cursor = 0;
    fft_paused = 0;
    if (channel != FFT_KEEP_CHANNEL)
        (void)acadc_select_channel(static_cast<uint32_t>(channel));

    const bool accel = accelerometer();
    int32_t value = accel ? sensor_settings.acc_fft_value : sensor_settings.us_fft_value;
    const int32_t rate_khz = accel ? sensor_settings.acc_fft_sample_rate : sensor_settings.us_fft_sample_rate;
    const int32_t filter = accel ? sensor_settings.acc_fft_filter : sensor_settings.us_fft_filter;
    // A size that is not a power of two within the limits would be refused by the transform, so
    // the smallest one replaces it.
    if (!valid_size(value)) {
        printf("FFT value %d refused, %d points taken\n", static_cast<int>(value), FFT_MIN_POINTS);
        value = FFT_MIN_POINTS;
    }
    fft_size = value;
    fft_band_offset = 0;
    fft_nyquist_hz = rate_khz * 1000 / 2;
    // Read before the chain is changed below, since these are the values end_of_loop puts back.
    live.rate_hz = acadc_get_samplerate();
    live.mux = acadc_properties.mux;
    live.chain_changed = true;
    (void)SensorUS_SetFilter(filter);
    acadc_set_samplerate(rate_khz * 1000);
    GuiVar_SensorUS_SampleRateKhz = static_cast<uint16_t>(rate_khz);
    SensorUS_SetMixer(2);
    (void)acadc_set_mux(accel ? 2 : 0);
    band_limits();

    // The copies come before the stops, while the event table still describes the running timers.
    // EVENT_READOUT is stopped without a copy, so end_of_loop does not start it again.
    live.rearm[0] = copy_of(EVENT_USB_CHECK);
    live.rearm[1] = copy_of(EVENT_DETECTION);
    for (EventId id : STOPPED_SLOTS)
        (void)stop_event(id);

    GuiLib_PresentStructure(GuiStruct_FftLoading, -1, 1);
    label(SET);
    FunctionMenu_ShowIcons(FKEYS_SPECTRUM);
    GuiLib_RefreshScreen();
    Fft_RunLive();
    return 0;
}

void Fft_RunLive()
{
    fft_running = 1;
    present_header();
    GuiLib_RefreshScreen();
    // The window must have the length of the blocks, and the count starts at 0 so that rows of an
    // earlier size do not enter the average.
    Fft_MakeWindow(fft_size);
    fft_count = 0;
    acadc_progress_callback = acadc_progress_noop;
    recording_hooks.trigger_source = nullptr;
    recording_hooks.finished = nullptr;
    recording_hooks.counts = nullptr;
    recording_hooks.poll_keys = nullptr;
    recording_hooks.accelerometer = false;
    recording_hooks.menu = static_cast<uint32_t>(nav.menu);
    recording_hooks.spectrum = Fft_ProcessSamples;
    fft_stage_poll = serve_keys;
    // Empty slots make slots_follow start each armed timer with a full period from now.
    live.slots[0] = live.slots[1] = live.slots[2] = live.slots[3] = LoopSlot{};
    slots_follow();

    // Remembered so that the loop notices when a key or timer callback has switched to another
    // menu.
    const MenuId menu = nav.menu;
    bool taken_over = false;
    while (fft_running == 1) {
        if (exit_flag != 0 || !spectrum_on_show(menu)) {
            taken_over = true;
            break;
        }
        // While paused or while the power-down warning is up nothing is recorded; the sleep keeps
        // the loop from spinning, and keys and timers are still served.
        if (fft_paused == 0 && !AutoPowerDown_WarningShown())
            (void)acadc_record_log(static_cast<uint32_t>(fft_size), nullptr, RECORD_SPECTRUM);
        else
            board_sleep_us(IDLE_PASS_US);
        serve_keys();
        // Applied between blocks, because Fft_ProcessSamples reads one amplification for the whole
        // block and a change during recording would falsify its levels.
        if (fft_amp_up_request || fft_amp_down_request) {
            if (fft_amp_up_request)
                SensorUS_IncrementAmplification();
            else
                SensorUS_DecrementAmplification();
            fft_amp_up_request = fft_amp_down_request = 0;
            GuiVar_Fft_Amplification = static_cast<int8_t>(SensorUS_GetAmplification());
            GuiLib_RefreshScreen();
        }
        run_due_slots();
    }
    fft_running = 0;
    end_of_loop();
    // Checked again because the last pass may have changed the menu or set exit_flag after the
    // test at the loop's top; the new owner of the display must not be replaced.
    if (!taken_over && exit_flag == 0 && spectrum_on_show(menu))
        follow_up();
}

void Fft_DrawSpectrum(double scale)
{
    // A key served during the transform may have given the display to
    // another screen: the live loop ends without drawing over it.
    if (fft_running == 1 && !((nav.menu == SensorUSMenu || nav.menu == SensorAccelMenu) && nav.smenu == FFTSMenu))
        return;
    // The first cursor stays visible while the second one moves.
    const bool first_shown = fft_cursor_mode == 1 || fft_second_cursor;
    for (int32_t x = 0; x < FFT_COLUMNS; ++x) {
        const bool first = x == fft_cursor1 && first_shown;
        const bool second = x == fft_cursor2 && fft_second_cursor;
        if (!first && !second) {
            const int16_t y = bar_top(level_of(x), scale);
            // The whole column is cleared before the bar is drawn, or a falling level would leave
            // its old top behind.
            GuiLib_DrawLine(x, BAR_BOTTOM, x, BAR_TOP, CLEAR);
            GuiLib_DrawLine(x, BAR_BOTTOM, x, y, SET);
        }
        if (first) {
            cursor_line(x);
            // The readout belongs to the cursor being moved; the other is only a line.
            if (fft_cursor_mode == 1)
                cursor_readout(1, x);
        }
        if (second) {
            cursor_line(x);
            if (fft_cursor_mode == 2)
                cursor_readout(2, x);
        }
    }
    if (fft_second_cursor)
        cursor_distance();
    GuiLib_RefreshScreen();
}

// Steps from no cursor to one, to two and back to none.
void Fft_CycleCursorMode()
{
    if (fft_cursor_mode == 0) {
        fft_cursor_mode = 1;
        if (fft_cursor1 < 0)
            fft_cursor1 = CURSOR_START;
    } else if (fft_second_cursor == 0) {
        fft_cursor_mode = 2;
        fft_second_cursor = 1;
        // The second cursor starts on top of the first, so the distance begins at 0.
        fft_cursor2 = fft_cursor1;
    } else {
        fft_cursor_mode = 0;
        fft_second_cursor = 0;
        fft_cursor1 = fft_cursor2 = -1;
    }
    present_header();
    Fft_DrawSpectrum(FFT_BAR_SCALE);
}

// Only sets flags: called from a key during a transform, it lets the current pass finish before
// the loop ends and follow_up acts on the reason.
void Fft_StopLive(int32_t reason)
{
    fft_stop_reason = reason;
    fft_running = 0;
    fft_paused = 1;
}

// Rebuilds the picture from the kept state and the last average, without touching the converter or
// the timers.
void Fft_Redraw()
{
    GuiLib_PresentStructure(GuiStruct_FftLoading, -1, 1);
    present_header();
    label(SET);
    FunctionMenu_ShowIcons(FKEYS_SPECTRUM);
    if (fft_paused)
        hold_text(SET);
    Fft_DrawSpectrum(FFT_BAR_SCALE);
}

void Fft_HandleBtnEnter() { Fft_StopLive(FFT_STOP_EXIT); }

void Fft_HandleBtnMeasureDown()
{
    if (fft_paused == 0) {
        fft_paused = 1;
        hold_text(SET);
    } else {
        fft_paused = 0;
        hold_text(CLEAR);
    }
    GuiLib_RefreshScreen();
}

void Fft_HandleBtnLeft() { arrow(-1); }
void Fft_HandleBtnRight() { arrow(1); }

void Fft_HandleBtnUp()
{
    // A flag, not a counter: several presses within one block make one step, and the last
    // direction wins.
    fft_amp_up_request = 1;
    fft_amp_down_request = 0;
}

void Fft_HandleBtnDown()
{
    fft_amp_down_request = 1;
    fft_amp_up_request = 0;
}

void Fft_HandleBtnMemSave() {}

// Changes the block length, taking the smallest power of two not below the wanted size, within the
// limits. From 1024 a factor of 2 gives 2048.
void Fft_Zoom(double factor)
{
    const int32_t old_size = fft_size;
    int32_t n = FFT_MIN_POINTS;
    const double wanted = old_size * factor;
    while (n < FFT_MAX_POINTS && n < wanted)
        n *= 2;
    fft_size = n;
    // Keeps the frequency of column 0: offset 384 of 1024 points becomes 192 at 512, which is then
    // limited to 256 - 128 = 128.
    const int64_t offset = static_cast<int64_t>(fft_band_offset) * n / (old_size > 0 ? old_size : n);
    const int32_t last = n / 2 - FFT_COLUMNS;
    fft_band_offset = static_cast<int32_t>(offset > last ? last : offset);
    band_limits();
    fft_cursor_mode = 1;
    fft_second_cursor = 0;
    fft_cursor1 = CURSOR_START;
    fft_cursor2 = -1;
    // Rows of the old length have other bin widths, so the average starts anew, with a window of
    // the new length.
    fft_count = 0;
    Fft_MakeWindow(n);
}

void Fft_ResetScreen()
{
    fft_size = FFT_MIN_POINTS;
    fft_nyquist_hz = 0;
    fft_band_offset = 0;
    fft_band_start_khz = fft_band_end_khz = 0;
    fft_cursor_mode = 0;
    fft_second_cursor = 0;
    fft_cursor1 = fft_cursor2 = -1;
    fft_paused = 0;
    fft_running = 0;
    fft_stop_reason = FFT_STOP_EXIT;
    fft_amp_up_request = fft_amp_down_request = 0;
    // Forgets the saved rate, multiplexer and timers without putting them back; end_of_loop is
    // what restores them.
    live = LiveRun{};
    Fft_Reset();
}
