// sim_plug.cpp: sensors plugged into sockets 2 and 3 by model name.
//
// "plug <2|3> <preset>" puts a sensor on a socket: its identification
// resistor (core_dcadc) and, for a smart sensor, its memory image on the
// socket's bus line (core_i2c), plus the measuring device a sensor of that
// kind carries; "plug <2|3> off" pulls it (the resistor open, no memory, no
// measuring device).  A preset is a table row; the settings it makes are
// the cores' own, so a scenario may change any of them afterwards.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <sstream>

namespace {

constexpr const char* SMART_OHMS = "100000";

struct PlugPreset {
    const char* name;
    const char* ohms;
    const char* memory;  // hex bytes from offset 0, or null
    const char* extra;  // "<what> <value>" for the socket's line, or null
};

// Smart memories: type id, serial 1234567 (00 12 D6 87), pre-amplifier
// none, calibrated with an ultrasound compensation of 2.5 dB.
#define SMART_US(id) id " 00 12 D6 87 FF AA 00 FF FF 00 00 20 40"
// Mass flow: range type, offset 0, calibrated, minimum 0, maximum 1000.
#define MASS_FLOW(range) "11 00 12 D6 87 " range " 00 01 00 00 03 E8"

constexpr PlugPreset presets[] = {
    // Resistor-coded classes and the accelerometer.
    {"sonvek54", "2300", nullptr, nullptr},
    {"sonvek53", "1930", nullptr, nullptr},
    {"sonvek55", "1580", nullptr, nullptr},
    {"sonvek56", "1250", nullptr, nullptr},
    {"sonvek52", "1030", nullptr, nullptr},
    {"sonar", "4950", nullptr, nullptr},
    {"sonvek57", "5550", nullptr, nullptr},
    {"zintar5", "6200", nullptr, nullptr},
    {"dweln53", "3300", nullptr, nullptr},
    {"dweln58", "3900", nullptr, nullptr},
    {"accelerometer", "35000", nullptr, nullptr},
    // Smart sensors.
    {"flenvo5qal3", SMART_OHMS, MASS_FLOW("01"), nullptr},
    {"flenvo5qir4", SMART_OHMS, MASS_FLOW("02"), nullptr},
    {"flenvo5qir6", SMART_OHMS, MASS_FLOW("03"), nullptr},
    {"flenvo5qal5", SMART_OHMS, MASS_FLOW("07"), nullptr},
    {"flenvo5", SMART_OHMS, MASS_FLOW("04"), nullptr},
    {"thermocouple", SMART_OHMS, "13 00 12 D6 87 01 00 01", "thermocouple 0 25"},
    {"dba", SMART_OHMS, "14 00 05 64 87 FF 00 00", nullptr},
    {"gorvel4", SMART_OHMS, SMART_US("16"), nullptr},
    {"tivmar5k20", SMART_OHMS, SMART_US("1A"), nullptr},
    {"tivmar5w", SMART_OHMS, SMART_US("1B"), nullptr},
    {"tivmar5k40", SMART_OHMS, SMART_US("1C"), nullptr},
    {"tivmar5k60", SMART_OHMS, SMART_US("1D"), nullptr},
    {"tivmar5kx", SMART_OHMS, SMART_US("1E"), nullptr},
    {"humidity", SMART_OHMS, "1F 00 12 D6 87 FF 00 00", "humidity 50 21"},
    {"kembli5", SMART_OHMS, SMART_US("20"), nullptr},
    {"smart34", SMART_OHMS, SMART_US("22"), nullptr},
    {"orvask5", SMART_OHMS, SMART_US("25"), nullptr},
    {"orvask7", SMART_OHMS, SMART_US("26"), nullptr},
    {"kembli7", SMART_OHMS, SMART_US("27"), nullptr},
    {"tivmar7k20", SMART_OHMS, SMART_US("3A"), nullptr},
    {"tivmar7w", SMART_OHMS, SMART_US("3B"), nullptr},
    {"tivmar7k40", SMART_OHMS, SMART_US("3C"), nullptr},
    {"tivmar7k60", SMART_OHMS, SMART_US("3D"), nullptr},
    {"tivmar7kx", SMART_OHMS, SMART_US("3E"), nullptr},
    {"unctor5", SMART_OHMS, SMART_US("3F"), nullptr},
    {"prevna7", SMART_OHMS, SMART_US("41"), nullptr},
    {"dweln73", SMART_OHMS, SMART_US("91"), nullptr},
    {"dweln78", SMART_OHMS, SMART_US("92"), nullptr},
    {"unknown", SMART_OHMS, SMART_US("C8"), nullptr},
};

#undef SMART_US
#undef MASS_FLOW

bool set(const std::string& socket, const std::string& what, const std::string& value)
{
    return sim_setting("sensor" + socket + "_" + what, value);
}

bool unplug(const std::string& socket)
{
    return set(socket, "resistor", "open") && set(socket, "memory", "off") && set(socket, "humidity", "off") &&
        set(socket, "thermocouple", "off");
}

}  // namespace

bool sim_plug_setting(const std::string& key, const std::string& value)
{
    if (key != "plug")
        return false;
    std::istringstream in(value);
    std::string socket, preset, rest;
    in >> socket >> preset;
    if ((socket != "2" && socket != "3") || preset.empty() || (in >> rest))
        return false;
    if (preset == "off") {
        sim_journal("plug %s off", socket.c_str());
        return unplug(socket);
    }
    for (const PlugPreset& p : presets) {
        if (preset != p.name)
            continue;
        if (!unplug(socket))
            return false;
        if (p.memory && !set(socket, "memory", p.memory))
            return false;
        if (p.extra) {
            std::string extra = p.extra;
            size_t space = extra.find(' ');
            if (!set(socket, extra.substr(0, space), extra.substr(space + 1)))
                return false;
        }
        sim_journal("plug %s %s", socket.c_str(), p.name);
        return set(socket, "resistor", p.ohms);
    }
    return false;
}
