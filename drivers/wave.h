// wave.h: mono 16-bit PCM WAV files.
//
// The writer produces the standard 44-byte RIFF layout followed by the
// samples and nothing else.  The reader takes a 36-byte header (its fields
// are printed, not judged, so stereo and 8-bit files read as mono 16-bit),
// an optional 2-byte extension when the format chunk is 18 bytes long, an
// optional "fact" chunk, then the data chunk header and the samples, which
// land in the playback buffer.
//
// Results: 0; -1 a file that cannot be created or opened, or a short read;
// -2 a failed write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The playback buffer: 0x500000 bytes of samples.
constexpr uint32_t WAVE_PLAYBACK_SAMPLES = 0x500000 / 2;

// The file is written under its part name (wave_part_name) and renamed to
// path once it is whole and synced, its folder synced after: path is
// whole or absent, whatever cuts the writing short.  A failure leaves
// neither name behind and errno telling why (ENOSPC: the disk is full).
[[nodiscard]] int wave_write_mono_file(const char* path, uint32_t n, uint32_t samplerate, const int16_t* samples);
// The name a recording is written under until it is whole: path and ".part".
constexpr const char* WAVE_PART_SUFFIX = ".part";
std::string wave_part_name(const char* path);
[[nodiscard]] int wave_write_header(uint32_t n, uint32_t samplerate, FILE* fp);
[[nodiscard]] int wave_write_data_header(uint32_t n, uint32_t samplerate, FILE* fp);
[[nodiscard]] int wave_write_samples(uint32_t n, const int16_t* samples, FILE* fp);

[[nodiscard]] int readout_mono_wav_header(int32_t* samplerate, FILE* fp);
[[nodiscard]] int readout_mono_data_header(int32_t* nframes, FILE* fp);
[[nodiscard]] int readout_mono_data(uint32_t nframes, uint32_t samplerate, FILE* fp);
// Reads the file into the playback buffer and starts its playback, with the
// periodic timers suspended until it ends; 0 playing, -1 the file cannot be
// opened, -2 it cannot be parsed or read, or the negative code of a
// playback that did not start (the timers are then running again).
[[nodiscard]] int play_mono_wav_file(const char* path);

// What readout_mono_data left in the playback buffer.
const int16_t* wave_playback_buffer();
uint32_t wave_playback_count();

// No playback samples held, as at power-on.
void Wave_Reset();
