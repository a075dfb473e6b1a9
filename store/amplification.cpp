// amplification.cpp: the input amplification of the measuring channel and
// the correction of the amplifier stages' real gain, applied as the FPGA's
// digital gain.  The deviation tables are core/compensation.h's, which the
// calibration loaders fill.
#include "store/amplification.h"

#include "core/checkedcast.h"
#include "core/compensation.h"
#include "drivers/acadc.h"
#include "drivers/rms.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "state/measuring.h"
#include "state/sensor_models.h"

#include <cmath>
#include <cstdio>

// Chooses the input gain in dB, sends it to the converter as a plain or coded value, and evens out
// the real gain of the amplifier stages through a digital gain. A request is clamped and sent to
// the converter, which also picks standard or custom mode; that mode then decides which deviations
// are summed, so the converter step has to come before the adjustment. Custom stages take a path
// of their own, with the three settings packed into one converter value. Both paths meet in one
// routine that adds the deviations in dB and writes them as a single factor. The mode, the stage
// settings and the last gain are shared state without a lock in this code.
int32_t sensorus_standard_amp_mode = 0;
// Settings in dB of stages 1, 2 and 3. Stage 1 knows only 0 and 30, the others 0, 10, 20 and 30;
// the toggles below keep to these values.
int32_t sensorus_custom_stage[3] = {0, 0, 0};
float sensorus_amp_compensation = 0.0f;
int32_t UseLubeAmplificationRangeStatus = 1;

namespace {

constexpr int32_t TYPE_SOUND_LEVEL = type_id(SensorTypeId::SoundLevel);
constexpr int32_t TYPE_ORVASK5 = type_id(SensorTypeId::Orvask5);

// Stage settings (dB) of each standard total 0..90.
struct Stages {
    int32_t s1, s2, s3;
};
// Indexed by total / 10; each row adds up to its total. Stage 1 is either 0 or 30, so totals of 10
// and 20 come from stage 2 alone.
constexpr Stages standard_stages[10] = {
    {0, 0, 0},   {0, 10, 0},  {0, 20, 0},   {30, 0, 0},   {30, 10, 0},
    {30, 20, 0}, {30, 30, 0}, {30, 30, 10}, {30, 30, 20}, {30, 30, 30},
};

// Converter values of the coded sensors for 0..50 dB; other amplifications 0.
constexpr uint16_t sound_level_codes[6] = {1, 101, 201, 301, 311, 321};
constexpr uint16_t accelerometer_codes[6] = {1, 11, 3001, 3011, 3021, 3031};

// Kept between calls: a channel outside 1..3 leaves the working copy as the last valid channel set
// it.
struct AmplificationState {
    // The working copy of the stage 1 group of the channel being computed.
    CompensationGroup working_stage1 = {0, 0, 0, 0};
    uint32_t last_digital_gain = RMS_DIGITAL_GAIN_UNITY;
};
AmplificationState amp;

// Stage 1 has one group of deviations per channel, while stages 2 and 3 have one group for all
// channels. It refers to the tables without copying them, so values loaded later count from the
// next adjustment on.
struct Band {
    const CompensationGroup* stage1;  // three channels
    const CompensationGroup& stage2;
    const CompensationGroup& stage3;
};

// The caller must have checked the setting: 0, 10, 20 and 30 select entries 0 to 3, and nothing
// here guards the index.
float stage_index_value(const CompensationGroup& g, int32_t setting) { return g[static_cast<size_t>(setting / 10)]; }

// The amplification an adjustment is for.
struct Setting {
    int32_t total;  // the standard amplification in dB
    int32_t s1, s2, s3;  // the stages' own, when custom is 1
    int32_t mixer;  // 1: the mixer is in the chain
    int32_t custom;
    int32_t channel;  // the socket
};

// Sums the deviations of the stages in use and writes the digital gain.
int adjust(const Band& band, bool us_band, const Setting& setting, const char* caller)
{
    const auto [total, s1, s2, s3, mixer, custom, channel] = setting;
    if (channel >= 1 && channel <= 3)
        amp.working_stage1 = band.stage1[channel - 1];
    else
        printf("%s: unknown channel %d for amplifier stage 1.\n", caller, channel);

    float sum = 0.0f;
    // Custom mode reads the three stage settings and ignores the total; otherwise the total picks
    // a row of standard_stages and the stage settings are ignored.
    if (custom == 1) {
        if (s1 == 0)
            sum = amp.working_stage1[0];
        else if (s1 == 30)
            sum = amp.working_stage1[3];
        else
            printf("%s: unknown amplification %d for amplifier stage 1", caller, s1);
        if (s2 == 0 || s2 == 10 || s2 == 20 || s2 == 30)
            sum += stage_index_value(band.stage2, s2);
        else
            printf("%s: unknown amplification %d for amplifier stage 2.\n", caller, s2);
        if (s3 == 0 || s3 == 10 || s3 == 20 || s3 == 30)
            sum += stage_index_value(band.stage3, s3);
        else
            printf("%s: unknown amplification %d for amplifier stage 3.\n", caller, s3);
    } else if (total >= 0 && total <= 90 && total % 10 == 0) {
        // The test above keeps the index within 0..9. A total of 50 gives the row 30, 20, 0 and so
        // sums entry 3 of stage 1, entry 2 of stage 2 and entry 0 of stage 3.
        const Stages& st = standard_stages[total / 10];
        // Applies to the base band only, and goes by the currently selected socket and sensor
        // type, not by the channel passed in.
        const bool skip_stage1 = !us_band && sensorus_current_channel == 2 && sensorus_current_type == TYPE_ORVASK5;
        if (!skip_stage1)
            sum = amp.working_stage1[st.s1 == 30 ? 3 : 0];
        sum += stage_index_value(band.stage2, st.s2) + stage_index_value(band.stage3, st.s3);
    } else {
        printf("%s: unknown standard amplification %d for amplifier stages.\n", caller, total);
    }

    if (us_band) {
        // A sensor's own compensation comes from its memory or over the
        // command server; a value that is not a number is left out.
        const SocketChannel* socket = socket_channel(channel);
        // Added on top of the stage deviations, also when a stage setting was refused above and
        // contributed nothing.
        if (socket != nullptr && compensation_usable(socket->sensor.us_compensation))
            sum += socket->sensor.us_compensation;
        if (mixer == 1)
            sum += amplifier_compensation.mixer;
    }

    // Each deviation is below 90 dB, but their sum may still ask for more
    // than the 16.16 register holds: the gain is then the nearest it holds.
    const double gain = std::pow(10.0, static_cast<double>(sum) / 20.0) * 65536.0;
    // The sum is in dB of amplitude: 0 dB gives 65536, which is 1.0 in 16.16, and 6 dB gives about
    // 130761, nearly 2.0. The register's limit lies at about 96.3 dB.
    if (!fits_int<uint32_t>(gain))
        printf("%s: compensation %.1f dB beyond the digital gain, clipped.\n", caller, static_cast<double>(sum));
    // Stored before the write, whose result is dropped, so SensorUS_LastDigitalGain tells the gain
    // asked for, not one confirmed by the hardware.
    amp.last_digital_gain = clip_int<uint32_t>(gain);
    (void)rms_set_digital_gain(amp.last_digital_gain);
    // Also 0 after an unknown channel or setting; only the printed line tells of those.
    return 0;
}

// Coded sensors get a table value, for example sound_level_codes[3] = 301 for 30 dB, and 0 for
// anything but 0, 10, 20, 30, 40 or 50. Other sensors get the dB figure itself. The mode set here
// is what SensorUS_AdjustAmplification reads next: 0 makes it use sensorus_custom_stage, 1 the
// standard total.
void set_converter_amplification(int32_t a)
{
    uint16_t value = static_cast<uint16_t>(a);
    const bool coded_slot = a >= 0 && a <= 50 && a % 10 == 0;
    if (sensorus_current_type == TYPE_SOUND_LEVEL) {
        value = coded_slot ? sound_level_codes[a / 10] : 0;
        sensorus_standard_amp_mode = 0;
    } else if (SensorUS_IsAccelerometerType(sensorus_current_type)) {
        value = coded_slot ? accelerometer_codes[a / 10] : 0;
        sensorus_standard_amp_mode = 0;
    } else {
        sensorus_standard_amp_mode = 1;
    }
    (void)acadc_set_amplification(sensorus_current_channel, value);
}

}  // namespace

uint32_t SensorUS_LastDigitalGain() { return amp.last_digital_gain; }

int Adjust_US_Amplification(int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer, int32_t custom,
                            int32_t channel)
{
    const AmplifierCompensationTables& t = amplifier_compensation;
    return adjust(Band{t.us_stage1, t.us_stage2, t.us_stage3}, true,
                  {.total = total, .s1 = s1, .s2 = s2, .s3 = s3, .mixer = mixer, .custom = custom, .channel = channel},
                  __func__);
}

// The mixer argument has no effect here, since adjust adds the mixer and the sensor's own
// compensation in the ultrasonic band only.
int Adjust_BaseBand_Amplification(int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer, int32_t custom,
                                  int32_t channel)
{
    const AmplifierCompensationTables& t = amplifier_compensation;
    return adjust(Band{t.base_stage1, t.base_stage2, t.base_stage3}, false,
                  {.total = total, .s1 = s1, .s2 = s2, .s3 = s3, .mixer = mixer, .custom = custom, .channel = channel},
                  __func__);
}

int Adjust_Amplification(int32_t band, int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer, int32_t custom,
                         int32_t channel)
{
    // Only 0 selects the base band; every other value is taken as ultrasonic.
    if (band == 0)
        return Adjust_BaseBand_Amplification(total, s1, s2, s3, mixer, custom, channel);
    return Adjust_US_Amplification(total, s1, s2, s3, mixer, custom, channel);
}

// Works from the shared settings alone, so the amplification, mode, stages, mixer and channel must
// be up to date before the call. The band is fixed to ultrasonic.
void SensorUS_AdjustAmplification()
{
    const int32_t mixer = sensorus_mixer == 1 ? 1 : 0;
    int result;
    if (sensorus_standard_amp_mode == 1)
        result = Adjust_Amplification(1, sensorus_standard_amp, 0, 0, 0, mixer, 0, sensorus_current_channel);
    else
        result = Adjust_Amplification(1, sensorus_standard_amp, sensorus_custom_stage[0], sensorus_custom_stage[1],
                                      sensorus_custom_stage[2], mixer, 1, sensorus_current_channel);
    sensorus_amp_compensation = static_cast<float>(result);
}

void SensorUS_SetAmplification(int32_t db)
{
    sensorus_peak_reset_count = 5;
    sensorus_standard_amp = db;
    if (db >= sensorus_maximum_amp)
        sensorus_standard_amp = sensorus_maximum_amp;
    // The minimum is applied last and wins if the two limits should ever cross.
    if (sensorus_standard_amp <= sensorus_minimum_amp)
        sensorus_standard_amp = sensorus_minimum_amp;
    const int32_t a = sensorus_standard_amp;
    // Must come before SensorUS_AdjustAmplification, which depends on the mode chosen in this
    // call.
    set_converter_amplification(a);
    GuiVar_SensorUS_Amplification = static_cast<int16_t>(a);
    GuiVar_SensorUS_AmplificationByte = static_cast<uint8_t>(a);
    SensorUS_AdjustAmplification();
    SensorUS_ResetHatchValues();
    // Only the displayed figure is raised: at 40 dB the display variable holds 70, while the byte
    // variable, the converter and sensorus_standard_amp stay at 40.
    if (SensorUS_IsPlus30Sensor())
        GuiVar_SensorUS_Amplification = static_cast<int16_t>(a + 30);
}

void SensorUS_IncrementAmplification()
{
    int32_t a = sensorus_standard_amp + 10;
    // Taken from the stepped value before it is limited. A step up that lands on 0 gives 0 here,
    // whereas a step down to 0 gives 1 in SensorUS_DecrementAmplification.
    UseLubeAmplificationRangeStatus = a > 0 ? 1 : 0;
    if (a >= sensorus_maximum_amp)
        a = sensorus_maximum_amp;
    SensorUS_SetAmplification(a);
}

void SensorUS_DecrementAmplification()
{
    int32_t a = sensorus_standard_amp - 10;
    UseLubeAmplificationRangeStatus = a >= 0 ? 1 : 0;
    if (a <= sensorus_minimum_amp)
        a = sensorus_minimum_amp;
    // A result of 120 or more falls back to 0, which SensorUS_SetAmplification then lifts to the
    // minimum if that is higher.
    if (a > 119)
        a = 0;
    SensorUS_SetAmplification(a);
}

int32_t SensorUS_GetAmplification() { return sensorus_standard_amp; }

void SensorUS_ResetHatchValues()
{
    if (SensorUS_IsHatchTestMode()) {
        GuiVar_SensorUS_RecentMax = 0;
        GuiVar_SensorUS_HatchMax = 0;
    }
}

void SensorUS_SetCustomStages()
{
    // Packs one decimal digit per stage: 30, 10 and 20 dB give 300 + 10 + 2 = 312, shown as "312"
    // and sent as 3121. The total becomes 60 dB.
    const int32_t s1 = sensorus_custom_stage[0], s2 = sensorus_custom_stage[1], s3 = sensorus_custom_stage[2];
    const int32_t code = s1 * 10 + s2 + s3 / 10;
    (void)acadc_set_amplification(sensorus_current_channel, static_cast<uint16_t>(code * 10 + 1));
    snprintf(GuiVar_SensorUS_CustomStage, sizeof GuiVar_SensorUS_CustomStage, "%03d", code);
    sensorus_standard_amp = s1 + s2 + s3;
    // Has to be 0 before the adjustment, or the deviations would be taken from the standard row of
    // the total instead of these stages. The total is not clamped to the sensor's limits on this
    // path.
    sensorus_standard_amp_mode = 0;
    SensorUS_AdjustAmplification();
}

void SensorUS_ToggleStage1()
{
    sensorus_custom_stage[0] = sensorus_custom_stage[0] == 0 ? 30 : 0;
    SensorUS_SetCustomStages();
}

namespace {
// Cycles 0, 10, 20, 30 and back to 0; any other value also returns to 0, so a stray setting is
// brought back into the valid set.
int32_t next_stage(int32_t s) { return s == 0 ? 10 : s == 10 ? 20 : s == 20 ? 30 : 0; }
}  // namespace

void SensorUS_ToggleStage2()
{
    sensorus_custom_stage[1] = next_stage(sensorus_custom_stage[1]);
    SensorUS_SetCustomStages();
}

void SensorUS_ToggleStage3()
{
    sensorus_custom_stage[2] = next_stage(sensorus_custom_stage[2]);
    SensorUS_SetCustomStages();
}

// Restores the variables to their starting values only. Nothing is sent to the converter or the
// digital gain register, and sensorus_standard_amp with its limits keeps its value.
void Amplification_Reset()
{
    amp = AmplificationState{};
    sensorus_standard_amp_mode = 0;
    sensorus_custom_stage[0] = sensorus_custom_stage[1] = sensorus_custom_stage[2] = 0;
    sensorus_amp_compensation = 0.0f;
    UseLubeAmplificationRangeStatus = 1;
}
