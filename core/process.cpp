// process.cpp: the process frame's state, the device configuration flags
// and the report of the signals taken.
#include "core/process.h"

#include "board/board.h"

#include <csignal>
#include <cstdio>
#include <cstring>

// Keeps plain globals that other code fills and reads, and turns two inputs into state: words of
// the variant file become flags, and signals become counters. A handler calls count_signal, which
// only increments atomics; report_signals later prints one line per count and takes it down again,
// so no printing happens inside a handler. Until load_device_variant has run, hasDeviceVariant
// answers false.
int server_enabled = 0;
int32_t device_failure_count = 0;
int invalid_database = 0;

uint64_t board_identity_code = 0;
uint32_t board_identity_number = 0;
int32_t pcb_issue = 0, kernel_version = 0, fpga_version = 0, uboot_version = 0;
int32_t pcb_number = 0, equipment_number = 0;

NetworkConfig network_config = {false, {0, 0, 0, 0}, {0, 0, 0, 0}};
int network_status = 0;

std::atomic<int> fpe_count{0};

namespace {

constexpr const char* VARIANT_FILE = "/uboot/qordavariant";

// Signals taken and not yet reported.
std::atomic<int> pending_int{0}, pending_quit{0}, pending_fpe{0}, pending_watchdog{0};

// Indexed by the integer value of DeviceVariant, 0 to 5. A new enumerator needs a larger array
// here and a row in variant_names.
bool variant_flags[6];

struct VariantName {
    DeviceVariant flag;
    const char* name;
};
constexpr VariantName variant_names[] = {
    {DeviceVariant::NoInternalSensor, "no_internal_sensor"},
    {DeviceVariant::SensorGroup1Absent, "sensor_group1_absent"},
    {DeviceVariant::SensorGroup2Absent, "sensor_group2_absent"},
    {DeviceVariant::LubricationInstrument, "lubrication"},
    {DeviceVariant::HatchTestMode, "hatch_test"},
    {DeviceVariant::TankTest, "tank_test"},
};

}  // namespace

// ---- Device configuration ---------------------------------------------------------

bool hasDeviceVariant(DeviceVariant flag) { return variant_flags[static_cast<int>(flag)]; }

void load_device_variant()
{
    // Cleared before the file is opened, so a missing file means no flags, and a second load keeps
    // none from the first.
    for (bool& f : variant_flags)
        f = false;
    FILE* fp = fopen(board_path(VARIANT_FILE).c_str(), "r");
    if (!fp)
        return;
    // The width 63 leaves room for the terminating null. Words are split at any white space, and
    // an unknown one matches no row and is skipped.
    char word[64];
    while (fscanf(fp, "%63s", word) == 1)
        for (const VariantName& v : variant_names)
            if (strcmp(word, v.name) == 0)
                variant_flags[static_cast<int>(v.flag)] = true;
    fclose(fp);
}

// ---- Lock file ----------------------------------------------------------------

void removelockfile() { (void)board_system("rm -f /var/lock/qordaapp.pid"); }

// ---- Signals --------------------------------------------------------------------

void count_signal(ProcessSignal sig)
{
    switch (sig) {
    case ProcessSignal::Int: ++pending_int; break;
    case ProcessSignal::Quit: ++pending_quit; break;
    case ProcessSignal::Fpe:
        // fpe_count keeps the running total, while pending_fpe falls back to 0 as the lines are
        // printed.
        ++fpe_count;
        ++pending_fpe;
        break;
    case ProcessSignal::Watchdog: ++pending_watchdog; break;
    }
}

void report_signals()
{
    // Takes one off per printed line instead of storing 0, so a signal arriving during the loop
    // still gets its line. Lines come out grouped by kind, not in order of arrival.
    for (; pending_int > 0; --pending_int)
        printf("qordaapp: %s: got signal SIGINT (%d)\n", "signal_int_handler", SIGINT);
    for (; pending_quit > 0; --pending_quit)
        printf("%s: got signal SIGQUIT, request from qordastop. (%d)\n", "signal_quit_handler", SIGQUIT);
    for (; pending_fpe > 0; --pending_fpe)
        printf("qordaapp: %s: got signal SIGFPE (%d)\n", "signal_fpe_handler", SIGFPE);
    for (; pending_watchdog > 0; --pending_watchdog)
        printf("!!!!!!! signal_watchdog_handler !!!!!!!!\n");
    fflush(stdout);
}

void Process_Reset()
{
    server_enabled = 0;
    device_failure_count = 0;
    invalid_database = 0;
    board_identity_code = 0;
    board_identity_number = 0;
    pcb_issue = kernel_version = fpga_version = uboot_version = 0;
    pcb_number = equipment_number = 0;
    network_config = {false, {0, 0, 0, 0}, {0, 0, 0, 0}};
    network_status = 0;
    fpe_count = 0;
    // Signals counted but not yet printed are dropped here.
    pending_int = pending_quit = pending_fpe = pending_watchdog = 0;
    for (bool& f : variant_flags)
        f = false;
}
