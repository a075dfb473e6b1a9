// brisel_switch.cpp: the switch into and out of the hatch test mode.
#include "gui/brisel_switch.h"

#include "core/sensorparams.h"
#include "core/userparams.h"
#include "db/database.h"
#include "db/deviceinfo.h"
#include "gui/IconMenu.h"

#include <cstdio>

namespace {

constexpr int16_t HATCH_TRIGGER_LEVEL = 25;
constexpr int32_t HATCH_FREE_RECORD_TIME = 0, HATCH_FREE_MIXER = 0, HATCH_FREE_FILTER = 211;

// Holds what entry replaces and leaving puts back. The three sensor settings have no copy here,
// because leaving loads them again from the parameter memory.
struct SwitchState {
    char return_path[DB_PATH_SIZE] = "";  // the database before entry
    int16_t trigger_level = 0;  // the trigger level before entry
};
SwitchState sw;

// Opens the shared connection on whatever activeDbPath names at that moment, so the path has to be
// set first. With dbAccessMode other than 0 nothing is opened, and a failed open does not stop the
// switch.
void open_shared_on_active()
{
    if (dbAccessMode == 0)
        (void)db_open_shared("Switch_Mode_Brisel");
}

void open_hatch_main_menu() { IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_Brisel, user_menu_style); }

}  // namespace

// Until the mode pointer is filled in, this answers false.
bool hatch_mode_on() { return hatch_switch_work.mode != nullptr && *hatch_switch_work.mode != 0; }

void HatchSwitch_Reset() { sw = SwitchState{}; }

void Switch_Mode_Brisel(int on)
{
    int& mode = *hatch_switch_work.mode;
    if (!mode && on == 1) {
        mode = 1;
        (void)db_close_shared();
        // The path is copied before db_set_active_path replaces it; copied afterwards, it would
        // send the way out back to the hatch database.
        snprintf(sw.return_path, sizeof sw.return_path, "%s", activeDbPath);
        db_set_active_path(BRISEL_DB_PATH);
        open_shared_on_active();
        sw.trigger_level = user_trigger_level;
        user_trigger_level = HATCH_TRIGGER_LEVEL;
        sensor_settings.static_record_time = HATCH_FREE_RECORD_TIME;
        sensor_settings.static_mixer = HATCH_FREE_MIXER;
        sensor_settings.static_filter = HATCH_FREE_FILTER;
        // The version counts only when the read succeeded: version 1 leaves the row alone, version
        // 2 has it rewritten.
        if (getPcInforation(activeDbPath, &pcInformation) == 0 && pcInformation.sqlite > 1)
            (void)updateDeviceInformationBrisel(activeDbPath);
        open_hatch_main_menu();
        return;
    }
    if (mode && on == 1) {
        open_hatch_main_menu();
        return;
    }
    if (mode && on == 0) {
        mode = 0;
        (void)db_close_shared();
        (void)load_sensor_parameters();
        user_trigger_level = sw.trigger_level;
        // An empty return_path, as after HatchSwitch_Reset, falls back to the route database.
        db_set_active_path(sw.return_path[0] ? sw.return_path : ROUTE_DB_PATH);
        open_shared_on_active();
        if (getPcInforation(activeDbPath, &pcInformation) == 0 && pcInformation.sqlite > 1)
            (void)updateDeviceInformation(activeDbPath);
        *hatch_switch_work.step = 0;
    }
    // Reached both after leaving and when the mode was already off.
    if (on == 0 && hatch_switch_work.measure_socket2 != nullptr)
        hatch_switch_work.measure_socket2();
}
