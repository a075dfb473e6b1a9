// fft_screen.h: the spectrum screen, submenu 3 of the ultrasound screen
// (menu 31) and of the accelerometer screen (menu 58).
//
// Fft_CreateMenu sets the chain up for the mode's FFT settings (value,
// rate, filter; mixer off, multiplexer 0 or 2) and runs the live loop
// until a stop: record a block of N samples, transform it (measure/fft;
// the keys served before every stage), redraw every eighth block as 128
// bars of the averaged spectrum, 0.5 pixel per dB, standing on row 47 and
// at most up to row 10.  The window of 128 bins moves by 100 bins (Left,
// Right); one or two cursors (F1) read level and frequency; Measure holds
// the picture; Up and Down change the amplification in the loop.
//
// While the loop runs, slots 1 (read-out), 14 (storage sharing) and 7
// (detection) are stopped; the loop itself runs the due callbacks of the
// status line, the power-down, the uptime and the empty-battery shutdown,
// and a key it serves re-arms the power-down.  At its end the sample rate
// and the multiplexer are put back and slots 14 and 7 are armed again as
// they were; slot 1 stays stopped.  Then, by the stop reason: 0 (F2) the
// mode's icon menu, 2 (ON) the power request, 3 (Enter, a screen exit)
// the main menu; reason 1 (F3) belongs to the FFT settings page.  A loop
// ended by the exit flag or by another screen taking over (a connection
// report, the battery guard) opens nothing.
//
// An FFT value that is not a power of two from 256 to 8192 is refused:
// N is 256 and the line "FFT value %d refused, 256 points taken" is printed.
#pragma once

#include <cstdint>

constexpr double FFT_BAR_SCALE = 0.5;  // pixels per dB
constexpr int FFT_COLUMNS = 128;
constexpr int FFT_MIN_POINTS = 256;
constexpr int32_t FFT_KEEP_CHANNEL = 9;

// Stop reasons.
enum FftStopReason : int32_t {
    FFT_STOP_F2 = 0,
    FFT_STOP_F3 = 1,
    FFT_STOP_POWER = 2,
    FFT_STOP_EXIT = 3,
};

extern int32_t fft_size;  // N
extern int32_t fft_nyquist_hz;
extern int32_t fft_band_offset;  // the bin of column 0
extern uint8_t fft_band_start_khz, fft_band_end_khz;
extern int32_t fft_cursor_mode;  // 0 none, 1 the first cursor moves, 2 the second
extern int32_t fft_second_cursor;  // 1 while both are shown
extern int32_t fft_cursor1, fft_cursor2;  // columns, -1 not placed
extern int32_t fft_paused;
extern int32_t fft_running;
extern int32_t fft_stop_reason;
extern int32_t fft_amp_up_request, fft_amp_down_request;

// The bin width in Hz: the sample rate over N.
int32_t fft_bin_hz();

[[nodiscard]] int Fft_CreateMenu(int32_t channel);
void Fft_RunLive();
void Fft_DrawSpectrum(double scale);
void Fft_CycleCursorMode();
void Fft_StopLive(int32_t reason);
// The spectrum again as it was, after a picture covered it.
void Fft_Redraw();

void Fft_HandleBtnEnter();
void Fft_HandleBtnMeasureDown();
void Fft_HandleBtnLeft();
void Fft_HandleBtnRight();
void Fft_HandleBtnUp();
void Fft_HandleBtnDown();
void Fft_HandleBtnMemSave();

// The zoom: N from the factor to a power of two between 256 and 8192,
// the window kept at the same frequency, the first cursor at column 64 in
// mode 1 and the window table rebuilt.  Nothing calls it.
void Fft_Zoom(double factor);

// The screen's state back to power-on.
void Fft_ResetScreen();
