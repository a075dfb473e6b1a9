// The demo database's recordings: written under the root with the
// database, real WAV files that the system's own reader takes, holding
// the signal their rows describe.
#include "tools/demo_db.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/boardvariant.h"
#include "db/database.h"
#include "drivers/accel.h"
#include "drivers/wave.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The demo instrument's board has the 4.096 V reference.
constexpr double VOLTS_PER_LSB = 4.096 / 65535.0;

struct Recording {
    std::string name;
    int rate, count;
    std::string kind;  // "ultra" or "accelero"
    double rms, peak, sensitivity, speed;
};

std::vector<Recording> recordings(const std::string& db_file)
{
    std::vector<Recording> out;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "select w.wave_name, w.sample_rate, w.noof_samples, 'ultra', u.mes_rms, u.mes_peak, u.mes_sensivity, 0 "
        "from tbl_trans_wavefiles w join tbl_tran_measur_ultraextended u on u.mes_id = w.mes_id and "
        "u.node_id = w.node_id union all "
        "select w.wave_name, w.sample_rate, w.noof_samples, 'accelero', a.mes_rms, 0, a.mes_sensivity, a.mes_speed "
        "from tbl_trans_wavefiles w join tbl_tran_measur_acceleroextended a on a.mes_id = w.mes_id and "
        "a.node_id = w.node_id";
    if (sqlite3_open(db_file.c_str(), &db) == SQLITE_OK && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(Recording{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                    sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                                    reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                    sqlite3_column_double(st, 4), sqlite3_column_double(st, 5),
                                    sqlite3_column_double(st, 6), sqlite3_column_double(st, 7)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The file through the system's WAV reader; its samples, rate and count.
std::vector<int16_t> read_wave(const std::string& name, int32_t* rate)
{
    std::vector<int16_t> samples;
    FILE* fp = fopen(board_path(name.c_str()).c_str(), "rb");
    int32_t frames = 0;
    *rate = 0;
    if (fp && readout_mono_wav_header(rate, fp) == 0 && readout_mono_data_header(&frames, fp) == 0 &&
        readout_mono_data(static_cast<uint32_t>(frames), static_cast<uint32_t>(*rate), fp) == 0)
        samples.assign(wave_playback_buffer(), wave_playback_buffer() + wave_playback_count());
    if (fp)
        fclose(fp);
    return samples;
}

double rms_of(const int16_t* x, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(n));
}

// The level in dBuV at the sensor of an RMS in LSB through an amplification.
double dbuv(double lsb, double amplification_db)
{
    return 20.0 * std::log10(lsb * VOLTS_PER_LSB / std::pow(10.0, amplification_db / 20.0) / 1e-6);
}

float post_acceleration, post_velocity;

TEST(DemoRecordings, EveryRecordingOfTheDatabaseHoldsTheSignalOfItsRow)
{
    sim_reset();
    std::string root = test_root("demo-recordings");
    sim_set_root(root);
    ASSERT_EQ(demo_db_ensure_route_database(), 0);
    std::vector<Recording> rows = recordings(board_path(ROUTE_DB_PATH));
    ASSERT_EQ(rows.size(), 3u);
    for (const Recording& r : rows) {
        int32_t rate = 0;
        std::vector<int16_t> x = read_wave(r.name, &rate);
        ASSERT_EQ(x.size(), static_cast<size_t>(r.count)) << r.name;
        EXPECT_EQ(rate, r.rate) << r.name;
        if (r.kind == "ultra") {
            // The RMS of the whole recording and of its loudest 200 ms.
            EXPECT_NEAR(dbuv(rms_of(x.data(), x.size()), r.sensitivity), r.rms, 0.1) << r.name;
            size_t window = static_cast<size_t>(r.rate / 5);
            double loudest = 0;
            for (size_t i = 0; i + window <= x.size(); i += window)
                loudest = std::max(loudest, rms_of(x.data() + i, window));
            EXPECT_NEAR(dbuv(loudest, r.sensitivity), r.peak, 0.1) << r.name;
        } else {
            // The system's own post-calculation of a timed accelerometer
            // measurement on the demo's board: the acceleration in
            // hundredths of m/s^2 and the velocity in mm/s, which its own
            // correction puts 2.6 % low.
            BoardVariant before = board_variant;
            board_variant.referenceIs4096 = true;
            accel_post_calc_hook = [](float a, float v) {
                post_acceleration = a;
                post_velocity = v;
            };
            postProccessDataAccel(x.data(), static_cast<int>(x.size()), rate);
            accel_post_calc_hook = nullptr;
            board_variant = before;
            EXPECT_NEAR(post_acceleration / 100.0, r.rms, 0.01 * r.rms) << r.name;
            EXPECT_NEAR(post_velocity, r.speed, 0.03 * r.speed) << r.name;
        }
    }
}

}  // namespace
