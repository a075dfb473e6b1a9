// The detail of a stored measurement through the whole program on the
// simulated board with the demo route database: log on, the main menu's
// route tree, down to the first point of "Motor DE bearing", Right opens
// its list of measurements (the oldest first) and Enter the detail of its
// first line, which shows the levels in tenths of dBuV.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

const std::string TO_THE_DETAIL = key_stroke(2.9, "ENTER") + key_stroke(5.0, "ENTER") + key_stroke(6.0, "DOWN") +
    key_stroke(6.2, "DOWN") + key_stroke(6.4, "DOWN") + key_stroke(7.0, "ENTER") + key_stroke(9.0, "RIGHT") +
    key_stroke(10.0, "DOWN") + key_stroke(11.0, "RIGHT") + key_stroke(12.0, "DOWN") + key_stroke(13.0, "RIGHT") +
    key_stroke(14.0, "DOWN") + key_stroke(15.0, "RIGHT") + key_stroke(16.0, "ENTER");

// The detail of the point's oldest row (mes_id 1) with the levels sql
// gave it; scenario lines before the keys.
std::array<uint8_t, 1024> detail_of(const std::string& name, const std::string& sql, const std::string& scenario = "")
{
    InstrumentRun run;
    run.root = test_root(name);
    EXPECT_EQ(prepare_demo_db_with(run, sql), "");
    run.scenario = "lcd_mirror_file " + run.root + "/mirror.bin\n" + scenario + TO_THE_DETAIL;
    run.until_s = 18;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.out;
    return mirror_picture_before_farewell(run.root + "/mirror.bin");
}

TEST(MeasurementDetail, ALevelStoredWithOneDecimalShowsThatDecimal)
{
    // 21.4, 27.9 and 27.9 dBuV are no floats: the nearest ones lie a
    // little below, and their tenths are those stored.
    const std::array<uint8_t, 1024> one_decimal =
        detail_of("detail-one-decimal",
                  "update tbl_tran_measur_ultrabasic set mes_rms = 21.4, mes_peak = 27.9, "
                  "mes_realpeak = 27.9 where mes_id = 1;");
    EXPECT_EQ(golden_compare("route_detail_one_decimal", one_decimal), "");
    // More decimals are cut to the tenths: the same screen (the crest
    // factor of both is 2.1).
    const std::array<uint8_t, 1024> more_decimals =
        detail_of("detail-more-decimals",
                  "update tbl_tran_measur_ultrabasic set mes_rms = 21.47, mes_peak = 27.99, "
                  "mes_realpeak = 27.91 where mes_id = 1;");
    EXPECT_EQ(golden_compare("route_detail_one_decimal", more_decimals), "");
}

// Every value at the widest its field shows (five digits with sign and
// point; larger ones stop at the field's end): in every language each label
// ends before its value, with blank columns between them (36 and 37 in the
// left column, whose values end at 62; 101 in the right one, whose values
// end at 126, a column before the panel's edge, which stays blank).
TEST(MeasurementDetail, TheWidestValuesLeaveEveryLabelWholeInEveryLanguage)
{
    const std::string widest = "update tbl_tran_measur_ultrabasic set mes_rms = -9999.9, mes_peak = -9999.9, "
                               "mes_realpeak = -9999.9, mes_resonant = 2147483647, mes_mixer = -2147483647, "
                               "mes_recordtime = 2147483647, mes_samplerate = -2147483647 where mes_id = 1;";
    constexpr int LANGUAGES = 7;  // en nl fr de it es ru, the user block's byte 121
    for (int language = 0; language < LANGUAGES; ++language) {
        SCOPED_TRACE(language);
        const std::array<uint8_t, 1024> p = detail_of("detail-widest-" + std::to_string(language), widest,
                                                      "eeprom_byte 121 " + std::to_string(language) + "\n");
        // Four lines of label and value, rows 0 to 31.
        EXPECT_GT(picture_dark_pixels(p, 0, 0, 35, 31), 0);
        EXPECT_EQ(picture_dark_pixels(p, 36, 0, 37, 31), 0);
        EXPECT_EQ(picture_dark_pixels(p, 101, 0, 101, 31), 0);
        EXPECT_EQ(picture_dark_pixels(p, 127, 0, 127, 31), 0);
        if (language == 3) {
            EXPECT_EQ(golden_compare("route_detail_widest_de", p), "");
        }
    }
}

// The mixer's resonant frequency of 38400 Hz shows in kHz, as the sample
// rate below it: 38.40, where 38460 shows 38.46.
TEST(MeasurementDetail, TheResonantFrequencyShowsInKilohertz)
{
    const std::array<uint8_t, 1024> resonant = detail_of("detail-resonant", "");
    EXPECT_EQ(golden_compare("route_detail_resonant_38400", resonant), "");
    const std::array<uint8_t, 1024> orvask = detail_of(
        "detail-resonant-38460", "update tbl_tran_measur_ultrabasic set mes_resonant = 38460 where mes_id = 1;");
    EXPECT_EQ(golden_compare("route_detail_resonant_38460", orvask), "");
}

// The accelerometer's peak in mg keeps the thousandths of g a value was
// stored with: 0.009 g shows 9, not 8; more decimals are cut (0.0099 g
// shows 9 too, with its own crest).
TEST(MeasurementDetail, AnAccelerometerPeakStoredWithThreeDecimalsShowsThem)
{
    const std::string accelerometer_point =
        "update tbl_mast_categorydetail set soft_id = '0x0C01' where node_id = 101;"
        "insert into tbl_tran_measur_accelerobasic (node_id, mes_flag, mes_softid, mes_rms, mes_realpeak, "
        "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
        "mes_senlcdate, mes_inslcdate, mes_speed, mes_recordtime, mes_samplerate) values "
        "(101, 0, '0x0C01', 0.004, ";
    const std::string rest =
        ", 10.0, 1, 0, 0, '2025-12-12 09:25:00', 0, 0, null, '2025-06-01 00:00:00', 0.1, 0, 25600);";
    const std::array<uint8_t, 1024> stored = detail_of("detail-accel-0009", accelerometer_point + "0.009" + rest);
    EXPECT_EQ(golden_compare("route_detail_accel_peak_9mg", stored), "");
    const std::array<uint8_t, 1024> more = detail_of("detail-accel-00099", accelerometer_point + "0.0099" + rest);
    EXPECT_EQ(golden_compare("route_detail_accel_peak_9mg_cut", more), "");
}

}  // namespace
