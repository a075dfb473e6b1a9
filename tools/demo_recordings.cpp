// demo_recordings.cpp: writes the demo's recordings from their rows.
#include "tools/demo_recordings.h"

#include "drivers/wave.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct RecordingConfig {
    double reference_v;  // the demo instrument's converter reference
    // Samples are clamped to this magnitude on both sides, so -32768 is not produced.
    double full_scale_lsb;
    double ultrasound_hz;  // the demo machine's ultrasound
    double peak_start;  // share of the recording before its loud second
    double peak_seconds;
    int harmonic;  // the accelerometer's second tone, times the shaft
};
constexpr RecordingConfig config = {
    /* reference_v = */ 4.096,
    /* full_scale_lsb = */ 32767.0,
    /* ultrasound_hz = */ 39000.0,
    /* peak_start = */ 0.4,
    /* peak_seconds = */ 1.0,
    /* harmonic = */ 8,
};

// A wave row with the numbers of its measurement row.
struct WaveRow {
    std::string name;
    int rate = 0, count = 0;
    bool ultrasound = false;  // else the accelerometer
    // Units follow the kind of row: with ultrasound set, rms and peak are dBuV and sensitivity is
    // dB; otherwise rms is m/s^2, sensitivity mV per m/s^2 and speed mm/s. An accelerometer row
    // has no peak column, so its NULL reads as 0.
    double rms = 0, peak = 0, sensitivity = 0, speed = 0, rpm = 0;
};

// The reference spans the whole 16-bit range: 65535 / 4.096 is about 16000 steps per volt.
double lsb_per_volt() { return 65535.0 / config.reference_v; }

int16_t to_sample(double lsb)
{
    // The clamp must come before the cast, which cannot hold more than 16 bits: 40000 becomes
    // 32767.
    double v = std::lround(lsb);
    return static_cast<int16_t>(std::fmax(-config.full_scale_lsb, std::fmin(config.full_scale_lsb, v)));
}

// The ultrasound: quiet level q and loud level p (volts RMS at the
// converter) such that the whole recording's RMS is the row's.
bool ultrasound_samples(const WaveRow& w, std::vector<int16_t>* out)
{
    // Levels go from dBuV through the amplification to converter steps: 40 dBuV at 40 dB is 100 uV
    // times 100, or 0.01 V, about 160 steps RMS.
    double gain = std::pow(10.0, w.sensitivity / 20.0) * lsb_per_volt();
    double rms = 1e-6 * std::pow(10.0, w.rms / 20.0) * gain;
    double peak = 1e-6 * std::pow(10.0, w.peak / 20.0) * gain;
    double seconds = static_cast<double>(w.count) / w.rate;
    double loud = config.peak_seconds / seconds;
    // Mean squares add by their share of time: rms^2 = loud * peak^2 + (1 - loud) * quiet^2,
    // solved for quiet^2. For 5 s with rms 100 and peak 200 steps, loud is 0.2 and quiet^2 is
    // (10000 - 8000) / 0.8 = 2500, so quiet is 50.
    double quiet2 = (rms * rms - loud * peak * peak) / (1.0 - loud);
    // One second or less leaves no quiet part, and a peak too far above the RMS (about 7 dB at 5
    // s) would need a negative quiet^2.
    if (loud >= 1.0 || quiet2 <= 0)
        return false;
    double quiet = std::sqrt(quiet2);
    // The loud second starts on a 200 ms boundary.
    int window = w.rate / 5;
    // Integer division rounds down to a whole window: at 32000 Hz and 100000 samples, 40000 / 6400
    // gives 6, so first is 38400.
    int first = static_cast<int>(config.peak_start * w.count) / window * window;
    int last = first + static_cast<int>(config.peak_seconds * w.rate);
    out->resize(static_cast<size_t>(w.count));
    for (int i = 0; i < w.count; ++i) {
        double level = i >= first && i < last ? peak : quiet;
        (*out)[static_cast<size_t>(i)] =
            to_sample(std::sqrt(2.0) * level * std::sin(2.0 * M_PI * config.ultrasound_hz * i / w.rate));
    }
    return true;
}

// The accelerometer: the shaft tone carries most of the velocity, its
// harmonic most of the acceleration.
bool accelerometer_samples(const WaveRow& w, std::vector<int16_t>* out)
{
    double f1 = w.rpm / 60.0, f2 = config.harmonic * f1;
    double w1 = 2.0 * M_PI * f1, w2 = 2.0 * M_PI * f2;
    double acc2 = w.rms * w.rms, vel = w.speed / 1000.0;
    // a1^2 + a2^2 = acc^2 and a1^2 / w1^2 + a2^2 / w2^2 = vel^2.
    double a1sq = (vel * vel - acc2 / (w2 * w2)) / (1.0 / (w1 * w1) - 1.0 / (w2 * w2));
    // Both parts are positive only while the velocity lies between acc / w2 and acc / w1: at 1500
    // rpm and 2 m/s^2, between about 1.59 and 12.73 mm/s.
    double a2sq = acc2 - a1sq;
    // The f1 test is needed for 0 rpm, where the divisions above can yield NaN, which passes the
    // other two comparisons.
    if (f1 <= 0 || a1sq <= 0 || a2sq <= 0)
        return false;
    // The square root of 2 turns RMS into sine amplitude, and the division by 1000 turns mV into
    // volts.
    double k = std::sqrt(2.0) * w.sensitivity / 1000.0 * lsb_per_volt();
    out->resize(static_cast<size_t>(w.count));
    for (int i = 0; i < w.count; ++i) {
        double t = static_cast<double>(i) / w.rate;
        (*out)[static_cast<size_t>(i)] =
            to_sample(k * (std::sqrt(a1sq) * std::sin(w1 * t) + std::sqrt(a2sq) * std::sin(w2 * t)));
    }
    return true;
}

// A match in the ultrasound table decides the row's kind and wins in each coalesce. On failure *ok
// is false and the rows read so far are still returned, so the caller must test it first.
std::vector<WaveRow> wave_rows(sqlite3* db, bool* ok)
{
    std::vector<WaveRow> rows;
    const char* sql =
        "select w.wave_name, w.sample_rate, w.noof_samples, u.mes_id is not null, "
        "coalesce(u.mes_rms, a.mes_rms), u.mes_peak, coalesce(u.mes_sensivity, a.mes_sensivity), a.mes_speed, "
        "a.mes_avgrpm, coalesce(u.mes_id, a.mes_id) from tbl_trans_wavefiles w "
        "left join tbl_tran_measur_ultraextended u on u.mes_id = w.mes_id and u.node_id = w.node_id "
        "left join tbl_tran_measur_acceleroextended a on a.mes_id = w.mes_id and a.node_id = w.node_id "
        "order by w.wave_id;";
    sqlite3_stmt* st = nullptr;
    *ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (*ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Column 9 is NULL when neither join found the measurement.
        if (sqlite3_column_type(st, 9) == SQLITE_NULL || !sqlite3_column_text(st, 0)) {
            fprintf(stderr, "demo recordings: a wave row without its measurement\n");
            *ok = false;
            break;
        }
        WaveRow w;
        // The text is copied because SQLite's pointer does not outlast the next step.
        w.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        w.rate = sqlite3_column_int(st, 1);
        w.count = sqlite3_column_int(st, 2);
        w.ultrasound = sqlite3_column_int(st, 3) != 0;
        w.rms = sqlite3_column_double(st, 4);
        w.peak = sqlite3_column_double(st, 5);
        w.sensitivity = sqlite3_column_double(st, 6);
        w.speed = sqlite3_column_double(st, 7);
        w.rpm = sqlite3_column_double(st, 8);
        rows.push_back(w);
    }
    if (*ok && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "demo recordings: %s\n", sqlite3_errmsg(db));
        *ok = false;
    }
    sqlite3_finalize(st);
    return rows;
}

}  // namespace

int demo_recordings_write(const char* db_file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(db_file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fprintf(stderr, "demo recordings: cannot open %s\n", db_file);
        // SQLite usually hands out a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return -1;
    }
    bool ok = true;
    std::vector<WaveRow> rows = wave_rows(db, &ok);
    sqlite3_close(db);
    // The first failure ends the loop; recordings already written stay.
    for (const WaveRow& w : rows) {
        if (!ok)
            break;
        std::vector<int16_t> samples;
        // Rate and count are tested first because the generators divide by them.
        if (w.rate <= 0 || w.count <= 0 ||
            !(w.ultrasound ? ultrasound_samples(w, &samples) : accelerometer_samples(w, &samples))) {
            fprintf(stderr, "demo recordings: the row of %s describes no signal\n", w.name.c_str());
            ok = false;
        } else if (wave_write_mono_file(w.name.c_str(), static_cast<uint32_t>(w.count), static_cast<uint32_t>(w.rate),
                                        samples.data()) != 0) {
            fprintf(stderr, "demo recordings: cannot write %s\n", w.name.c_str());
            ok = false;
        }
    }
    return ok ? 0 : -1;
}
