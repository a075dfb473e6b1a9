// sim_layout.cpp: the layout record of each picture the display engine
// hands out, appended to the file a scenario names ("layout_record_file
// PATH"), frame after frame as the program writes them; the tests read it
// back with their layout check.
#include "board/board.h"
#include "board/sim/sim_internal.h"

#include <fstream>
#include <string>

namespace {

struct SimLayoutState {
    std::string path;  // "" records nothing
};
SimLayoutState layout;

}  // namespace

bool sim_layout_setting(const std::string& key, const std::string& value)
{
    if (key != "layout_record_file")
        return false;
    layout.path = value;
    std::ofstream(value, std::ios::binary | std::ios::trunc);
    return true;
}

void sim_layout_reset() { layout = SimLayoutState{}; }

bool board_layout_recording() { return !layout.path.empty(); }

void board_layout_frame(const void* frame, size_t size)
{
    if (layout.path.empty())
        return;
    std::ofstream out(layout.path, std::ios::binary | std::ios::app);
    out.write(static_cast<const char*>(frame), static_cast<std::streamsize>(size));
}
