// layout_frames.h: the layout record of a whole program's run.  Where the
// board asks for it (board_layout_recording: the simulated board's
// scenario, never the instrument), the display engine records from its
// start-up on, and each picture it flushes is handed to the board as one
// frame: the header, the 1024-byte image, the pixel owners, the pixels'
// backgrounds, the lengths of the texts put into text variables and the
// entries
// in use.  A picture flushed again unchanged is not handed on twice.  The
// tests read the frames back with their layout check.
#pragma once

#include <cstdint>

struct GuiLayoutFrameHeader {
    char magic[4];  // "QLR2"
    uint32_t size;  // bytes of the frame, header included
    uint64_t time_us;  // board_monotonic_us at the flush
    int32_t count, dropped;
    int32_t language;  // the language the picture was drawn in
};

// After GuiLib_Startup: arms the record when the board asks for it
// (allocated then; nothing otherwise).
void layout_frames_start();
