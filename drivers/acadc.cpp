// acadc.cpp: the AC converter client.
#include "drivers/acadc.h"

#include "board/board.h"
#include "core/process.h"
#include "drivers/fpga.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

// Opens the AC converter device and keeps one shared record that travels to and from its driver by
// ioctl. acadc_fpgamap has to run first: it sets the descriptor, maps the register window and
// fills the record, so that later setters send back real values in the fields they do not touch. A
// setter edits the record and sends it whole; a fetch overwrites the same record, so polling a
// recording refreshes the settings too. Recordings begin in start(), which turns the module's
// sample rate into the record's divider. The DC calibration and the accelerometer marker also need
// the mapped window.
acadc_properties_t acadc_properties;
int32_t acadc_measuring_channel = 1;
// Called without a null test, so to switch progress off install acadc_progress_noop, not nullptr.
// acadc_fpgamap puts the no-op back, so install a callback after the open.
acadc_progress_fn acadc_progress_callback = acadc_progress_noop;
volatile int acadc_cancel_flag = 0;

namespace {

FpgaMapping map;  // the window stays mapped after the open
// -1 means closed; acadc_close relies on it to tell whether there is anything to close.
int acadc_fd = -1;
// The wanted rate in Hz, kept apart from the divider in the record. A change takes effect at the
// next start(), not at once.
int samplerate = 8000;

// Passes the shared record for fetches and write-backs alike and turns any non-negative result
// into 0, so callers can compare with 0. perror has to follow the ioctl directly, while errno is
// still that of the failed call.
int request(long req, const char* failure)
{
    int rc = board_ioctl(acadc_fd, req, &acadc_properties);
    if (rc < 0) {
        perror(failure);
        return rc;
    }
    return 0;
}

constexpr const char* SET_FAILED = "Unable to set acadc properties information.\n";
constexpr const char* GET_FAILED = "Unable to get acadc properties information.\n";

// Doubles v from 1 to 128, so only the powers of two in that range match; 0, negative values and 3
// are all refused.
bool valid_divider(int d)
{
    for (int v = 1; v <= 128; v <<= 1)
        if (d == v)
            return true;
    return false;
}

// The divider for the sample-rate setting; false after the refusal
// message for a rate of 0 or below, which gives no divider.
bool divider_of_rate(int rate, int16_t* d)
{
    // The division below drops the remainder: 32000 gives 8, 100000 gives 2 (really 128000 Hz),
    // and 48000 gives 5, which set_samplerate_devider then refuses.
    if (rate <= 0) {
        printf("No valid sample rate %d!\n", rate);
        return false;
    }
    *d = static_cast<int16_t>(ACADC_BASE_RATE / rate);
    return true;
}

// Shared by the plain and the triggered start, which differ only in the request. The count,
// reference flag and divider must be in the record before the last ioctl, because that call hands
// the whole record over.
int start(uint32_t nrtorecord, long req)
{
    acadc_properties.nrtorecord = nrtorecord;
    acadc_properties.reference_flag = board_variant.referenceIs4096 ? 1 : 0;
    int16_t d;
    // A refused divider leaves the previous one in place; the start goes on.
    if (divider_of_rate(samplerate, &d))
        (void)set_samplerate_devider(d);
    int rc = board_ioctl(acadc_fd, req, &acadc_properties);
    if (rc < 0) {
        printf("Unable to give start recording command.\n");
        return rc;
    }
    return 0;
}

// The mixer fields are inverted, 0 meaning in use, so they need this helper where termination and
// attenuation take yes_if_set.
const char* yes_if_zero(uint16_t v) { return v == 0 ? "yes" : "no"; }
const char* yes_if_set(uint16_t v) { return v != 0 ? "yes" : "no"; }

}  // namespace

void acadc_progress_noop(int) {}

int acadc_fpgamap()
{
    acadc_progress_callback = acadc_progress_noop;
    // A second open releases the first descriptor and window.
    (void)acadc_close();
    if (fpga_open_with_device(&map, "/dev/acadc", "Error opening acadc device.\n", &acadc_fd) != 0)
        return -1;
    // Fetched before the status test below, which reads the record, and before a setter can send
    // the record back.
    int rc = request(ACADC_GET_PROPERTIES, GET_FAILED);
    if (rc < 0)
        return rc;
    printf("properties fetched ok.\n");
    if (int refused = fpga_check_device_client(&map, "FPGA version must be at least 0.4 (ID = 0x%X).\n"); refused != 0)
        return refused;
    // Any status but 0 fails the open, even though the device itself opened and answered.
    if (acadc_properties.status != 0) {
        acadc_print_status(acadc_properties.status);
        return -1;
    }
    return 0;
}

int acadc_close()
{
    // Closed once: the IIR bank's close comes after the shutdown's own.
    if (acadc_fd >= 0)
        (void)board_close(acadc_fd);
    // Marks the device closed, which makes a second call harmless. The register window is not
    // touched here; Acadc_Reset releases it.
    acadc_fd = -1;
    return 0;
}

int update_acadc_properties() { return request(ACADC_SET_PROPERTIES, SET_FAILED); }

void acadc_print_status(int16_t status)
{
    switch (status) {
    case 0: printf("acadc core present.\n"); break;
    case -200: printf("locked.\n"); break;
    case -201: printf("unlocked.\n"); break;
    case -212: printf("acadc fpga core not found.\n"); break;
    case -213: printf("could not mmap buffer memory for adc data.\n"); break;
    case -214: printf("could not mmap memory of adc fpga driver.\n"); break;
    case -215: printf("could not register an irq for the acadc driver.\n"); break;
    default: printf("unknown error (code = %d).\n", status); break;
    }
}

int acadc_print_properties()
{
    // Fetches first, so the listing shows the driver's current values; acadc_print_selection
    // prints the module's copy as it stands.
    int rc = request(ACADC_GET_PROPERTIES, "Unable to retrieve/transfer acadc properties information.\n");
    if (rc < 0)
        return rc;
    const acadc_properties_t& p = acadc_properties;
    printf("\nACADC Properties\n");
    // A driver version of 105 prints as 1.05; the FPGA version splits at 256 instead, so 260
    // prints as 1.04.
    printf("driver version\t\t= %d.%02d\n", p.driver_version / 100, p.driver_version % 100);
    printf("fpga version\t\t= %d.%02d\n", p.fpga_version / 256, p.fpga_version % 256);
    for (int i = 0; i < 4; ++i)
        printf("sensor%d amplification\t= %d\n", i + 1, p.amplification[i]);
    for (int i = 0; i < 3; ++i)
        printf("sensor%d mixer\t= %s\n", i + 1, yes_if_zero(p.mixer[i]));
    printf("sensor2 termination\t= %s\n", yes_if_set(p.termination[0]));
    printf("sensor3 termination\t= %s\n", yes_if_set(p.termination[1]));
    printf("sensor2 attenuation\t= %s\n", yes_if_set(p.attenuation[0]));
    printf("sensor3 attenuation\t= %s\n", yes_if_set(p.attenuation[1]));
    printf("mixer frequency\t= %d\n", p.mixer_divider);
    printf("rms period\t\t= %d\n", static_cast<int>(p.rms_period));
    printf("selected channel = %d\n", p.selected_channel);
    printf("session samples = %ld\n", static_cast<long>(p.session_samples));
    printf("session irqs = %ld\n", static_cast<long>(p.session_irqs));
    printf("mode = %s\n", p.mode ? "record" : "refresh");
    printf("trigger = %s\n", p.trigger ? "hardware" : "software");
    printf("nr irqs = %ld\n", static_cast<long>(p.nr_irqs));
    printf("status\t\t\t= ");
    acadc_print_status(p.status);
    return 0;
}

void acadc_print_selection()
{
    const acadc_properties_t& p = acadc_properties;
    printf("selected sensor = %d\n", p.selected_channel);
    printf("termination 2 = %d, 3 = %d\n", p.termination[0], p.termination[1]);
    printf("attenuation 2 = %d, 3 = %d\n", p.attenuation[0], p.attenuation[1]);
    printf("amplification = %d %d %d %d\n", p.amplification[0], p.amplification[1], p.amplification[2],
           p.amplification[3]);
    printf("mixer = %d %d %d\n", p.mixer[0], p.mixer[1], p.mixer[2]);
    printf("mixer devider = %d\n", p.mixer_divider);
}

int acadc_select_channel(uint32_t channel)
{
    acadc_properties.selected_channel = static_cast<int16_t>(channel);
    // Changed before the write-back, so it follows the request even when the driver refuses the
    // record.
    acadc_measuring_channel = channel == 4 ? 2 : static_cast<int32_t>(channel);
    return update_acadc_properties();
}

int acadc_set_amplification(int channel, uint16_t value)
{
    if (channel < 1 || channel > 4) {
        printf("Unknown channel %d!\n", channel);
        return -1;
    }
    acadc_properties.amplification[channel - 1] = value;
    // The board issue goes out in the same write as the amplification.
    acadc_properties.pcbissue = static_cast<uint32_t>(pcb_issue);
    return update_acadc_properties();
}

int acadc_set_mixer(int sensor, uint16_t value)
{
    // Sensor 4 shares the field of sensor 2.
    int field = sensor == 1 ? 0 : (sensor == 2 || sensor == 4) ? 1 : sensor == 3 ? 2 : -1;
    if (field < 0) {
        printf("No valid mixer value sensor %d!\n", sensor);
        return -1;
    }
    acadc_properties.mixer[field] = value;
    return update_acadc_properties();
}

int acadc_set_termination(int sensor, uint16_t value)
{
    if (sensor == 2 || sensor == 3)
        acadc_properties.termination[sensor - 2] = value;
    else
        printf("No valid termination sensor %d!\n", sensor);
    // Written back and 0 in every case.
    (void)update_acadc_properties();
    return 0;
}

int acadc_set_attenuation(int sensor, uint16_t value)
{
    if (sensor != 2 && sensor != 3) {
        printf("No valid attenuation sensor %d!\n", sensor);
        return -1;
    }
    acadc_properties.attenuation[sensor - 2] = value;
    return update_acadc_properties();
}

// With channel 1 or 4 selected the inner call refuses and returns -1, but the record is still
// written back here. The first error wins over the second.
int acadc_set_selected_attenuation(uint16_t value)
{
    int rc = acadc_set_attenuation(acadc_properties.selected_channel, value);
    int rc2 = update_acadc_properties();
    return rc != 0 ? rc : rc2;
}

int acadc_set_mux(int32_t value)
{
    // Only the low 16 bits of the value are kept.
    acadc_properties.mux = static_cast<uint16_t>(value);
    return update_acadc_properties();
}

int acadc_set_rms_period(uint32_t value)
{
    acadc_properties.rms_period = value;
    return update_acadc_properties();
}

int acadc_set_trigger_source(int32_t source)
{
    if (source != 0) {
        printf("trigger source in hardware\n");
        acadc_properties.trigger = static_cast<uint16_t>(source);
    } else {
        printf("trigger source in software\n");
        acadc_properties.trigger = 0;
    }
    return update_acadc_properties();
}

int acadc_set_refresh_mode()
{
    printf("going into refresh mode.\n");
    acadc_properties.mode = 0;
    return request(ACADC_SET_PROPERTIES, "Unable to set acadc properties information (refresh mode).\n");
}

int acadc_set_mixer_devider(int32_t divider)
{
    // Stored as passed, unlike the sample-rate divider, which is stored less one. A 32000 Hz mixer
    // takes 8192000 / 32000 = 256.
    acadc_properties.mixer_divider = static_cast<int16_t>(divider);
    return request(ACADC_SET_PROPERTIES, "Unable to set acadc properties information (mixer devider).\n");
}

// Checks before it stores, so a refused divider leaves the record alone and sends nothing. Divider
// 8 is stored as 7, and acadc_calibrate_dc_offset adds the 1 back to find the rate.
int set_samplerate_devider(int16_t divider)
{
    if (!valid_divider(divider)) {
        printf("No valid sample rate divider %d!\n", divider);
        return -1;
    }
    acadc_properties.samplerate_divider = static_cast<int16_t>(divider - 1);
    return update_acadc_properties();
}

int acadc_get_samplerate() { return samplerate; }
// Accepts any number; the check comes when start() derives the divider.
void acadc_set_samplerate(int hz) { samplerate = hz; }
int acadc_get_minimum_samplerate() { return ACADC_MINIMUM_SAMPLERATE; }

int acadc_get_max_record_time(int rate)
{
    if (rate <= 0) {
        printf("No valid sample rate %d!\n", rate);
        return -1;
    }
    // Two bytes a sample, rounded down to whole seconds: 8000 Hz gives 5242880 / 16000 = 327.
    return static_cast<int>(ACADC_RECORD_BUFFER_BYTES / (2u * static_cast<uint32_t>(rate)));
}

int start_recording(uint32_t nrtorecord) { return start(nrtorecord, ACADC_START_RECORDING); }
int acadc_start_triggered(uint32_t nrtorecord) { return start(nrtorecord, ACADC_START_TRIGGERED); }

// Fetches the record once and does not wait, so the caller repeats it until *count is high enough.
// *count is written only while the FIFO has not overflowed, so give it a value before the call.
int acadc_poll_fifo(uint32_t n, uint32_t* count)
{
    if (n & 1u)
        ++n;
    int rc = request(ACADC_GET_PROPERTIES, GET_FAILED);
    if (rc < 0)
        return rc;
    if (acadc_properties.fifo_overflow == 0) {
        // The 64-bit 100ull keeps the product from wrapping above 42949672 samples, and n of 0
        // reports 0 rather than dividing. 4000 of 16000 samples report 25; the figure passes 100
        // when more than n samples have arrived.
        acadc_progress_callback(n ? static_cast<int>(100ull * acadc_properties.session_samples / n) : 0);
        *count = acadc_properties.session_samples;
    } else {
        printf("overflow in fifo!!\n");
    }
    return 0;
}

int acadc_fifo_probe()
{
    FpgaMapping probe;
    probe.memfd = fpga_open_mem();
    if (probe.memfd < 0)
        return -1;
    probe.window = fpga_map(probe.memfd);
    if (!probe.window) {
        // Without a window the second argument is false; the path that did map one passes true.
        fpga_release(&probe, false);
        return -1;
    }
    printf("read 0x%x from fifo.\n", board_reg_read(probe.window, FPGA_REG_ACADC_FIFO));
    fpga_release(&probe, true);
    return 0;
}

int acadc_calibrate_dc_offset()
{
    constexpr uint32_t SAMPLES = 15000;
    constexpr uint64_t POLL_US = 1000;
    if (!map.window)
        return -1;
    // Cleared first, so that an earlier correction does not enter the samples being averaged.
    board_reg_write(map.window, FPGA_REG_ACADC_DC_OFFSET, 0);
    int rc = start_recording(SAMPLES);
    if (rc < 0)
        return rc;
    // Read after the start, because start() may have replaced the divider from the module's sample
    // rate.
    int rate = ACADC_BASE_RATE / (acadc_properties.samplerate_divider + 1);
    // Counts polls of 1 ms each: at 8000 Hz 30000000 / 8000 + 1000 = 4750, at 32000 Hz 937 + 1000
    // = 1937.
    uint64_t polls = 2ull * SAMPLES * 1000 / static_cast<uint64_t>(rate) + 1000;
    bool complete = false;
    for (uint64_t i = 0; i < polls && !complete; ++i) {
        rc = request(ACADC_GET_PROPERTIES, GET_FAILED);
        if (rc < 0)
            return rc;
        if (acadc_properties.fifo_overflow != 0) {
            printf("overflow in fifo!!\n");
            return -1;
        }
        complete = acadc_properties.session_samples >= SAMPLES;
        if (!complete)
            board_sleep_us(POLL_US);
    }
    if (!complete) {
        printf("timeout waiting for %u offset calibration samples (%u recorded).\n", SAMPLES,
               acadc_properties.session_samples);
        return -1;
    }
    // Uses the sum from the same fetch that showed the recording complete. The cast to a signed
    // count keeps the division signed, so a negative sum gives a negative mean.
    int16_t mean = static_cast<int16_t>(acadc_properties.sample_sum / static_cast<int32_t>(SAMPLES));
    printf("offset: %d - 0x%x %f mV\n", mean, static_cast<unsigned>(static_cast<int>(mean)),
           static_cast<double>(static_cast<float>(mean) * 5 / 65535 * 1000));
    // The mean is sign-extended before bit 31 is set: 5 is written as 0x80000005 and -3 as
    // 0xFFFFFFFD.
    board_reg_write(map.window, FPGA_REG_ACADC_DC_OFFSET,
                    static_cast<uint32_t>(static_cast<int32_t>(mean)) | 0x80000000u);
    return 0;
}

// Returns the driver's result as it is, positive values included, where request() would turn them
// into 0 and print failures.
int acadc_request(long request) { return board_ioctl(acadc_fd, request, &acadc_properties); }
ssize_t acadc_read_samples(void* buf, size_t bytes) { return board_read(acadc_fd, buf, bytes); }
void acadc_set_accel_marker(uint32_t value)
{
    // Before the open there is no window, and the marker is silently skipped.
    if (map.window)
        board_reg_write(map.window, FPGA_REG_ACCEL_MARKER, value);
}

void Acadc_Reset()
{
    (void)acadc_close();
    // The window that stays mapped while the program runs goes with it.
    fpga_release(&map, true);
    // These values repeat the initialisers at the top of the file; change both together.
    acadc_properties = acadc_properties_t{};
    acadc_measuring_channel = 1;
    acadc_progress_callback = acadc_progress_noop;
    acadc_cancel_flag = 0;
    samplerate = 8000;
}
