// acadc.h: the AC converter client ("/dev/acadc") and its properties.
//
// The AC converter samples the conditioned signal into a FIFO that its
// kernel driver empties into a buffer of its own; the driver keeps one
// properties record (acadc_properties, 96 bytes) that the system fetches
// with request -100 and writes back whole with -101.  Every setter changes
// one field of the module's copy and writes the whole copy back, so the
// copy keeps the new value even when the write-back fails.
//
// Sample rate: the divider d must be 1, 2, 4, ..., 128 (rate 256000 / d
// Hz); the record holds d - 1.  A rate that gives no valid divider, and a
// rate of 0, is refused with "No valid sample rate divider %d!\n" and the
// previous divider is kept.
//
// Errors: 0 on success; a failed request returns its negative code after
// perror; an invalid channel, sensor or value prints its message and
// returns -1 with nothing written, but for the termination, which is
// written back and returns 0 for any sensor.  A failed mapping ends the
// process with code 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Requests of "/dev/acadc" (must match the driver).
constexpr long ACADC_GET_PROPERTIES = -100;
constexpr long ACADC_SET_PROPERTIES = -101;
constexpr long ACADC_START_RECORDING = -102;
constexpr long ACADC_NUDGE = -104;
constexpr long ACADC_START_TRIGGERED = -105;

// The driver's properties record (must match the driver, little-endian).
struct acadc_properties_t {
    int16_t fpga_version;  // 0x00, shown v / 256 "." v % 256
    int16_t driver_version;  // 0x02, shown v / 100 "." v % 100
    int16_t reserved_04;
    int16_t selected_channel;  // 0x06, 1 to 4
    uint16_t trigger;  // 0x08, 0 software, 1 and 2 hardware sources
    uint16_t trigger_level;  // 0x0A
    uint16_t mux;  // 0x0C
    int16_t samplerate_divider;  // 0x0E, divider - 1
    uint32_t rms_period;  // 0x10
    uint32_t nrtorecord;  // 0x14
    uint32_t nrrecorded;  // 0x18
    uint16_t reserved_1c;
    uint16_t amplification[4];  // 0x1E to 0x24, sensors 1 to 4
    uint16_t mixer[3];  // 0x26 to 0x2A, sensors 1 to 3; 0 = mixer used
    uint16_t termination[2];  // 0x2C, 0x2E, sensors 2 and 3; nonzero = terminated
    uint16_t attenuation[2];  // 0x30, 0x32, sensors 2 and 3; nonzero = attenuated
    int32_t nr_irqs;  // 0x34
    uint16_t fifo_overflow;  // 0x38
    int16_t status;  // 0x3A
    uint32_t reserved_3c;
    uint32_t session_samples;  // 0x40
    int32_t session_irqs;  // 0x44
    uint16_t mode;  // 0x48, 0 refresh, nonzero record
    int16_t mixer_divider;  // 0x4A, 8192000 / mixer frequency
    uint32_t reserved_4c;
    uint32_t pcbissue;  // 0x50
    int32_t accel_peak;  // 0x54, the system's copy only
    int32_t sample_sum;  // 0x58
    uint16_t reference_flag;  // 0x5C, 1 on the 4.096 V reference board
    uint16_t reserved_5e;
};
static_assert(sizeof(acadc_properties_t) == 96, "acadc properties must match the driver");
static_assert(offsetof(acadc_properties_t, samplerate_divider) == 0x0E);
static_assert(offsetof(acadc_properties_t, amplification) == 0x1E);
static_assert(offsetof(acadc_properties_t, status) == 0x3A);
static_assert(offsetof(acadc_properties_t, session_samples) == 0x40);
static_assert(offsetof(acadc_properties_t, mixer_divider) == 0x4A);
static_assert(offsetof(acadc_properties_t, pcbissue) == 0x50);
static_assert(offsetof(acadc_properties_t, reference_flag) == 0x5C);

extern acadc_properties_t acadc_properties;
// The measuring channel as the ultrasound screen counts it (1 internal, 2
// socket 2, 3 socket 3), set by acadc_select_channel; the screen's
// sensorus_current_channel is this variable.
extern int32_t acadc_measuring_channel;

constexpr int ACADC_BASE_RATE = 256000;
constexpr int ACADC_MINIMUM_SAMPLERATE = 8000;
constexpr uint32_t ACADC_RECORD_BUFFER_BYTES = 0x500000;

[[nodiscard]] int acadc_fpgamap();
[[nodiscard]] int acadc_close();
[[nodiscard]] int update_acadc_properties();
[[nodiscard]] int acadc_print_properties();
void acadc_print_status(int16_t status);
void acadc_print_selection();

// The selected channel of the record := channel, written back; the
// measuring channel follows it (4, socket 2's second input, counts as 2).
[[nodiscard]] int acadc_select_channel(uint32_t channel);
[[nodiscard]] int acadc_set_amplification(int channel, uint16_t value);
[[nodiscard]] int acadc_set_mixer(int sensor, uint16_t value);
[[nodiscard]] int acadc_set_termination(int sensor, uint16_t value);
[[nodiscard]] int acadc_set_attenuation(int sensor, uint16_t value);
[[nodiscard]] int acadc_set_selected_attenuation(uint16_t value);
[[nodiscard]] int acadc_set_mux(int32_t value);
[[nodiscard]] int acadc_set_rms_period(uint32_t value);
[[nodiscard]] int acadc_set_trigger_source(int32_t source);
[[nodiscard]] int acadc_set_refresh_mode();
[[nodiscard]] int acadc_set_mixer_devider(int32_t divider);
[[nodiscard]] int set_samplerate_devider(int16_t divider);

int acadc_get_samplerate();
void acadc_set_samplerate(int hz);
int acadc_get_minimum_samplerate();
// Longest recording in seconds that fits the 5 MB buffer at rate Hz; -1
// for a rate of 0 or below.
int acadc_get_max_record_time(int rate);

[[nodiscard]] int start_recording(uint32_t nrtorecord);
[[nodiscard]] int acadc_start_triggered(uint32_t nrtorecord);
[[nodiscard]] int acadc_poll_fifo(uint32_t n, uint32_t* count);
// Prints the FIFO word through a mapping of its own; 0, or -1 when the
// window cannot be mapped.
[[nodiscard]] int acadc_fifo_probe();
// Records 15000 samples and writes their mean to the offset correction
// (register 0x328, bit 31 set).  The wait for the samples is bounded by
// twice the recording's time plus a second; 0, a failed request's code, or
// -1 on an overflow or when the samples never arrive.
[[nodiscard]] int acadc_calibrate_dc_offset();

// One request with the module's record, without a message; and a read of
// recorded samples.  For the recording loops.
[[nodiscard]] int acadc_request(long request);
[[nodiscard]] ssize_t acadc_read_samples(void* buf, size_t bytes);
// Register 0x240: 5 while an accelerometer recording or capture runs, else 0.
void acadc_set_accel_marker(uint32_t value);

using acadc_progress_fn = void (*)(int percent);
extern acadc_progress_fn acadc_progress_callback;
extern volatile int acadc_cancel_flag;
void acadc_progress_noop(int percent);

// The converter's client as at power-on: closed, channel 1, 8000 Hz, no
// progress shown, nothing cancelled.
void Acadc_Reset();
