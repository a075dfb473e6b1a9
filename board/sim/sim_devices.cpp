// sim_devices.cpp: every simulated character device, by path, and every
// FPGA core of the register window, by offset range.  A model's entry
// points at its device side; a null entry there gives the behaviour of a
// present device with nothing behind it (see sim.h).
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
extern const SimDevice sim_dev_ds2438;
extern const SimDevice sim_dev_ds2431;
extern const SimDevice sim_dev_zelm_at25;
extern const SimDevice sim_dev_zelm_ds1306;
extern const SimCore sim_core_kbled;

const SimDevice* const sim_device_table[] = {
    &sim_dev_mem,         &sim_dev_qordaevent,
    &sim_dev_keyboard,    &sim_dev_acadc,
    &sim_dev_rpm,         &sim_dev_dds,
    &sim_dev_lcd,         &sim_dev_lcdmirror,
    &sim_dev_playbackwav, &sim_dev_ds2438,
    &sim_dev_ds2431,      &sim_dev_zelm_at25,
    &sim_dev_zelm_ds1306, nullptr,
};

// FPGA cores with a model; every other offset is plain memory.
const SimCore* const sim_core_table[] = {
    &sim_core_analog, &sim_core_headphone, &sim_core_rms,   &sim_core_digital_gain, &sim_core_iir,
    &sim_core_lcd,    &sim_core_i2c,       &sim_core_dcadc, &sim_core_rpm_cfg,      &sim_core_rpm_value,
    &sim_core_mixer,  &sim_core_kbled,     nullptr,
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
