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
extern const SimDevice sim_dev_acadc;
extern const SimDevice sim_dev_dds;
extern const SimCore sim_core_analog;
extern const SimCore sim_core_headphone;
extern const SimCore sim_core_rms;
extern const SimCore sim_core_digital_gain;
extern const SimCore sim_core_iir;
extern const SimDevice sim_dev_lcd;
extern const SimDevice sim_dev_lcdmirror;
extern const SimCore sim_core_lcd;
extern const SimCore sim_core_i2c;
extern const SimCore sim_core_dcadc;
extern const SimDevice sim_dev_rpm;
extern const SimDevice sim_dev_playbackwav;
extern const SimCore sim_core_rpm_cfg;
extern const SimCore sim_core_rpm_value;
extern const SimCore sim_core_mixer;

namespace {

#define PRESENT(p) SimDevice{p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}

// Present on the board, no model behind them yet.
const SimDevice dev_ds2438 = PRESENT("/dev/ds2438");
const SimDevice dev_ds2431 = PRESENT("/dev/ds2431");
const SimDevice dev_zelm_at25 = PRESENT("/dev/zelm_at25");
const SimDevice dev_zelm_ds1306 = PRESENT("/dev/zelm_ds1306");

#undef PRESENT

}  // namespace

const SimDevice* const sim_device_table[] = {
    &sim_dev_mem,
    &sim_dev_qordaevent,
    &sim_dev_keyboard,
    &sim_dev_acadc,
    &sim_dev_rpm,
    &sim_dev_dds,
    &sim_dev_lcd,
    &sim_dev_lcdmirror,
    &sim_dev_playbackwav,
    &dev_ds2438,
    &dev_ds2431,
    &dev_zelm_at25,
    &dev_zelm_ds1306,
    nullptr,
};

// FPGA cores with a model; every other offset is plain memory.
const SimCore* const sim_core_table[] = {
    &sim_core_analog,
    &sim_core_headphone,
    &sim_core_rms,
    &sim_core_digital_gain,
    &sim_core_iir,
    &sim_core_lcd,
    &sim_core_i2c,
    &sim_core_dcadc,
    &sim_core_rpm_cfg,
    &sim_core_rpm_value,
    &sim_core_mixer,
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
