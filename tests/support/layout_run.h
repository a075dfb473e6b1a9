// layout_run.h: the layout check of a whole program's pictures.  A run with
// the scenario line "layout_record_file PATH" leaves the display engine's
// record of every picture it flushed (display/layout_frames.h); these read
// it back and put a picture to the layout check (design/compiler/layout_check.h),
// in this process's engine on the design data's tables.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "design/compiler/layout_check.h"
#include "support/instrument_run.h"

struct ScreenLayout {
    bool found = false;  // a picture was flushed by the time asked for
    double time_s = 0;  // board time of its flush
    int language = 0;  // the language it was drawn in
    int dropped = 0;  // items beyond the record's capacity (not checked)
    std::array<uint8_t, 1024> picture{};
    std::set<uint16_t> shown;  // the structures on show while its items were drawn
    std::vector<LayoutFinding> findings;
    std::vector<LayoutFinding> known;  // the check's known findings, each with its reason
    std::string report;  // the findings, a line each
};

// A flushed picture of a frames file and the structures on show in it,
// without the layout check.
struct LayoutFrame {
    double time_s = 0;
    std::array<uint8_t, 1024> picture{};
    std::set<uint16_t> shown;
};
// Every whole picture of the frames file, in the order flushed.
std::vector<LayoutFrame> layout_frames(const std::string& frames_path);

// The last picture of the frames file flushed by at_s, checked in the
// language it was drawn in (numbers at their widest by the design data's
// ranges).
ScreenLayout layout_at(const std::string& frames_path, double at_s);
// Runs the instrument with its scenario and the layout record on (frames in
// the run's root), and checks the last picture flushed by at_s.
ScreenLayout run_to_screen(InstrumentRun& run, double at_s);
