// accel.cpp: the biquad cascade and the RMS values of the accelerometer.
#include "drivers/accel.h"

#include "board/board.h"
#include "core/process.h"
#include "drivers/acadc.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Filters accelerometer samples through a cascade of second-order sections and derives
// acceleration, peak and velocity from them. A live read-out records a block through the acadc
// client, scales it to volts, filters it, removes its mean and passes it to
// accel_compute_rms_values, which integrates it to velocity and filters that again. The cascade
// and its delay values are one shared state, so a set must be loaded before each independent
// signal. Velocity is also averaged over three read-outs through a history that outlives the call.
// postProccessDataAccel takes a finished recording instead and works without the cascade.
constexpr int MAX_SECTIONS = 10;

struct BiquadCoefficients {
    double b0, b1, b2, a1, a2;  // a0 is 1
};
using BiquadSet = std::array<BiquadCoefficients, 4>;

// The three sets, section by section.
constexpr BiquadSet set_1k_8khz = {{
    {0.8100708668055232, -1.6201382761573793, 0.81007086680552332, -1.9864797804489682, 0.98653428299451262},
    {0.16554835363348394, 0.13517695951066663, 0.16554835363348397, -0.82622889521501897, 0.20161091213756704},
    {0.46305762878694501, -0.92611491810553925, 0.46305762878694501, -1.9944820748077341, 0.99453894015485655},
    {0.27356779215431282, 0.47347614845564256, 0.27356779215431276, -1.1074732013171964, 0.58755931261168515},
}};
constexpr BiquadSet set_1k_32khz = {{
    {0.16989073717166459, -0.33978145348293498, 0.16989073717166459, -1.995628689487694, 0.99563513388004765},
    {0.13087127264571455, -0.13711295430061793, 0.13087127264571455, -1.7460942437883495, 0.76696375111968407},
    {0.12175876848757201, -0.24351753439299112, 0.12175876848757201, -1.9988590502670576, 0.9988631735660447},
    {0.10951521497420209, 0.063090203340459991, 0.10951521497420209, -1.8634377190158824, 0.89842166228927245},
}};
constexpr BiquadSet set_10k_32khz = {{
    {1.8331496844589805, -3.6662986461980283, 1.8331496844589805, -1.9957867170690025, 0.99579288565486368},
    {0.15213074611771679, 0.26531608162209191, 0.15213074611771682, -0.037667096061530209, 0.082639577093835806},
    {0.89620384230431738, -1.7924076224725314, 0.89620384230431749, -1.9989684457103618, 0.99897239042096586},
    {0.53348718587181909, 1.0416194998589061, 0.53348718587181909, 0.29867988828067915, 0.59466266955409808},
}};

// Holds one array per coefficient and per delay value, indexed by section. x1 and x2 are a
// section's last two inputs, y1 and y2 its last two outputs; only the first `sections` entries are
// run.
struct Cascade {
    double b0[MAX_SECTIONS], b1[MAX_SECTIONS], b2[MAX_SECTIONS];
    double a0[MAX_SECTIONS], a1[MAX_SECTIONS], a2[MAX_SECTIONS];
    double x1[MAX_SECTIONS], x2[MAX_SECTIONS], y1[MAX_SECTIONS], y2[MAX_SECTIONS];
    int sections;
};
// With no set loaded, sections is 0 and the cascade passes its input through unchanged.
Cascade cascade;

// The velocity mean squares of the last three read-outs.
double velocity_history[3];
// The slot that the next read-out overwrites, running 0, 1, 2 and back to 0.
int velocity_index = 0;

// Replaces the coefficients and also clears the delays, so loading the set already in use is the
// way to start a new signal without the tail of the last one.
void load(const BiquadSet& set)
{
    for (int s = 0; s < 4; ++s) {
        cascade.b0[s] = set[s].b0;
        cascade.b1[s] = set[s].b1;
        cascade.b2[s] = set[s].b2;
        cascade.a0[s] = 1.0;
        cascade.a1[s] = set[s].a1;
        cascade.a2[s] = set[s].a2;
    }
    cascade.sections = 4;
    // Clears all ten slots, not just the four in use, so no old delay value remains in any
    // section.
    for (int s = 0; s < MAX_SECTIONS; ++s)
        cascade.x1[s] = cascade.x2[s] = cascade.y1[s] = cascade.y2[s] = 0.0;
}

// Feeds each section's output to the next, in index order. Delays carry over between calls, so
// successive samples must belong to one signal.
double run_cascade(double x)
{
    double y = x;
    for (int s = 0; s < cascade.sections; ++s)
        y = accel_biquad_section(s, y);
    return y;
}

void load_for_filter(int filter_id)
{
    // Any id other than ACCEL_FILTER_1K selects the 10k set.
    if (filter_id == ACCEL_FILTER_1K)
        accel_biquad_set_1k_32khz();
    else
        accel_biquad_set_10k_32khz();
}

}  // namespace

void accel_biquad_set_1k_8khz() { load(set_1k_8khz); }
void accel_biquad_set_1k_32khz() { load(set_1k_32khz); }
void accel_biquad_set_10k_32khz() { load(set_10k_32khz); }

// Computes one step of section s: the weighted present and past inputs, less the weighted past
// outputs. The index is not checked, so s must lie within 0 to MAX_SECTIONS - 1.
double accel_biquad_section(int s, double x)
{
    double v = cascade.b0[s] * x + cascade.b1[s] * cascade.x1[s] + cascade.b2[s] * cascade.x2[s];
    double y = cascade.a0[s] * v - cascade.a1[s] * cascade.y1[s] - cascade.a2[s] * cascade.y2[s];
    // The older value moves first; storing x in x1 before this would lose the previous input and
    // put x in both delays.
    cascade.x2[s] = cascade.x1[s];
    cascade.x1[s] = x;
    cascade.y2[s] = cascade.y1[s];
    cascade.y1[s] = y;
    return y;
}

// Each input is read before its output is stored, so in and out may be the same array. A long
// signal can be passed in pieces, as the delays persist between calls.
void accel_biquad_filter_double(const double* in, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = run_cascade(in[i]);
}

void accel_biquad_filter_float(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(run_cascade(static_cast<double>(in[i])));
}

// Takes the filtered, mean-free signal in y and may overwrite it with zeros. n is cut to
// ACCEL_READOUT_SAMPLES, the size of the work arrays; with n of 0 the outputs and the history stay
// untouched. The work arrays are static, so calls must not overlap.
int accel_compute_rms_values(double* y, uint32_t n, float* acceleration, float* peak, float* velocity, int filter_id)
{
    static double v[ACCEL_READOUT_SAMPLES];
    static double w[ACCEL_READOUT_SAMPLES];
    if (n > ACCEL_READOUT_SAMPLES)
        n = ACCEL_READOUT_SAMPLES;
    if (n == 0)
        return 0;

    // Velocity by trapezoidal integration at 32 kHz.
    const float twice_rate = 32000.0f + 32000.0f;
    v[0] = 0.0;
    // Each step adds the average of two neighbours times 1/32000 s: samples 1 and 3 add 4 / 64000
    // = 0.0000625. The bound i + 1 < n keeps y[i + 1] inside the block.
    for (uint32_t i = 0; i + 1 < n; ++i)
        v[i + 1] = v[i] + (y[i] + y[i + 1]) / twice_rate;
    // The integration starts from an arbitrary 0; taking the mean off removes that constant before
    // filtering.
    double mean = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        mean += v[i];
    mean /= n;
    for (uint32_t i = 0; i < n; ++i)
        v[i] -= mean;

    // Reloaded because the delays still hold the end of the acceleration signal, which would
    // otherwise leak into the velocity.
    load_for_filter(filter_id);
    accel_biquad_filter_double(v, w, static_cast<int>(n));
    double m = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        m += w[i] * w[i];
    m /= n;
    velocity_history[velocity_index] = m;
    velocity_index = (velocity_index + 1) % 3;

    // Averages the mean squares before the root, not the RMS values. Empty slots count as 0, so
    // after a reset the first of three equal read-outs gives only sqrt(1/3), about 0.58, of the
    // settled velocity.
    float vel = static_cast<float>(std::sqrt((velocity_history[0] + velocity_history[1] + velocity_history[2]) / 3.0));
    *velocity = static_cast<float>(static_cast<double>(vel * 10.0f) * 9.81 * 1000.0);

    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        sum += y[i] * y[i];
    *acceleration = static_cast<float>(std::sqrt(sum / n)) * 10.0f;

    double largest = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        if (y[i] > largest)
            largest = y[i];
    *peak = static_cast<float>(largest * 10.0);

    // Below this limit, an RMS of 0.005 in the units of y, the signal counts as standing still.
    // The history has already taken this block's velocity, so it still affects the next two
    // read-outs.
    if (static_cast<double>(*acceleration) < 0.05) {
        *acceleration = 0.0f;
        *velocity = 0.0f;
        for (uint32_t i = 0; i < n; ++i)
            y[i] = 0.0;
    }
    return 0;
}

// May be null; postProccessDataAccel tests it before each call.
accel_post_calc_fn accel_post_calc_hook = nullptr;

// Records n samples at 32 kHz, reads them into buffer and takes off their mean. An odd n is
// rounded up, so buffer needs room for one sample more; n must not be 0, since the mean divides by
// it. Every way out after the marker is set clears it again.
int acadc_record_block(uint32_t n, int16_t* buffer)
{
    constexpr int16_t DIVIDER_32KHZ = 8;
    constexpr int START_POLLS = 520;
    constexpr uint32_t MARKER_ON = 5;
    if (n & 1u)
        ++n;
    acadc_properties.nrtorecord = n;
    acadc_set_accel_marker(MARKER_ON);
    (void)set_samplerate_devider(DIVIDER_32KHZ);
    int rc = acadc_request(ACADC_START_RECORDING);
    if (rc < 0) {
        printf("Unable to give start recording command.\n");
        acadc_set_accel_marker(0);
        return rc;
    }
    // Waits at least 520 ms in all, enough for about 16640 samples at 32 kHz. Running out of polls
    // is not an error here; the read loop below decides whether the block is complete.
    for (int i = 0; i < START_POLLS; ++i) {
        rc = acadc_request(ACADC_GET_PROPERTIES);
        if (rc < 0) {
            perror("Unable to get acadc properties information.\n");
            acadc_set_accel_marker(0);
            return rc;
        }
        if (acadc_properties.fifo_overflow) {
            printf("overflow in fifo!!\n");
            break;
        }
        if (acadc_properties.session_samples >= n)
            break;
        board_sleep_us(1000);
    }
    auto* position = reinterpret_cast<uint8_t*>(buffer);
    size_t wanted = 2u * n, got = 0;
    // Allows one read per 8192 bytes and one more: 16000 samples are 32000 bytes, so 3 + 1 = 4
    // reads. Short reads are joined at position + got, but once the reads are used up the block
    // counts as short.
    int reads = static_cast<int>(wanted / 8192 + 1);
    for (int i = 0; i < reads && got < wanted; ++i) {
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
        rc = acadc_request(ACADC_GET_PROPERTIES);
        if (rc < 0) {
            perror("Unable to get acadc properties information.\n");
            acadc_set_accel_marker(0);
            return rc;
        }
        if (acadc_properties.fifo_overflow) {
            printf("overflow in fifo!!\n");
            break;
        }
    }
    acadc_set_accel_marker(0);
    // Only a complete capture is worth its mean removal; a short one is a
    // failure, never read as a full block.
    if (got < wanted)
        return -1;
    // A 64-bit sum cannot overflow here, whereas a 32-bit one could after 65536 full-scale
    // samples.
    int64_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += buffer[i];
    auto mean = static_cast<int16_t>(sum / static_cast<int64_t>(n));
    for (uint32_t i = 0; i < n; ++i)
        buffer[i] = static_cast<int16_t>(buffer[i] - mean);
    return 0;
}

// Returns 1 when the capture failed, leaving the three outputs as they were, and 0 otherwise. The
// static buffers allow one call at a time.
int acadc_read_software_acceleration(float* velocity, float* acceleration, float* peak, int filter_id)
{
    static int16_t capture[ACCEL_READOUT_SAMPLES];
    static double x[ACCEL_READOUT_SAMPLES];
    static double y[ACCEL_READOUT_SAMPLES];
    // A capture that failed leaves nothing worth filtering, and the velocity
    // history is fed only by whole blocks.
    if (acadc_record_block(ACCEL_READOUT_SAMPLES, capture) != 0)
        return 1;
    // Volts per step of the converter: the board's reference.
    const float scale = (board_variant.referenceIs4096 ? 4.096f : 5.0f) / 65535;
    for (int i = 0; i < ACCEL_READOUT_SAMPLES; ++i)
        x[i] = static_cast<double>(static_cast<float>(capture[i]) * scale * 1.02f);
    // Also clears the delays left by the previous read-out, so each capture is filtered from rest.
    load_for_filter(filter_id);
    accel_biquad_filter_double(x, y, ACCEL_READOUT_SAMPLES);
    double mean = 0.0;
    for (double v : y)
        mean += v;
    mean /= 16000.0;
    for (double& v : y)
        v -= mean;
    // Its result is always 0.
    (void)accel_compute_rms_values(y, ACCEL_READOUT_SAMPLES, acceleration, peak, velocity, filter_id);
    return 0;
}

// Splits the recording into five blocks per whole second, takes each block's variance and reports
// the root of their average. The first pass does this for the samples, the second for their
// running sum, which stands for velocity.
void postProccessDataAccel(const int16_t* x, int n, int rate)
{
    int seconds = rate > 0 ? n / rate : 0;
    int blocks = 5 * seconds;
    // A recording shorter than one second has no block to measure.
    if (blocks == 0) {
        if (accel_post_calc_hook)
            accel_post_calc_hook(0.0f, 0.0f);
        return;
    }
    // 40000 samples at 32000 Hz are one whole second, so 5 blocks of 8000. Samples left after the
    // last full block enter no variance, though they do count in the overall mean.
    int m = n / blocks;

    float total = 0, s1 = 0, s2 = 0, sum_acc = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        float v = x[i];
        total += v;
        s1 += v;
        s2 += static_cast<float>(x[i] * x[i]);
        if (++count == m) {
            // The mean square less the squared mean, so a constant offset drops out: samples 1 and
            // 3 give (10 - 16 / 2) / 2 = 1.
            float r = static_cast<float>(std::sqrt(static_cast<double>((s2 - s1 * s1 / m) / m)));
            sum_acc += r * r;
            s1 = s2 = 0;
            count = 0;
        }
    }
    float a = static_cast<float>(std::sqrt(static_cast<double>(sum_acc / blocks)));

    float mean = total / n, sum_vel = 0, u1 = 0, u2 = 0;
    s1 = 0;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        s1 += x[i];
        ++k;
        // The running sum with the recording's mean taken off k times; otherwise the offset would
        // grow into a ramp. It is in sample steps, and the division by rate further down turns it
        // into time.
        float d = s1 - mean * k;
        u1 += d;
        u2 += d * d;
        if (k == m) {
            float r = static_cast<float>(std::sqrt(static_cast<double>((u2 - u1 * u1 / m) / m)));
            sum_vel += r * r;
            s1 = u1 = u2 = 0;
            k = 0;
        }
    }
    float v = static_cast<float>(std::sqrt(static_cast<double>(sum_vel / blocks)));

    double vref = board_variant.referenceIs4096 ? 4.096 : 5.0;
    auto lsb = static_cast<float>(vref / 65535.0 * 9.81 * 10.0);
    printf("AFTER lsb_ACC: %f\n", static_cast<double>(lsb));
    // The factor 9.81 * 10 inside lsb cancels out, leaving vref / 65535 * 100, about 0.00763 at 5
    // V.
    auto s_lsb = static_cast<float>(static_cast<double>(lsb * 100) / (9.81 * 10.0));
    auto v_lsb = static_cast<float>(static_cast<double>(lsb * 100) / (9.81 * 10.0) - 0.00016);
    float acceleration = a * s_lsb;
    float velocity = v * v_lsb / static_cast<float>(rate) * 1000;
    if (accel_post_calc_hook)
        accel_post_calc_hook(acceleration * 100, velocity);
}

void accel_reset_history()
{
    velocity_history[0] = velocity_history[1] = velocity_history[2] = 0.0;
    velocity_index = 0;
}

void Accel_Reset()
{
    // Also sets the section count to 0, so a filter set has to be loaded again before filtering
    // has any effect.
    cascade = Cascade{};
    accel_reset_history();
    accel_post_calc_hook = nullptr;
}
