// device_input.cpp: the loaders of what the board's devices and files hold,
// and the text parsers, under made-up bytes on the simulated board.
#include "fuzz/fuzz_input.h"

#include "app/tcpserver.h"
#include "board/board.h"
#include "board/sim/sim.h"
#include "core/battery.h"
#include "core/calibration.h"
#include "core/deviceblock.h"
#include "core/eeprom.h"
#include "core/event.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "core/softid.h"
#include "core/userparams.h"
#include "db/timestamp.h"
#include "drivers/i2c.h"
#include "drivers/wave.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct DeviceState {
    bool ready = false;
    int peer[2] = {-1, -1};  // the command server's client end and ours
};
DeviceState ds;

void set_up()
{
    if (ds.ready)
        return;
    ds.ready = true;
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
    char dir[] = "/tmp/qorda-fuzz-XXXXXX";
    const char* root = mkdtemp(dir);
    sim_reset();
    sim_set_virtual_time(true);
    sim_set_root(root ? root : "/tmp/qorda-fuzz");
    (void)open_event_device();
    (void)open_eeprom();
    (void)ds2438_open();
    (void)i2c_fpgamap();
    (void)socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ds.peer);
}

std::string text_of(const uint8_t* data, size_t size, size_t max)
{
    return std::string(reinterpret_cast<const char*>(data), size < max ? size : max);
}

void write_file(const char* path, const uint8_t* data, size_t size)
{
    FILE* fp = fopen(board_path(path).c_str(), "wb");
    if (!fp)
        return;
    if (size)
        (void)fwrite(data, 1, size, fp);
    fclose(fp);
}

}  // namespace

void fuzz_tcp_input(const uint8_t* data, size_t size)
{
    set_up();
    char block[TCP_RECEIVE_SIZE + 1];
    const size_t n = size < TCP_RECEIVE_SIZE ? size : TCP_RECEIVE_SIZE;
    memcpy(block, data, n);
    block[n] = '\0';
    tcp_handle_command(ds.peer[0], block, static_cast<int>(n));
    char sink[256];
    while (recv(ds.peer[1], sink, sizeof sink, MSG_DONTWAIT) > 0) {}
}

void fuzz_wave_input(const uint8_t* data, size_t size)
{
    set_up();
    write_file("/home/fuzz.wav", data, size);
    FILE* fp = fopen(board_path("/home/fuzz.wav").c_str(), "rb");
    if (!fp)
        return;
    int32_t rate = 0, frames = 0;
    if (readout_mono_wav_header(&rate, fp) == 0 && readout_mono_data_header(&frames, fp) == 0)
        (void)readout_mono_data(static_cast<uint32_t>(frames), static_cast<uint32_t>(rate), fp);
    fclose(fp);
}

void fuzz_timestamp_input(const uint8_t* data, size_t size)
{
    set_up();
    const std::string text = text_of(data, size, 64);
    time_t t = 0;
    if (convertStringToTimestamp(&t, text.c_str()) == 0) {
        char back[64];
        (void)convertTimestampToString(t, back);
    }
}

void fuzz_softid_input(const uint8_t* data, size_t size)
{
    set_up();
    const std::string text = text_of(data, size, 64);
    const uint32_t softid = convertStringToSoftId(text.c_str());
    (void)convertSoftIdToString(softid);
    (void)getSoftIdClass(softid);
    (void)getSensorTypeShortName(softid);
    (void)getSensorTypeLongName(softid);
}

void fuzz_eeprom_input(const uint8_t* data, size_t size)
{
    set_up();
    uint8_t* image = sim_eeprom_image();
    memset(image, 0, 2048);
    memcpy(image, data, size < 2048 ? size : 2048);
    if (check_eeprom_integrity() != 0)
        load_factory_parameters();
    else if (load_parameters(0) != 0)
        load_factory_parameters();
    load_gui_parameters(0);
    (void)load_sensor_parameters();
    if (check_calibration_integrity() != 0 || load_calibration_parameters(0) != 0)
        load_factory_calibration();
    int32_t pcb = 0, eq = 0;
    (void)load_device_id_parameters(&pcb, &eq);
}

void fuzz_battery_input(const uint8_t* data, size_t size)
{
    set_up();
    for (int page = 0; page < 8; ++page) {
        uint8_t* bytes = sim_gauge_page(page);
        for (int i = 0; i < 8; ++i) {
            const size_t at = static_cast<size_t>(page * 8 + i);
            bytes[i] = at < size ? data[at] : 0;
        }
    }
    (void)ds2438_read_measurements(0);
    (void)ds2438_read_battery_data();
    int count = 0;
    (void)ds2438_read_cycle_counter(&count);
    (void)ds2438_read_id();
    (void)ds2438_read_elapsed_time();
    (void)ds2438_read_timestamps();
    (void)ds2438_read_charge_counters();
}

void fuzz_variant_input(const uint8_t* data, size_t size)
{
    set_up();
    write_file("/uboot/qordavariant", data, size);
    load_device_variant();
}

void fuzz_scenario_input(const uint8_t* data, size_t size)
{
    set_up();
    sim_reset();
    sim_set_virtual_time(true);
    (void)sim_scenario_text(text_of(data, size, 4096));
}
