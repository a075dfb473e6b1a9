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
#include "measure/extsensor_id.h"
#include "route/lubelog.h"
#include "route/tallowin.h"
#include "route/tallowin_process.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// State kept for the whole process: the devices and the socket pair are opened once and shared by
// the inputs that follow.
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
    const char* root = fuzz_board_start();
    // What a made-up input names by a relative path stays in the folder.
    if (root)
        (void)chdir(root);
    (void)open_event_device();
    (void)open_eeprom();
    (void)ds2438_open();
    (void)i2c_fpgamap();
    (void)socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ds.peer);
}

// Cuts the input at max bytes. Zero bytes inside are kept, so a parser given c_str() sees the text
// only up to the first of them.
std::string text_of(const uint8_t* data, size_t size, size_t max)
{
    return std::string(reinterpret_cast<const char*>(data), size < max ? size : max);
}

constexpr int SENSOR_MEMORY_SIZE = 256;
// Must agree with the socket number in the "sensor2_memory" setting that fuzz_sensormem_input
// fills.
constexpr int SENSOR_SOCKET = 2;
// Steps past the histories' end: a long file meets their bound.
constexpr int32_t LUBE_STEPS = TALLOWIN_HISTORY + 2;

// The scenario lines less those that name a file of the host by its own
// path (the display's mirror file, created and appended to wherever it
// says): made-up paths would litter the host, or empty its files.
std::string without_host_files(const std::string& text)
{
    // A line goes whole if the name occurs anywhere in it, with no parsing: "a", "lcd_mirror_file
    // x", "b" leaves "a" and "b". A last line without a newline is tested too.
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        if (line.find("lcd_mirror_file") == std::string::npos)
            kept += line;
        at = end;
    }
    return kept;
}

// Replaces the file under the board's root. With size 0 it leaves an empty file and never touches
// data, which may then be null.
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
    // One byte more than the longest command, so the terminator fits even when the input fills the
    // block.
    char block[TCP_RECEIVE_SIZE + 1];
    const size_t n = size < TCP_RECEIVE_SIZE ? size : TCP_RECEIVE_SIZE;
    memcpy(block, data, n);
    block[n] = '\0';
    tcp_handle_command(ds.peer[0], block, static_cast<int>(n));
    char sink[256];
    // Takes the answers out of the socket, so they do not pile up over many inputs. The loop ends
    // when nothing is waiting, since the receive does not block.
    while (recv(ds.peer[1], sink, sizeof sink, MSG_DONTWAIT) > 0) {}
    // A load or setcomp waits in the server's queue for the passes that
    // never come here: each input starts with an empty one.
    TcpServer_Reset();
}

void fuzz_wave_input(const uint8_t* data, size_t size)
{
    set_up();
    write_file("/home/fuzz.wav", data, size);
    FILE* fp = fopen(board_path("/home/fuzz.wav").c_str(), "rb");
    if (!fp)
        return;
    int32_t rate = 0, frames = 0;
    // The three readers share the file position and must run in this order; a failure stops the
    // chain. The counts are signed in the headers and unsigned here, so a frame count of -1
    // arrives as 4294967295.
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
        // The reading takes no text that strptime refuses.
        struct tm fields {};
        // The check goes one way: text the converter accepts must also pass strptime, while text
        // it refuses is not compared. The trap turns a disagreement into a crash the fuzzer
        // reports.
        if (strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &fields) == nullptr)
            __builtin_trap();
        char back[64];
        (void)convertTimestampToString(t, back);
    }
}

void fuzz_softid_input(const uint8_t* data, size_t size)
{
    set_up();
    const std::string text = text_of(data, size, 64);
    // The result is not tested for failure, so the lookups below get whatever number the text
    // gave, known sensor or not.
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
    // The image outlives the call; clearing it makes the bytes past a short input zero instead of
    // those of the input before.
    memset(image, 0, 2048);
    memcpy(image, data, size < 2048 ? size : 2048);
    // Factory values replace the parameters on either failure, a bad integrity check or a failed
    // load, so the loads that follow run with one set or the other in place.
    if (check_eeprom_integrity() != 0)
        load_factory_parameters();
    else if (load_parameters(0) != 0)
        load_factory_parameters();
    load_gui_parameters(0);
    (void)load_sensor_parameters();
    // The calibration is loaded only if its integrity check passes; either failure brings in the
    // factory calibration.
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
            // The input runs through the pages in order, 64 bytes in all: byte 2 of page 3 is
            // input byte 26. Bytes beyond the input are zero, so no page keeps values from an
            // earlier input.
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
    // The loader takes no argument, so the bytes have to be in the file before it is called.
    write_file("/uboot/qordavariant", data, size);
    load_device_variant();
}

void fuzz_scenario_input(const uint8_t* data, size_t size)
{
    set_up();
    // The reset comes first, so that a scenario does not start from the settings of the one
    // before. The text is cut to 4096 bytes before the filter, which therefore sees exactly what
    // is going to run.
    sim_reset();
    sim_set_virtual_time(true);
    (void)sim_scenario_text(without_host_files(text_of(data, size, 4096)));
}

void fuzz_sensormem_input(const uint8_t* data, size_t size)
{
    set_up();
    std::string bytes;
    char hex[4];
    for (size_t i = 0; i < size && i < SENSOR_MEMORY_SIZE; ++i) {
        // Two digits, a space and the terminator fill hex exactly. Bytes 0a and ff become "0a ff
        // ".
        snprintf(hex, sizeof hex, "%02x ", data[i]);
        bytes += hex;
    }
    // An empty input still sets one byte, so the setting is never given an empty text and the
    // previous input's memory does not stay.
    if (bytes.empty())
        bytes = "ff";
    (void)sim_setting("sensor2_memory", bytes);
    (void)read_sensor_id(SENSOR_SOCKET);
    uint32_t range = 0;
    (void)read_sensordMFL_type_parameters(SENSOR_SOCKET, &range);
    MassFlowCalibration calibration{};
    (void)read_sensordMFL_calibration_parameters(SENSOR_SOCKET, &calibration);
    int offset = 0, gain = 0;
    (void)read_sensordBA_calibration_parameters(SENSOR_SOCKET, &offset, &gain);
}

void fuzz_lube_input(const uint8_t* data, size_t size)
{
    set_up();
    // The marker and the input file must be in place, and the old log gone, before LubeLog_Open.
    write_file(LUBE_TEST_MARKER_FILE, nullptr, 0);
    (void)unlink(board_path(LUBE_LOG_FILE).c_str());
    write_file(LUBE_TEST_INPUT_FILE, data, size);
    ResetProcess();
    LubeLog_Open();
    TallowinProcess& p = tallowin_process;
    p.step = 0;
    RecordStepMeasure(0);
    // The pointer is tested before feof, which cannot take null. The end shows only after a read
    // has met it, so the step that runs into the end is still recorded.
    for (int32_t step = 1; step <= LUBE_STEPS && lube_files.test_input && !feof(lube_files.test_input); ++step) {
        p.step = step;
        RecordStepMeasure(2);
    }
    // Closing ends this input's use of the files, so the next call can replace them and open anew.
    LubeLog_Close();
}
