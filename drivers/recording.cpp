// recording.cpp: the recording loop.
#include "drivers/recording.h"

#include "board/board.h"
#include "core/event.h"
#include "core/exitflag.h"
#include "core/keyboard.h"
#include "drivers/acadc.h"
#include "drivers/accel.h"
#include "drivers/dcadc.h"
#include "drivers/wave.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Records n samples from the AC converter, free-running or on a trigger, and passes them on as a
// wave file, a spectrum or an accelerometer evaluation. Each recording function starts the driver,
// then polls session_samples in the shared acadc_properties until the count is reached, the growth
// stalls or acadc_cancel_flag is set. Only a complete count is read out and processed. The hooks
// connect the loop to the rest of the system; the code here tests each for null before calling it,
// so an empty set works. Periodic timers are saved before a recording and restored on the ways
// out.
RecordingHooks recording_hooks = {};
int32_t acadc_sample_peak = 0;
// Nonzero only after a wave file could not be written, so a caller can tell that -1 from one for a
// failed allocation.
int acadc_wave_errno = 0;

namespace {

constexpr uint32_t BUFFER_BYTES = ACADC_RECORD_BUFFER_BYTES;
constexpr uint32_t FILTER_BYTES = 0xA00000;  // each of the two float arrays
constexpr uint64_t POLL_US = 50000;
constexpr uint64_t TRIGGERED_POLL_US = 25000;
constexpr uint64_t TRIGGER_TEST_POLL_US = 2500;
constexpr int STALL_END = 20;  // the loop ends at the 23rd stalled poll
constexpr int STALL_NUDGE = 5;
constexpr int TRIGGERED_STALL_END = 25;
constexpr int TRIGGERED_ALLOCATION_TRIES = 10;
constexpr uint64_t TRIGGER_WAIT_US = 60000000;  // how long a trigger is awaited
constexpr uint32_t MENU_SENSOR_ACCEL = 58;  // named in the trace line
constexpr uint32_t ACCEL_MARKER = 5;
constexpr uint32_t ACCEL_READOUT_MS = 200;

struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};
using Buffer = std::unique_ptr<int16_t, FreeDeleter>;
using FloatArray = std::unique_ptr<float, FreeDeleter>;

constexpr const char* GET_FAILED = "Unable to get acadc properties information.\n";

// The product is 64 bits wide because 100 * s would overflow 32 bits above 42949672 samples. A
// request for nothing gives 0 instead of a division by zero.
int percent(uint32_t s, uint32_t n) { return n ? static_cast<int>(100ull * s / n) : 0; }

// Counts of the last two polls, for a recording that stops growing.  A
// count of 0 stalls only a free-running recording: a triggered one waits
// for its trigger with nothing recorded.
struct StallWatch {
    // The start value differs from the usual first count of 0, so the first shift sees a change
    // and the stall count begins from 0.
    uint32_t previous = 65535;
    uint32_t before = 0;
    int stalled = 0;
    bool nudged = false;
    bool zero_stalls = false;

    // Compares with the count two polls back, so a value must be seen at three polls in a row
    // before it first counts as a stall: 100, 100, 100 stalls at the third.
    bool stalled_now(uint32_t s) const { return s == before && (before != 0 || zero_stalls); }
    void shift(uint32_t s)
    {
        if (s != previous) {  // samples arrived: not a stall
            stalled = 0;
            nudged = false;
        }
        before = previous;
        previous = s;
    }
};

void print_samples_warning(uint32_t n)
{
    printf("number of session samples warning %ld vs requested samples %d  //  %d \n",
           static_cast<long>(acadc_properties.session_samples), static_cast<int>(n),
           static_cast<int>(acadc_properties.nrrecorded));
}

// Reads 2n bytes of samples into the buffer; the bytes read, or a negative
// driver code when a property request after a read failed.
long read_samples(int16_t* buffer, uint32_t n)
{
    auto* position = reinterpret_cast<uint8_t*>(buffer);
    size_t wanted = 2u * n, got = 0;
    // A read error or an empty read only ends the loop, so the caller receives a short count
    // rather than a code and must size all later work by it.
    while (got < wanted) {
        ssize_t count = acadc_read_samples(position + got, wanted - got);
        if (count < 0) {
            printf("acadctest: error reading from device (error = %d)\n", static_cast<int>(count));
            break;
        }
        if (count == 0) {
            printf("acadctest: read nothing or not enough data in device");
            break;
        }
        got += static_cast<size_t>(count);
        int rc = acadc_request(ACADC_GET_PROPERTIES);
        if (rc < 0) {
            printf("%s", GET_FAILED);
            return rc;
        }
    }
    return static_cast<long>(got);
}

void poll_keys()
{
    if (recording_hooks.poll_keys)
        recording_hooks.poll_keys();
}

void show_bar(int context)
{
    if (recording_hooks.show_bar)
        recording_hooks.show_bar(context);
}

// Accelerometer recordings are filtered in software before they go on.
// False when the float arrays cannot be had.
bool filter_accelerometer(int16_t* samples, uint32_t s)
{
    FloatArray in(static_cast<float*>(malloc(FILTER_BYTES)));
    FloatArray out(static_cast<float*>(malloc(FILTER_BYTES)));
    // With s = 0 the subtraction would wrap to a huge count. The limit tested below is 0xA00000 /
    // 4 = 2621440 samples, the most each float array can hold.
    uint32_t count = s > 0 ? s - 1 : 0;  // the last sample is left as it is
    if (!in || !out || count > FILTER_BYTES / sizeof(float)) {
        printf("filtered_signal: 10MB allocation error ");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        in.get()[i] = static_cast<float>(samples[i]) * 1.02f;
    // The driver's field holds the divider less one, so a field of 7 is divider 8 and selects the
    // 10k filter at 32 kHz. Every other divider gets the 1k filter at 8 kHz.
    int divider = acadc_properties.samplerate_divider + 1;
    printf("==========>  sample record divider = %d \n", divider);
    if (divider == 8)
        accel_biquad_set_10k_32khz();
    else
        accel_biquad_set_1k_8khz();
    accel_biquad_filter_float(in.get(), out.get(), static_cast<int>(count));
    // Starts at 0 and looks for the largest value, so only positive peaks count; a signal that
    // stays negative reports 0.
    float largest = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        float y = out.get()[i];
        samples[i] = static_cast<int16_t>(static_cast<int32_t>(y));
        if (y > largest)
            largest = y;
    }
    acadc_properties.accel_peak = static_cast<int16_t>(static_cast<int32_t>(largest));
    printf("Accel Peak value = %d \n", acadc_properties.accel_peak);
    return true;
}

void remove_mean(int16_t* samples, uint32_t s)
{
    if (s == 0)
        return;
    int64_t sum = 0;
    for (uint32_t i = 0; i < s; ++i)
        sum += samples[i];
    // The mean is taken over all s samples and truncated toward zero, but the loop below leaves
    // the last sample alone. For example 10, 12, 14, 16 has the mean 13 and becomes -3, -1, 1, 16,
    // with a peak of 1.
    auto mean = static_cast<int16_t>(sum / static_cast<int64_t>(s));
    int32_t peak = 0;
    for (uint32_t i = 0; i + 1 < s; ++i) {
        samples[i] = static_cast<int16_t>(samples[i] - mean);
        if (samples[i] > peak)
            peak = samples[i];
    }
    acadc_sample_peak = peak;
}

}  // namespace

// Only raises the flag; the polling loops look at it after their next sleep, so the recording ends
// a little later.
void acadc_cancel_recording() { acadc_cancel_flag = 1; }

void acadc_report_progress(int p)
{
    if (acadc_progress_callback)
        acadc_progress_callback(p);
}

// Returns 0 for a complete recording, 1 when it was cancelled, timed out or ended with another
// count than n, and a negative code for a failure. The function blocks until then.
int acadc_record_log(uint32_t n, const char* filename, int record_status)
{
    acadc_wave_errno = 0;
    Buffer buffer(static_cast<int16_t*>(malloc(BUFFER_BYTES)));
    if (!buffer) {
        printf("adcbuffer: 5MB allocation error ");
        return -1;
    }
    // An odd request is rounded up, 8001 to 8002, and then limited to what the buffer holds, so
    // reading 2n bytes cannot run past its end. The rest of the function works with this adjusted
    // n, including the final comparison.
    if (n & 1u)
        ++n;
    if (n > BUFFER_BYTES / 2)
        n = BUFFER_BYTES / 2;
    // Taken once, so that the marker, the filter and the evaluation all follow the same choice
    // even if the hook changes during the recording.
    bool on_accel = recording_hooks.accelerometer;

    save_events();
    (void)stop_all_events();
    bool suspended = true;
    // Every way out releases the marker and, while they are suspended,
    // restarts the timers once.
    auto finish = [&](int result) {
        if (suspended)
            restore_events();
        acadc_set_accel_marker(0);
        return result;
    };

    if (on_accel) {
        if (recording_hooks.accel_readout)
            (void)start_event(EVENT_READOUT, ACCEL_READOUT_MS, 0, recording_hooks.accel_readout);
        acadc_set_accel_marker(ACCEL_MARKER);
    }
    // Cleared before the start, so a cancel left over from an earlier recording does not end this
    // one.
    acadc_cancel_flag = 0;

    int source = recording_hooks.trigger_source ? recording_hooks.trigger_source() : TRIGGER_FREE_RUN;
    int rc;
    if (source == TRIGGER_LEVEL || source == TRIGGER_HARDWARE) {
        if (source == TRIGGER_LEVEL) {
            int channel = recording_hooks.trigger_channel ? recording_hooks.trigger_channel() : 2;
            if (recording_hooks.set_trigger_level)
                recording_hooks.set_trigger_level(channel);
            (void)dcadc_select_channel(channel == 2 ? 1 : 6);  // unmapped, the recording fails at its start
        }
        // The trigger source is sent to the driver before the start request; the other branch
        // sends 0, so that an earlier trigger setting does not linger.
        acadc_properties.trigger = static_cast<uint16_t>(source);
        (void)update_acadc_properties();
        rc = acadc_start_triggered(n);
        show_bar(RECORDING_BAR_TRIGGERED);
    } else {
        acadc_properties.trigger = 0;
        (void)update_acadc_properties();
        rc = start_recording(n);
    }
    if (rc < 0)
        return finish(rc);

    // A triggered start waits for its trigger for a bounded time, and the
    // operator can cancel through the keys meanwhile.
    bool triggered = source == TRIGGER_LEVEL || source == TRIGGER_HARDWARE;
    // The fallback keeps the division below from having a zero divisor. It is also the rate given
    // to the wave file and the accelerometer evaluation.
    int rate = acadc_get_samplerate() > 0 ? acadc_get_samplerate() : 8000;
    // The deadline is the trigger wait plus the length of the recording: 80000 samples at 8000 Hz
    // take 10 s, so it falls 70 s from now. It is applied to triggered recordings only.
    uint64_t give_up = board_monotonic_us() + TRIGGER_WAIT_US + 1000000ull * n / static_cast<uint64_t>(rate);
    StallWatch watch;
    watch.zero_stalls = !triggered;
    for (;;) {
        rc = acadc_request(ACADC_GET_PROPERTIES);
        if (rc < 0) {
            printf("%s", GET_FAILED);
            return finish(rc);
        }
        uint32_t s = acadc_properties.session_samples;
        if (s >= n) {
            acadc_report_progress(percent(s, n));
            printf("%s sessionsamples: %d reqsamples: %d. (%d%%)\n", __func__, static_cast<int>(s), static_cast<int>(n),
                   percent(s, n));
            if (record_status != RECORD_SPECTRUM) {
                printf("%s: End of mesurement\n", __func__);
                if (recording_hooks.finished)
                    recording_hooks.finished();
            }
            break;
        }
        // The first six stalled polls are counted, the seventh nudges the driver without counting,
        // and counting then goes on to 21, so the 23rd ends the loop. New samples at any point
        // reset both the count and the nudge.
        if (watch.stalled_now(s)) {
            if (watch.stalled > STALL_END) {
                printf("Stable FIFO END\n");
                break;
            }
            if (watch.stalled > STALL_NUDGE && !watch.nudged) {
                if (acadc_request(ACADC_NUDGE) < 0)
                    printf("%s", GET_FAILED);
                watch.nudged = true;
            } else {
                ++watch.stalled;
            }
        }
        watch.shift(s);
        acadc_report_progress(percent(s, n));
        board_sleep_us(POLL_US);
        if (triggered) {
            poll_keys();
            // Running out of time is treated as a cancel by the operator: both end with result 1.
            if (board_monotonic_us() >= give_up)
                acadc_cancel_flag = 1;
        }
        if (acadc_cancel_flag) {
            show_bar(RECORDING_BAR_CANCELLED);
            return finish(1);
        }
    }

    // The timers come back before the slow reading and processing. Clearing suspended keeps finish
    // from restoring them a second time.
    restore_events();
    suspended = false;
    // A recording cancelled at its end is not done.
    if (acadc_cancel_flag)
        return finish(1);

    if (acadc_request(ACADC_GET_PROPERTIES) < 0)
        perror(GET_FAILED);
    print_samples_warning(n);
    uint32_t s = acadc_properties.session_samples;
    if (recording_hooks.counts)
        recording_hooks.counts(s, n);
    // The loop also ends on a stall or with more samples than asked for; only an exact count
    // passes here, so a partial recording never reaches a file or the hooks.
    if (s != n)
        return finish(1);

    // Set here because remove_mean returns early for an empty recording and would leave the peak
    // of the previous one.
    acadc_sample_peak = 0;
    long got = read_samples(buffer.get(), n);
    if (got < 0)
        return finish(static_cast<int>(got));
    // Only what was recorded goes on.
    auto recorded = static_cast<uint32_t>(got / 2);

    // The order matters: the mean is removed first, then the accelerometer filter runs on the
    // result, and the file, spectrum and evaluation below all receive the processed samples.
    remove_mean(buffer.get(), recorded);
    printf("record_status: %d - filename: %s - menu: %d -- %d\n", record_status, filename ? filename : "(null)",
           static_cast<int>(recording_hooks.menu), static_cast<int>(MENU_SENSOR_ACCEL));
    if (on_accel && !filter_accelerometer(buffer.get(), recorded))
        return finish(-1);

    switch (record_status) {
    case RECORD_WAVE:
        if (filename) {
            printf("acadctest: creating wave file %s (%d data bytes).\n", filename, static_cast<int>(got));
            // A recording whose file is not whole on the disk is no recording:
            // no row may name it.
            if (wave_write_mono_file(filename, recorded, static_cast<uint32_t>(rate), buffer.get()) != 0) {
                // Saved at once, before another call can change errno. EIO stands in when the
                // write failed without setting it, so a failed file never shows as 0.
                acadc_wave_errno = errno != 0 ? errno : EIO;
                return finish(-1);
            }
        }
        if (on_accel)
            postProccessDataAccel(buffer.get(), static_cast<int>(recorded), rate);
        break;
    case RECORD_SPECTRUM:
        // The buffer is freed when this function returns, so the hook must finish with the samples
        // or copy them.
        if (recording_hooks.spectrum)
            recording_hooks.spectrum(buffer.get(), recorded);
        break;
    case RECORD_ACCEL_ONLY:
        if (on_accel) {
            printf("%s : Static - Accelero Post Calculation\n", __func__);
            postProccessDataAccel(buffer.get(), static_cast<int>(recorded), rate);
        }
        break;
    default: break;
    }
    keyboard_refresh_properties();
    return finish(0);
}

// A leaner triggered recording: timers are saved but not stopped here, a stall is not nudged, and
// the samples go to the file as read, without mean removal or filtering. The results are those of
// acadc_record_log.
int acadc_record_triggered(uint32_t n, const char* filename)
{
    acadc_wave_errno = 0;
    Buffer buffer;
    for (int i = 0; i < TRIGGERED_ALLOCATION_TRIES && !buffer; ++i) {
        buffer.reset(static_cast<int16_t*>(malloc(BUFFER_BYTES)));
        if (!buffer)
            printf("adcbuffer: 5MB allocation error ");
    }
    if (!buffer)
        return -1;
    if (n & 1u)
        ++n;
    if (n > BUFFER_BYTES / 2)
        n = BUFFER_BYTES / 2;
    save_events();
    acadc_cancel_flag = 0;
    printf("Start Trigger function.\n");
    int rc = acadc_start_triggered(n);
    if (rc < 0) {
        restore_events();
        return rc;
    }

    int rate = acadc_get_samplerate() > 0 ? acadc_get_samplerate() : 8000;
    uint64_t give_up = board_monotonic_us() + TRIGGER_WAIT_US + 1000000ull * n / static_cast<uint64_t>(rate);
    // zero_stalls stays false, so waiting for the trigger with nothing recorded is not a stall;
    // only the deadline or a cancel ends that wait.
    StallWatch watch;
    int result = 0;
    for (;;) {
        rc = acadc_request(ACADC_GET_PROPERTIES);
        if (rc < 0) {
            printf("%s", GET_FAILED);
            printf(" exit trigger \n");
            restore_events();
            return rc;
        }
        uint32_t s = acadc_properties.session_samples;
        if (s >= n) {
            acadc_report_progress(percent(s, n));
            printf(" exit trigger \n");
            break;
        }
        if (watch.stalled_now(s)) {
            // Without a nudge every stalled poll counts, so the 27th ends the loop. result is
            // still 0 then, and the comparison with n further down turns the short recording into
            // 1.
            if (watch.stalled > TRIGGERED_STALL_END) {
                printf("Stable FIFO END\n");
                break;
            }
            ++watch.stalled;
        }
        watch.shift(s);
        acadc_report_progress(percent(s, n));
        board_sleep_us(TRIGGERED_POLL_US);
        printf("check\n");
        poll_keys();
        if (acadc_cancel_flag || board_monotonic_us() >= give_up) {
            result = 1;
            break;
        }
    }
    restore_events();
    if (acadc_request(ACADC_GET_PROPERTIES) < 0)
        perror(GET_FAILED);
    print_samples_warning(n);
    if (result != 0 || acadc_properties.session_samples != n)
        return 1;
    long got = read_samples(buffer.get(), n);
    if (got < 0)
        return static_cast<int>(got);
    if (filename) {
        printf("acadctest: creating wave file %s (%d data bytes).\n", filename, static_cast<int>(got));
        if (wave_write_mono_file(filename, static_cast<uint32_t>(got / 2),
                                 static_cast<uint32_t>(acadc_get_samplerate()), buffer.get()) != 0) {
            acadc_wave_errno = errno != 0 ? errno : EIO;
            return -1;
        }
    }
    return 0;
}

// Waits for a triggered recording without reading its samples. Unlike the recording functions it
// returns 1 for a full count, 2 for a cancel and -1 for another end, or the driver's negative
// code.
int acadc_trigger_test(int32_t n)
{
    save_events();
    acadc_cancel_flag = 0;
    printf("Start Trigger test function.\n");
    int rc = acadc_start_triggered(static_cast<uint32_t>(n));
    if (rc < 0) {
        restore_events();
        return rc;
    }
    StallWatch watch;
    for (;;) {
        rc = acadc_request(ACADC_GET_PROPERTIES);
        if (rc < 0) {
            printf("%s", GET_FAILED);
            printf(" exit trigger communication error \n");
            restore_events();
            return rc;
        }
        uint32_t s = acadc_properties.session_samples;
        // With n zero or negative the count never ends the loop; it then runs until a cancel or
        // the shutdown.
        if (n > 0 && s >= static_cast<uint32_t>(n)) {
            acadc_report_progress(percent(s, static_cast<uint32_t>(n)));
            break;
        }
        // Each stalled poll nudges the driver, with no limit on their number and no deadline. An
        // untriggered wait at count 0 is not a stall and sends none.
        if (watch.stalled_now(s) && acadc_request(ACADC_NUDGE) < 0)
            printf("%s", GET_FAILED);
        watch.shift(s);
        board_sleep_us(TRIGGER_TEST_POLL_US);
        poll_keys();
        // The instrument shutting down ends the wait too.
        if (acadc_cancel_flag || exit_flag.load() != 0)
            break;
    }
    restore_events();
    if (acadc_request(ACADC_GET_PROPERTIES) < 0)
        perror(GET_FAILED);
    print_samples_warning(static_cast<uint32_t>(n));
    // Tested before the cancel flag, so a recording that completed reports 1 even if a cancel
    // arrived at the same time.
    if (acadc_properties.session_samples == static_cast<uint32_t>(n))
        return 1;
    return acadc_cancel_flag ? 2 : -1;
}

void Recording_Reset()
{
    // Removes every hook, so whoever installed them must do so again before the next recording.
    recording_hooks = RecordingHooks{};
    acadc_sample_peak = 0;
    acadc_wave_errno = 0;
}
