// A parameter memory of the current layout (signature 0x52) whose other
// bytes are random, as another program or a damaged memory may leave it:
// the start-up's loads take it without a crash and leave every setting
// within what the settings screens can set.
#include "core/calibration.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "display/language.h"
#include "gui_vars.h"
#include "support/board_fixture.h"
#include "support/text.h"

#include <random>
#include <string>

namespace {

class RandomEepromTest : public BoardTest {};

struct Bound {
    const char* name;
    int32_t value, min, max;
};

bool is_sample_rate(int32_t khz)
{
    for (int32_t r : {4, 8, 16, 32, 64, 128})
        if (khz == r)
            return true;
    return false;
}

TEST_F(RandomEepromTest, RandomImagesLoadWithEverySettingInRange)
{
    std::mt19937 rng(0x52);
    for (int image = 0; image < 200; ++image) {
        SCOPED_TRACE(image);
        (void)close_eeprom();
        uint8_t* m = sim_eeprom_image();
        for (int i = 0; i < 2048; ++i)
            m[i] = static_cast<uint8_t>(rng());
        m[0] = 0x52;
        ASSERT_EQ(open_eeprom(), 0);

        // The start-up's steps.
        testing::internal::CaptureStdout();
        ASSERT_EQ(check_eeprom_integrity(), 0);  // loaded, never flashed
        if (load_parameters(0) != 0)
            load_factory_parameters();
        load_gui_parameters(0);
        (void)load_sensor_parameters();
        if (check_calibration_integrity() != 0 || load_calibration_parameters(0) != 0)
            load_factory_calibration();
        const std::string out = testing::internal::GetCapturedStdout();

        const SensorSettings& s = sensor_settings;
        const Bound bounds[] = {
            {"Language", Language, 0, 10},
            {"engine language", GuiLib_LanguageIndex, 0, 10},
            {"TimeFormat", TimeFormat, 0, 5},
            {"Contrast", Contrast, 0, 100},
            {"Backlight", Backlight, 10, 100},
            {"AutoPowerDown", AutoPowerDown, 0, 100},
            {"LanEnabled", LanEnabled, 0, 1},
            {"trigger level", user_trigger_level, 1, 99},
            {"static record time", s.static_record_time, 0, 80},
            {"dynamic record time", s.dynamic_record_time, 1, 80},
            {"ultrasound FFT record time", s.us_fft_record_time, 0, 80},
            {"accelerometer FFT record time", s.acc_fft_record_time, 0, 80},
            {"accelerometer record time", s.accel_record_time, 1, 80},
            {"accelerometer dynamic record time", s.accel_dynamic_record_time, 1, 80},
            {"tank static time", s.tank_static_time, 0, 80},
            {"tank pseudo-dynamic time", s.tank_pseudo_dynamic_time, 0, 80},
            {"tank dynamic time", s.tank_dynamic_time, 0, 80},
            {"emissivity", s.emissivity, 1, 100},
            {"GUI emissivity", GuiVar_EmissivityFactor, 1, 100},
            {"temperature unit", s.temperature_unit, 0, 3},
            {"temperature family", s.temperature_family, 0, 1},
            {"velocity unit", AcceleroVelocityUnit, 0, 1},
            {"GUI velocity unit", GuiVar_SensorAcc_VelocityUnitSel, 0, 1},
        };
        for (const Bound& b : bounds) {
            EXPECT_GE(b.value, b.min) << b.name;
            EXPECT_LE(b.value, b.max) << b.name;
        }
        EXPECT_TRUE(is_sample_rate(s.dynamic_sample_rate)) << s.dynamic_sample_rate;
        EXPECT_TRUE(is_sample_rate(s.us_fft_sample_rate)) << s.us_fft_sample_rate;
        EXPECT_TRUE(is_sample_rate(s.acc_fft_sample_rate)) << s.acc_fft_sample_rate;
        // The memory's signature is never rewritten by a load.
        EXPECT_EQ(sim_eeprom_image()[0], 0x52);
        EXPECT_FALSE(has(out, "flash factory parameters"));
    }
}

// A value that cannot be set is named when its factory value is taken;
// the values around it load as stored.
TEST_F(RandomEepromTest, AStoredSettingThatCannotBeSetTakesItsFactoryValue)
{
    ASSERT_EQ(open_eeprom(), 0);  // provisioned
    uint8_t* m = sim_eeprom_image();
    m[122] = 9;  // TimeFormat
    m[123] = 35;  // Contrast, as stored
    m[137] = 0;  // trigger level
    m[376] = 200;  // dynamic record time
    m[377] = 0;  // dynamic sample rate
    m[379] = 218;  // dynamic filter, as stored
    testing::internal::CaptureStdout();
    ASSERT_EQ(load_parameters(0), 0);
    ASSERT_EQ(load_sensor_parameters(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TimeFormat, 0);
    EXPECT_EQ(Contrast, 35);
    EXPECT_EQ(user_trigger_level, 25);
    EXPECT_EQ(sensor_settings.dynamic_record_time, 3);
    EXPECT_EQ(sensor_settings.dynamic_sample_rate, 8);
    EXPECT_EQ(sensor_settings.dynamic_filter, 218);
    EXPECT_TRUE(has(out, "qordaapp(user parameters): stored TimeFormat 9 cannot be set, factory value 0 taken.\n"))
        << out;
    EXPECT_TRUE(has(out, "qordaapp(user parameters): stored trigger level 0 cannot be set, factory value 25 taken.\n"));
    EXPECT_TRUE(
        has(out, "qordaapp(user parameters): stored dynamic record time 200 cannot be set, factory value 3 taken.\n"));
    EXPECT_TRUE(
        has(out, "qordaapp(user parameters): stored dynamic sample rate 0 cannot be set, factory value 8 taken.\n"));
    EXPECT_TRUE(sim_eeprom_writes().empty());  // the memory keeps what it holds
}

}  // namespace
