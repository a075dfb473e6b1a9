// layout_frames.cpp: see layout_frames.h.
#include "display/layout_frames.h"

#include "board/board.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/layout_record.h"

#include <cstring>
#include <memory>

namespace {

// Packs the armed layout record and the display image into one byte frame and gives it to the
// board after a flush. layout_frames_start allocates the record and the frame buffer, arms the
// record and installs hand_on, which runs at later flushes and compares with the last picture kept
// in frames. This constant is the size of the parts in front of the entries; the entries go last
// because their number varies.
constexpr size_t FRAME_FIXED = sizeof(GuiLayoutFrameHeader) + GuiConst_DISPLAY_BYTES + sizeof(GuiLayoutRecord::owner) +
    sizeof(GuiLayoutRecord::background) + sizeof(GuiLayoutRecord::text_put) + sizeof(GuiLayoutRecord::text_put_kept);

// The record of the run's pictures and what was handed on last.
struct LayoutFrames {
    std::unique_ptr<GuiLayoutRecord> record;
    std::unique_ptr<uint8_t[]> frame;
    uint8_t last_image[GuiConst_DISPLAY_BYTES];
    int last_count;
};
LayoutFrames frames;

void hand_on(const GuiLayoutRecord& r)
{
    // The sink stays installed when another caller arms a record of its own, and that record is
    // not this run's.
    if (&r != frames.record.get())
        return;
    if (r.count == frames.last_count && std::memcmp(frames.last_image, GuiDisplayBuffer, GuiConst_DISPLAY_BYTES) == 0)
        return;
    frames.last_count = r.count;
    std::memcpy(frames.last_image, GuiDisplayBuffer, GuiConst_DISPLAY_BYTES);
    const size_t entries = static_cast<size_t>(r.count) * sizeof(GuiLayoutEntry);
    const GuiLayoutFrameHeader h{
        {'Q', 'L', 'R', '2'}, static_cast<uint32_t>(FRAME_FIXED + entries), board_monotonic_us(), r.count, r.dropped,
        GuiLib_LanguageIndex};
    uint8_t* f = frames.frame.get();
    std::memcpy(f, &h, sizeof h);
    std::memcpy(f + sizeof h, GuiDisplayBuffer, GuiConst_DISPLAY_BYTES);
    std::memcpy(f + sizeof h + GuiConst_DISPLAY_BYTES, r.owner, sizeof r.owner);
    std::memcpy(f + sizeof h + GuiConst_DISPLAY_BYTES + sizeof r.owner, r.background, sizeof r.background);
    uint8_t* texts = f + sizeof h + GuiConst_DISPLAY_BYTES + sizeof r.owner + sizeof r.background;
    std::memcpy(texts, r.text_put, sizeof r.text_put);
    std::memcpy(texts + sizeof r.text_put, r.text_put_kept, sizeof r.text_put_kept);
    std::memcpy(f + FRAME_FIXED, r.entry, entries);
    board_layout_frame(f, h.size);
}

}  // namespace

void layout_frames_start()
{
    if (!board_layout_recording())
        return;
    if (!frames.record) {
        frames.record.reset(new GuiLayoutRecord);
        frames.frame.reset(new uint8_t[FRAME_FIXED + sizeof(GuiLayoutRecord::entry)]);
    }
    // No count is negative, so -1 lets the first flush through even when its image matches the
    // zeroed last_image.
    frames.last_count = -1;
    GuiLib_RecordLayout(frames.record.get());
    GuiLib_SetLayoutFlushSink(hand_on);
}
