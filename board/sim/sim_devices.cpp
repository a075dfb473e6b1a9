// sim_devices.cpp: every simulated character device, by path.
//
// A device whose model has no behaviour yet is listed with the present
// device of sim_dev_present: it opens as the real board's driver would and
// does nothing else.  A device's issue replaces that entry with its model.
#include "board/sim/sim.h"

#include <cstring>

extern const SimDevice sim_dev_mem;
extern const SimDevice sim_dev_qordaevent;
extern const SimDevice sim_dev_keyboard;
extern const SimDevice sim_dev_ds2438;
extern const SimDevice sim_dev_ds2431;
extern const SimDevice sim_dev_zelm_at25;
extern const SimDevice sim_dev_zelm_ds1306;
extern const SimCore sim_core_kbled;

namespace {

#define PRESENT(p) SimDevice{p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}

// Present on the board, no model behind them yet.
const SimDevice dev_acadc = PRESENT("/dev/acadc");
const SimDevice dev_rpm = PRESENT("/dev/rpm");
const SimDevice dev_dds = PRESENT("/dev/dds");
const SimDevice dev_lcd = PRESENT("/dev/lcd");
const SimDevice dev_lcdmirror = PRESENT("/dev/lcdmirror");
const SimDevice dev_playbackwav = PRESENT("/dev/playbackwav");

#undef PRESENT

}  // namespace

const SimDevice* const sim_device_table[] = {
    &sim_dev_mem,
    &sim_dev_qordaevent,
    &sim_dev_keyboard,
    &dev_acadc,
    &dev_rpm,
    &dev_dds,
    &dev_lcd,
    &dev_lcdmirror,
    &dev_playbackwav,
    &sim_dev_ds2438,
    &sim_dev_ds2431,
    &sim_dev_zelm_at25,
    &sim_dev_zelm_ds1306,
    nullptr,
};

// Offsets that no core claims are plain memory.
const SimCore* const sim_core_table[] = {
    &sim_core_kbled,
    nullptr,
};

const SimDevice* sim_find_device(const char* path)
{
    if (!path)
        return nullptr;
    for (const SimDevice* const* d = sim_device_table; *d; ++d)
        if (strcmp((*d)->path, path) == 0)
            return *d;
    return nullptr;
}
