// demo_recordings.h: the recordings the demo route database names.
//
// Each row of the demo's tbl_trans_wavefiles names a recording under
// "/home" of the timed measurement row it belongs to.  This module writes
// them through the system's own WAV writer, with the signal their rows
// describe, as the demo instrument (a board with the 4.096 V reference)
// records it:
//   - an ultrasound row (tbl_tran_measur_ultraextended): the demo
//     machine's 39 kHz at the row's RMS level (dBuV) through its
//     amplification (mes_sensivity, dB), one second of it (from 40 % of
//     the recording on, on a 200 ms boundary) at its peak level, so that
//     the recording's RMS is mes_rms and its loudest 200 ms mes_peak;
//   - an accelerometer row (tbl_tran_measur_acceleroextended): the shaft
//     tone (mes_avgrpm) and its eighth harmonic, sharing the row's
//     acceleration RMS (mes_rms, m/s^2) and velocity RMS (mes_speed, mm/s),
//     through the sensor's mes_sensivity mV per m/s^2.
// Sample rate and count are the wave row's.
#pragma once

// Writes every recording that the route database `db_file` names, through
// board paths.  0, or -1 after a message (a row without its measurement,
// a row whose numbers describe no signal, a file that cannot be written).
[[nodiscard]] int demo_recordings_write(const char* db_file);
