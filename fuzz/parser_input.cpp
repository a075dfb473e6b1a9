// parser_input.cpp: the parsers of outside input, one made-up input each
// (see parser_input.h).
#include "fuzz/parser_input.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/battery.h"
#include "core/calibration.h"
#include "core/deviceblock.h"
#include "core/eeprom.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "core/softid.h"
#include "core/userparams.h"
#include "db/timestamp.h"
#include "drivers/dcadc.h"
#include "drivers/i2c.h"
#include "measure/extsensor_id.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Turns raw bytes into a text, a memory image, simulator settings or a file, and hands them to the
// program code that reads that kind of input. Callers pick a routine by name through fuzz_parsers.
// The routines that feed the simulated board's memory, settings or script lines reset it first, so
// that one input does not inherit the state of the last. Loader results are mostly ignored, and a
// device that does not open simply ends the input. Only the time stamp and type code routines
// compare results, and they trap when a value does not survive being written and parsed again.
constexpr size_t PARAMETER_IMAGE_SIZE = 2048;
constexpr size_t SENSOR_MEMORY_MAX = 256;
constexpr int BATTERY_PAGES = 8;
constexpr int BATTERY_PAGE_SIZE = 8;
constexpr const char* SMART_SENSOR_OHMS = "100000";
constexpr const char* VARIANT_FILE_PATH = "/uboot/qordavariant";

// Scenario settings that name a file of the host: never from made-up text.
constexpr const char* HOST_FILE_SETTINGS[] = {"eeprom_image", "lcd_mirror_file"};

// Keeps zero bytes inside the string; a routine that passes c_str() on shows its parser only the
// part before the first one.
std::string text_of(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The bytes as the settings take them: "13 00 12" or, with the prefix,
// "0x13 0x00 0x12".
std::string hex_bytes(const uint8_t* data, size_t size, const char* prefix = "")
{
    std::string s;
    // The longest piece is a space, the prefix "0x" and two digits, five characters and the NUL,
    // so 8 bytes hold it.
    char b[8];
    for (size_t i = 0; i < size; ++i) {
        snprintf(b, sizeof b, "%s%s%02X", i ? " " : "", prefix, data[i]);
        s += b;
    }
    return s;
}

bool names_a_host_file(const std::string& line)
{
    // The setting's name counts wherever it stands in the line, so a line that has it only in a
    // remark is dropped too.
    for (const char* k : HOST_FILE_SETTINGS)
        if (line.find(k) != std::string::npos)
            return true;
    return false;
}

}  // namespace

void fuzz_timestamp_input(const uint8_t* data, size_t size)
{
    const std::string text = text_of(data, size);
    time_t t = 0;
    // Text the parser refuses is a normal outcome; the round trip is only asked of text it
    // accepted.
    if (convertStringToTimestamp(&t, text.c_str()) != 0)
        return;
    char written[TIMESTAMP_TEXT_SIZE];
    if (convertTimestampToString(t, written) != 0)
        return;
    time_t again = 0;
    // The written form must parse, and to the same second. The first text need not equal the
    // written one, since only the two time values are compared.
    if (convertStringToTimestamp(&again, written) != 0 || again != t)
        __builtin_trap();
}

void fuzz_softid_input(const uint8_t* data, size_t size)
{
    const std::string text = text_of(data, size);
    const uint32_t code = convertStringToSoftId(text.c_str());
    (void)getSoftIdClass(code);
    (void)strlen(getSensorTypeShortName(code));
    (void)strlen(getSensorTypeLongName(code));
    // Only codes that fit 16 bits must survive the round trip; a larger result skips it.
    if (code <= 0xFFFF) {
        char own[SOFTID_TEXT_SIZE];
        // The code's text is copied into a local buffer before it is parsed, so the parser works
        // on memory of this routine.
        snprintf(own, sizeof own, "%s", convertSoftIdToString(code));
        if (convertStringToSoftId(own) != code)
            __builtin_trap();
    }
}

void fuzz_parameters_input(const uint8_t* data, size_t size)
{
    sim_reset();
    uint8_t* image = sim_eeprom_image();
    // The whole image is filled before the copy, so a 10-byte input leaves bytes 10 to 2047 at
    // 0xFF; bytes past 2048 are ignored.
    memset(image, 0xFF, PARAMETER_IMAGE_SIZE);
    memcpy(image, data, std::min(size, PARAMETER_IMAGE_SIZE));
    if (open_eeprom() != 0)
        return;
    // Factory values replace the stored ones both when the integrity check fails and when the load
    // after a good check fails, so the later loads run in each case.
    if (check_eeprom_integrity() != 0)
        load_factory_parameters();
    else if (load_parameters(0) != 0)
        load_factory_parameters();
    int32_t pcb = 0, eq = 0;
    (void)load_device_id_parameters(&pcb, &eq);
    load_gui_parameters(0);
    (void)load_sensor_parameters();
    // The short circuit matters: the calibration records are loaded only after their check
    // returned 0, and a failure of either step brings the factory calibration.
    if (check_calibration_integrity() != 0 || load_calibration_parameters(1) != 0)
        load_factory_calibration();
    (void)load_statistics_parameters();
    (void)close_eeprom();
}

void fuzz_sensor_memory_input(const uint8_t* data, size_t size)
{
    sim_reset();
    // An empty input becomes the setting "off" instead of an empty byte list; a longer one is cut
    // at 256 bytes.
    const size_t n = std::min(size, SENSOR_MEMORY_MAX);
    (void)sim_setting("sensor2_resistor", SMART_SENSOR_OHMS);
    (void)sim_setting("sensor2_memory", n == 0 ? std::string("off") : hex_bytes(data, n));
    // Nothing is mapped yet when this fails, so there is nothing to undo. From here on the I2C
    // mapping is released on the one path out, whether or not the converter's mapping succeeds.
    if (i2c_fpgamap() != 0)
        return;
    if (dcadc_fpgamap() == 0) {
        extsensor_id_reset();
        (void)identify_sensor_resistor_class(2);
        (void)read_sensor_id(2);
        uint32_t range = 0;
        (void)read_sensordMFL_type_parameters(2, &range);
        MassFlowCalibration calibration{};
        (void)read_sensordMFL_calibration_parameters(2, &calibration);
        int offset = 0, gain = 0;
        (void)read_sensordBA_calibration_parameters(2, &offset, &gain);
        (void)dcadc_fpgaunmap();
    }
    (void)i2c_fpgaunmap();
}

void fuzz_battery_pages_input(const uint8_t* data, size_t size)
{
    sim_reset();
    // Zero-filled, so a short input gives whole pages: 12 bytes fill page 0 and half of page 1,
    // and the rest reads 0.
    uint8_t pages[BATTERY_PAGES * BATTERY_PAGE_SIZE] = {};
    memcpy(pages, data, std::min(size, sizeof pages));
    for (int p = 0; p < BATTERY_PAGES; ++p)
        (void)sim_setting("battery_page",
                          std::to_string(p) + " " + hex_bytes(pages + p * BATTERY_PAGE_SIZE, BATTERY_PAGE_SIZE, "0x"));
    // The measurements: voltage in mV, current in mA (signed), temperature
    // in tenths of a degree (signed), two bytes each after the pages.
    uint8_t m[6] = {};
    // Pairs are low byte first. Bytes 0x10 0x0E make 3600, a voltage of 3.6; 0x18 0xFC make
    // 0xFC18, which as int16_t is -1000, a current of -1.0. An input of 66 bytes sets the voltage
    // alone and leaves the other two at 0.
    if (size > sizeof pages)
        memcpy(m, data + sizeof pages, std::min(size - sizeof pages, sizeof m));
    (void)sim_setting("battery_voltage", std::to_string((m[0] | m[1] << 8) / 1000.0));
    (void)sim_setting("battery_current", std::to_string(static_cast<int16_t>(m[2] | m[3] << 8) / 1000.0));
    (void)sim_setting("battery_temperature", std::to_string(static_cast<int16_t>(m[4] | m[5] << 8) / 10.0));
    // The settings above must be in place before the gauge is opened and read.
    if (ds2438_open() != 0)
        return;
    (void)ds2438_read_id();
    (void)ds2438_read_battery_data();
    (void)ds2438_read_measurements(1);
    int cycles = 0;
    (void)ds2438_read_cycle_counter(&cycles);
    (void)ds2438_read_elapsed_time();
    (void)ds2438_read_timestamps();
    (void)ds2438_read_charge_counters();
    (void)ds2438_read_coulomb_counter();
    for (int p = 0; p < BATTERY_PAGES; ++p)
        (void)ds2438_read_page(p);
    (void)ds2438_close();
}

void fuzz_variant_input(const uint8_t* data, size_t size)
{
    // Mode "wb" empties the file first, so nothing of a longer former input stays behind a shorter
    // one.
    FILE* f = fopen(board_path(VARIANT_FILE_PATH).c_str(), "wb");
    if (!f)
        return;
    (void)fwrite(data, 1, size, f);
    // Closing writes out the buffered bytes; the load below would otherwise miss them.
    fclose(f);
    load_device_variant();
}

void fuzz_scenario_input(const uint8_t* data, size_t size)
{
    sim_reset();
    std::istringstream in(text_of(data, size));
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (!names_a_host_file(line))
            (void)sim_scenario_line(line, "fuzz " + std::to_string(++n));
}

void fuzz_keys_input(const uint8_t* data, size_t size)
{
    sim_reset();
    std::istringstream in(text_of(data, size));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr takes the whole line.
        const std::string record = line.substr(0, line.find('#'));
        std::istringstream words(record);
        std::string at, key;
        // Records of fewer than two words are skipped, and so are "set" and "signal" lines, which
        // are not key presses. Only the first two words go on: "2 F1 more # note" becomes "2 F1".
        if (!(words >> at >> key) || key == "set" || key == "signal")
            continue;
        (void)sim_scenario_line(at + " " + key, "fuzz " + std::to_string(++n));
    }
}

// The fuzzer's start-up compares these names with QORDA_FUZZ_PARSER and aborts when none matches,
// so a new parser needs its entry here.
extern const FuzzParser fuzz_parsers[] = {
    {"timestamp", fuzz_timestamp_input},         {"softid", fuzz_softid_input},
    {"parameters", fuzz_parameters_input},       {"sensor_memory", fuzz_sensor_memory_input},
    {"battery_pages", fuzz_battery_pages_input}, {"variant", fuzz_variant_input},
    {"scenario", fuzz_scenario_input},           {"keys", fuzz_keys_input},
};
// Computed beside the table because the header declares the array without a bound, where sizeof
// cannot be used.
extern const size_t fuzz_parser_count = sizeof fuzz_parsers / sizeof fuzz_parsers[0];
