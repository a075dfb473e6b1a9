// userparams.cpp: the user settings block.
#include "core/userparams.h"

#include "display/guivar.h"
#include "display/language.h"
#include "gui_vars.h"

#include "core/deviceblock.h"
#include "core/eeprom.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "design_ids.h"

#include <cstdio>
#include <cstring>

// Moves the user settings between the EEPROM block, the plain variables below and the GUI
// variables. load_user_parameters fills the variables and replaces values out of range,
// load_gui_parameters hands them to the screens and to network_config, and save_gui_parameters
// brings the edits back and writes the block through save_user_parameters. The flag may_save
// guards that last path: it is refused until a load or a save has succeeded or
// user_parameters_allow_save was called.
int32_t Language = 0;
int32_t TimeFormat = 0;
int32_t Contrast = 0;
int32_t Backlight = 0;
int32_t AutoPowerDown = 0;
int32_t LanEnabled = 0;
uint8_t lan_address[4] = {0, 0, 0, 0};
uint8_t lan_gateway[4] = {0, 0, 0, 0};
int32_t user_standard_amp = 0;
uint8_t user_menu_style = 0;
int16_t user_trigger_level = 0;
int32_t user_byte22 = 0;

namespace {

int verbosity = 0;
// Checked by save_gui_parameters alone; save_user_parameters writes without looking at it, so
// factory values can be stored even when no load has succeeded.
bool may_save = false;

constexpr uint8_t FACTORY_GATEWAY[4] = {192, 168, 1, 3};
constexpr uint8_t FACTORY_ADDRESS[4] = {192, 168, 1, 107};

bool group2_absent() { return hasDeviceVariant(DeviceVariant::SensorGroup2Absent); }

// What the settings screens can set.  A stored value outside it (a memory
// another program wrote, or a damaged one) takes its factory value when the
// block is loaded, so that no screen or driver is handed a setting it has
// no meaning for.
struct SettingRange {
    const char* name;
    // Points at the setting itself, so that one loop can check or reset it. The trigger level is
    // an int16_t and so is handled apart from the table.
    int32_t* value;
    // Both limits are allowed values: Backlight keeps 10 and 100, while a stored 9 or 101 becomes
    // 20.
    int32_t min, max, factory;
};
// An entry here gives a setting both its check at load and its reset in
// load_factory_user_parameters.
const SettingRange SETTING_RANGES[] = {
    {"Language", &Language, 0, 10, 0},
    {"TimeFormat", &TimeFormat, 0, 5, 0},
    {"Contrast", &Contrast, 0, 100, 50},
    {"Backlight", &Backlight, 10, 100, 20},
    {"AutoPowerDown", &AutoPowerDown, 0, 100, 10},
    {"LanEnabled", &LanEnabled, 0, 1, 0},
};
constexpr int16_t TRIGGER_LEVEL_MIN = 1, TRIGGER_LEVEL_MAX = 99, FACTORY_TRIGGER_LEVEL = 25;

// Replaces only the settings that are out of range. The bytes of the block arrive as 0 to 255, so
// a stored Contrast of 255 becomes 50 while a Language of 3 beside it stays.
void keep_settings_in_range()
{
    for (const SettingRange& r : SETTING_RANGES) {
        if (*r.value >= r.min && *r.value <= r.max)
            continue;
        // Printed before the assignment, while the variable still holds the refused value.
        printf("qordaapp(user parameters): stored %s %d cannot be set, factory value %d taken.\n", r.name, *r.value,
               r.factory);
        *r.value = r.factory;
    }
    if (user_trigger_level < TRIGGER_LEVEL_MIN || user_trigger_level > TRIGGER_LEVEL_MAX) {
        printf("qordaapp(user parameters): stored trigger level %d cannot be set, factory value %d taken.\n",
               user_trigger_level, FACTORY_TRIGGER_LEVEL);
        user_trigger_level = FACTORY_TRIGGER_LEVEL;
    }
}

}  // namespace

void user_parameters_allow_save() { may_save = true; }
bool user_parameters_may_save() { return may_save; }

// A failed read returns -1 before any variable is touched, so the settings and may_save stay as
// they were.
int load_user_parameters()
{
    if (verbosity >= 1)
        printf("%s() entering.\n", __func__);
    uint8_t b[EEPROM_USER_LENGTH];
    if (eeprom_read_block(USER_PARAMETER_READ_LINES, __func__, EEPROM_USER_OFFSET, b, sizeof b) != 0)
        return -1;
    Language = b[1];
    TimeFormat = b[2];
    Contrast = b[3];
    Backlight = b[4];
    AutoPowerDown = b[5];
    // An empty gateway takes the factory gateway; a stored one is kept
    // whole, even where one of its octets is 0 (10.0.0.1).
    if (b[6] == 0 && b[7] == 0 && b[8] == 0 && b[9] == 0) {
        memcpy(lan_gateway, FACTORY_GATEWAY, 4);
    } else {
        for (int i = 0; i < 4; ++i)
            lan_gateway[i] = b[9 - i];
    }
    for (int i = 0; i < 4; ++i)
        lan_address[i] = b[13 - i];
    LanEnabled = b[14];
    user_standard_amp = b[15];
    // The device variant overrides the stored byte: with SensorGroup2Absent the style is 1
    // whatever b[16] holds, as in the factory settings.
    user_menu_style = group2_absent() ? 1 : b[16];
    user_trigger_level = b[17];
    user_byte22 = b[22] == 0 ? 10 : b[22];
    // Has to follow the assignments above, since it checks the variables and not the bytes.
    keep_settings_in_range();
    may_save = true;
    return 0;
}

// Writes the variables as they stand, without a range check; the check comes at the next load.
// Only the low byte of each is kept, so 300 would be stored as 44.
int save_user_parameters()
{
    printf("%s() entering.\n", __func__);
    // Zeroed first, so that the reserved bytes 0 and 18 to 21, which nothing below sets, are
    // written as 0.
    uint8_t b[EEPROM_USER_LENGTH] = {};
    b[1] = static_cast<uint8_t>(Language);
    b[2] = static_cast<uint8_t>(TimeFormat);
    b[3] = static_cast<uint8_t>(Contrast);
    b[4] = static_cast<uint8_t>(Backlight);
    b[5] = static_cast<uint8_t>(AutoPowerDown);
    // Mirrors the octet loops of load_user_parameters; the two must change together, or addresses
    // come back reversed.
    for (int i = 0; i < 4; ++i) {
        b[9 - i] = lan_gateway[i];
        b[13 - i] = lan_address[i];
    }
    b[14] = static_cast<uint8_t>(LanEnabled);
    b[15] = static_cast<uint8_t>(user_standard_amp);
    b[16] = user_menu_style;
    b[17] = static_cast<uint8_t>(user_trigger_level);
    b[22] = static_cast<uint8_t>(user_byte22);
    if (eeprom_write_block("qordaapp(user parameters)", __func__, EEPROM_USER_OFFSET, b, sizeof b) != 0)
        return -1;
    // The block now holds this run's own values, so the shutdown save may replace them even if the
    // load had failed.
    may_save = true;
    printf("%s: done.\n", __func__);
    return 0;
}

// Must run before save_gui_parameters, which takes back whatever the GUI variables hold. PcbNr,
// PcbIssue and EqNr are not in the user block and have to be set beforehand. A nonzero flag prints
// the settings at the end.
void load_gui_parameters(int flag)
{
    GuiVar_PcbNr = static_cast<uint32_t>(PcbNr);
    GuiVar_PcbIssue = static_cast<uint8_t>(PcbIssue);
    GuiVar_EqNr = static_cast<uint32_t>(EqNr);
    // The language goes in through this call and comes back from GuiLib_LanguageIndex, not from a
    // GuiVar.
    GuiLib_SelectLanguage(static_cast<int16_t>(Language));
    GuiVar_TimeFormat = static_cast<uint8_t>(TimeFormat);
    GuiVar_Contrast = static_cast<uint8_t>(Contrast);
    // An int8_t ends at 127, which leaves room for the upper limit of 100.
    GuiVar_BacklightTime = static_cast<int8_t>(Backlight);
    GuiVar_AutoPowerDown = static_cast<uint8_t>(AutoPowerDown);
    uint8_t* ip[4] = {&GuiVar_LanIp1, &GuiVar_LanIp2, &GuiVar_LanIp3, &GuiVar_LanIp4};
    uint8_t* gw[4] = {&GuiVar_LanGateway1, &GuiVar_LanGateway2, &GuiVar_LanGateway3, &GuiVar_LanGateway4};
    for (int i = 0; i < 4; ++i) {
        *ip[i] = lan_address[i];
        *gw[i] = lan_gateway[i];
    }
    GuiVar_StringOnOff = static_cast<uint8_t>(LanEnabled);
    GuiVar_GraphicModeSelect = user_menu_style;
    GuiVar_TriggerLevel = user_trigger_level;
    GuiVar_NetworkPage = 1;
    GuiVar_BatteryNr = GuiVar_BatteryCycles = GuiVar_BatteryLoad = GuiVar_BatteryCapacity = 0;
    guivar_set_text(GuiVar_BatteryStatus, GuiLib_StructureText(GuiText_BatteryCharging));
    GuiVar_SoftwareVersion = 0;
    // The network set-up applies these settings.
    network_config.lan_enabled = LanEnabled != 0;
    memcpy(network_config.address, lan_address, 4);
    memcpy(network_config.gateway, lan_gateway, 4);
    if (flag)
        dump_gui_parameters();
}

// The standard amplification and user_byte22 are not taken from the GUI and go back into the block
// unchanged. PcbNr and EqNr are updated in their variables only, as the user block has no byte for
// them.
int save_gui_parameters()
{
    if (!may_save) {
        printf("qordaapp(user parameters): %s: user settings were never loaded, memory left as it is.\n", __func__);
        return -1;
    }
    PcbNr = static_cast<int32_t>(GuiVar_PcbNr);
    EqNr = static_cast<int32_t>(GuiVar_EqNr);
    Language = GuiLib_LanguageIndex;
    TimeFormat = GuiVar_TimeFormat;
    Contrast = static_cast<int8_t>(GuiVar_Contrast);
    Backlight = GuiVar_BacklightTime;
    AutoPowerDown = static_cast<int8_t>(GuiVar_AutoPowerDown);
    const uint8_t ip[4] = {GuiVar_LanIp1, GuiVar_LanIp2, GuiVar_LanIp3, GuiVar_LanIp4};
    const uint8_t gw[4] = {GuiVar_LanGateway1, GuiVar_LanGateway2, GuiVar_LanGateway3, GuiVar_LanGateway4};
    memcpy(lan_address, ip, 4);
    memcpy(lan_gateway, gw, 4);
    LanEnabled = GuiVar_StringOnOff;
    user_menu_style = GuiVar_GraphicModeSelect;
    user_trigger_level = GuiVar_TriggerLevel;
    return save_user_parameters();
}

// Changes variables only: storing them takes a call of save_user_parameters, showing them one of
// load_gui_parameters. The reset also reaches the sensor parameters, and may_save is left alone.
void load_factory_user_parameters()
{
    printf("%s() entering.\n", __func__);
    for (const SettingRange& r : SETTING_RANGES)
        *r.value = r.factory;
    memcpy(lan_gateway, FACTORY_GATEWAY, 4);
    memcpy(lan_address, FACTORY_ADDRESS, 4);
    // The standard amplification keeps its value.
    user_menu_style = group2_absent() ? 1 : 0;
    user_trigger_level = FACTORY_TRIGGER_LEVEL;
    user_byte22 = 10;
    load_factory_sensor_parameters();
}

// Prints the module variables under the names of the GUI variables, so an edit on a screen shows
// up only after save_gui_parameters has copied it back.
void dump_gui_parameters()
{
    printf("qordaapp(user parameters): GuiVar_PcbNr = %d\n", PcbNr);
    printf("qordaapp(user parameters): GuiVar_EqNr = %d\n", EqNr);
    printf("qordaapp(user parameters): GuiVar_PcbIssue = %d\n", PcbIssue);
    printf("qordaapp(user parameters): GuiVar_TimeFormat = %d\n", TimeFormat);
    printf("qordaapp(user parameters): GuiVar_Contrast = %d\n", Contrast);
    printf("qordaapp(user parameters): GuiVar_BacklightTime = %d\n", Backlight);
    printf("qordaapp(user parameters): GuiVar_AutoPowerDown = %d\n", AutoPowerDown);
    printf("qordaapp(user parameters): GuiVar_LanIp = %d.%d.%d.%d\n", lan_address[0], lan_address[1], lan_address[2],
           lan_address[3]);
    printf("qordaapp(user parameters): GuiVar_LanGateway = %d.%d.%d.%d\n", lan_gateway[0], lan_gateway[1],
           lan_gateway[2], lan_gateway[3]);
    printf("qordaapp(user parameters): GuiVar_StringOnOff = %d\n", LanEnabled);
}

void dump_parameters()
{
    printf("qordaapp(user parameters): MemStructNr = %d\n", MemStructNr);
    printf("qordaapp(user parameters): PcbNr = %d\n", PcbNr);
    printf("qordaapp(user parameters): EqNr = %d\n", EqNr);
    printf("qordaapp(user parameters): ID = %u\n", serialNr);
    printf("qordaapp(user parameters): PcbIssue = %d\n", PcbIssue);
    printf("qordaapp(user parameters): BatchNr = %d\n", BatchNr);
    printf("qordaapp(user parameters): BatchMonth = %d\n", BatchMonth);
    printf("qordaapp(user parameters): BatchYear = %d\n", BatchYear);
    printf("qordaapp(user parameters): Language = %d\n", Language);
    printf("qordaapp(user parameters): TimeFormat = %d\n", TimeFormat);
    printf("qordaapp(user parameters): Contrast = %d\n", Contrast);
    printf("qordaapp(user parameters): Backlight = %d\n", Backlight);
    printf("qordaapp(user parameters): AutoPowerDown = %d\n", AutoPowerDown);
    printf("qordaapp(user parameters): LAN IP = %d.%d.%d.%d\n", lan_address[0], lan_address[1], lan_address[2],
           lan_address[3]);
    printf("qordaapp(user parameters): LAN Gateway = %d.%d.%d.%d\n", lan_gateway[0], lan_gateway[1], lan_gateway[2],
           lan_gateway[3]);
    printf("qordaapp(user parameters): LanEnabled = %d\n", LanEnabled);
    printf("qordaapp(user parameters): StandardAmp = %d\n", user_standard_amp);
    printf("qordaapp(user parameters): StaticFilter = %d\n", sensor_settings.static_filter);
    printf("qordaapp(user parameters): DynamicRecordTime = %d\n", sensor_settings.dynamic_record_time);
}

// Zero is not a valid value for Backlight (from 10) or the trigger level (from 1), so a load or
// the factory values must follow before the settings are used.
void UserParams_Reset()
{
    Language = TimeFormat = Contrast = Backlight = AutoPowerDown = LanEnabled = 0;
    for (int i = 0; i < 4; ++i)
        lan_address[i] = lan_gateway[i] = 0;
    user_standard_amp = 0;
    user_menu_style = 0;
    user_trigger_level = 0;
    user_byte22 = 0;
    may_save = false;
}
