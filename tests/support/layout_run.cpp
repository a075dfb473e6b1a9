/*
 * Reads back the frames file of a run and either lists its pictures or puts one of them to the
 * layout check. Both readers go through read_frame and stop at the first frame that is not whole,
 * so a file cut short still gives the frames before it. Listing touches no display engine, while
 * the check starts this process's engine, sets its language and clears its display at the end.
 * Running to a screen must finish the run before the file is read.
 */
#include "support/layout_run.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "display/design_tables.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/layout_frames.h"
#include "display/layout_record.h"
#include "display/structure.h"

extern const char* const GuiReviewVarName[GuiConst_VARIABLE_COUNT];
extern const LayoutVarLimits GuiReviewVarLimits[GuiConst_VARIABLE_COUNT];

namespace {

constexpr size_t OWNERS = sizeof(GuiLayoutRecord::owner), BACKGROUNDS = sizeof(GuiLayoutRecord::background),
                 TEXTS_PUT = sizeof(GuiLayoutRecord::text_put) + sizeof(GuiLayoutRecord::text_put_kept);

// Reads one frame into record and picture; false at the end or on a frame
// that is not whole.
bool read_frame(std::ifstream& in, GuiLayoutRecord& record, std::array<uint8_t, 1024>& picture, uint64_t& time_us,
                int& language)
{
    GuiLayoutFrameHeader h{};
    // The count is bounded before it sizes the read of the entries; a negative one would become
    // huge as a size_t. The stored size must match this build's own sizes exactly, so a frame of
    // another layout is refused.
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, "QLR2", 4) != 0 || h.count < 0 ||
        h.count > GuiConst_LAYOUT_ENTRIES ||
        h.size !=
            sizeof h + picture.size() + OWNERS + BACKGROUNDS + TEXTS_PUT +
                static_cast<size_t>(h.count) * sizeof(GuiLayoutEntry))
        return false;
    time_us = h.time_us;
    language = h.language;
    record.count = h.count;
    record.dropped = h.dropped;
    // The reads follow the order of the parts in the file. One that fails midway leaves record and
    // picture partly overwritten, so callers may use them only after true.
    return in.read(reinterpret_cast<char*>(picture.data()), static_cast<std::streamsize>(picture.size())) &&
        in.read(reinterpret_cast<char*>(record.owner), OWNERS) &&
        in.read(reinterpret_cast<char*>(record.background), BACKGROUNDS) &&
        in.read(reinterpret_cast<char*>(record.text_put), sizeof record.text_put) &&
        in.read(reinterpret_cast<char*>(record.text_put_kept), sizeof record.text_put_kept) &&
        in.read(reinterpret_cast<char*>(record.entry),
                static_cast<std::streamsize>(static_cast<size_t>(h.count) * sizeof(GuiLayoutEntry)));
}

}  // namespace

std::vector<LayoutFrame> layout_frames(const std::string& frames_path)
{
    std::vector<LayoutFrame> frames;
    std::unique_ptr<GuiLayoutRecord> record(new GuiLayoutRecord);
    std::ifstream in(frames_path, std::ios::binary);
    LayoutFrame f;
    uint64_t time_us = 0;
    int language = 0;
    while (read_frame(in, *record, f.picture, time_us, language)) {
        f.time_s = static_cast<double>(time_us) / 1e6;
        // The same frame object serves every pass, so the structures of the picture before must go
        // first.
        f.shown.clear();
        for (int k = 0; k < record->count; ++k)
            if (record->entry[k].shown != GuiLayout_NONE)
                f.shown.insert(record->entry[k].shown);
        frames.push_back(f);
    }
    return frames;
}

ScreenLayout layout_at(const std::string& frames_path, double at_s)
{
    ScreenLayout s;
    std::unique_ptr<GuiLayoutRecord> frame(new GuiLayoutRecord), kept(new GuiLayoutRecord);
    std::array<uint8_t, 1024> picture{};
    std::ifstream in(frames_path, std::ios::binary);
    uint64_t time_us = 0;
    int language = 0;
    while (read_frame(in, *frame, picture, time_us, language)) {
        // Stopping here relies on frames standing in time order.
        if (static_cast<double>(time_us) / 1e6 > at_s)
            break;
        // The next read then overwrites the older record and never the chosen one. With frames at
        // 1, 2 and 3 s and at_s 2.5, the third is read but not swapped in, so kept holds the one
        // at 2 s.
        std::swap(frame, kept);
        s.found = true;
        s.time_s = static_cast<double>(time_us) / 1e6;
        s.picture = picture;
        // A language outside the table falls back to 0, as it is later given to the engine and the
        // check.
        s.language = language < 0 || language >= GuiConst_LANGUAGE_COUNT ? 0 : language;
    }
    if (!s.found)
        return s;
    s.dropped = kept->dropped;
    for (int k = 0; k < kept->count; ++k)
        if (kept->entry[k].shown != GuiLayout_NONE)
            s.shown.insert(kept->entry[k].shown);
    // The widest values are laid out by this process's engine.
    GuiLib_UseDesignTables({}, {}, {});
    GuiLib_SetLcdSink(nullptr);
    GuiLib_Startup();
    GuiLib_SelectLanguage(static_cast<int16_t>(s.language));
    LayoutCheckInput input;
    input.language = s.language;
    input.var_names = {GuiReviewVarName, GuiConst_VARIABLE_COUNT};
    input.var_limits = {GuiReviewVarLimits, GuiConst_VARIABLE_COUNT};
    input.known = &s.known;
    s.findings = layout_check(*kept, s.picture.data(), input);
    s.report = layout_report(s.findings);
    GuiLib_ClearDisplay();
    return s;
}

ScreenLayout run_to_screen(InstrumentRun& run, double at_s)
{
    const std::string frames = run.root + "/layout-frames.bin";
    // The caller's run keeps this added line.
    run.scenario = "layout_record_file " + frames + "\n" + run.scenario;
    run_instrument(run);
    return layout_at(frames, at_s);
}
