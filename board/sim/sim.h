// sim.h: the simulated board of the host.
//
// Every character device the program opens has a model here, registered by
// path in one table (sim_devices.cpp); every FPGA core has a model over a
// range of the 4 KB register window (sim_window.cpp).  A model is an
// emulator: a const config record, a state record of its own, a device side
// that honours the driver's requests and records, and a scenario side that
// tests and scripts use to set what the hardware reports and to inject
// faults.  The program never sees this header; only board/ and the tests do.
//
// Time: the board clock runs on virtual time (a sleep advances it at once;
// tests) or on real time (a person at the terminal).  Both count
// microseconds from the start of the run.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <vector>

// ---- Device models ---------------------------------------------------------
struct SimDevice;

// One open file description of a simulated device.
struct SimFile {
    const SimDevice* dev;
    int flags;  // open flags as the program passed them
    off_t pos;  // file position for models that seek
};

// The device side of a model.  A null entry gives the behaviour of a present
// device with nothing behind it: open succeeds, read returns 0 bytes, write
// takes every byte, lseek moves the position, ioctl returns 0 and leaves the
// record alone.  Results are a count or 0, or -errno on failure.
struct SimDevice {
    const char* path;
    int (*open)(SimFile* f);
    void (*close)(SimFile* f);
    ssize_t (*read)(SimFile* f, void* buf, size_t count);
    ssize_t (*write)(SimFile* f, const void* buf, size_t count);
    int (*ioctl)(SimFile* f, long request, void* arg);
    void (*reset)();  // back to power-on state
    bool (*scenario)(const std::string& key, const std::string& value);  // true if taken
};

// The table of every device model, ended by a null entry.
extern const SimDevice* const sim_device_table[];
const SimDevice* sim_find_device(const char* path);

// ---- FPGA cores in the register window ------------------------------------
// A core claims the byte offsets first..last of the window.  Offsets that
// no core claims are plain memory.  The window itself is the "/dev/mem"
// model; it maps at physical address 0x10000000, 4 KB.
struct SimCore {
    const char* name;
    uint32_t first, last;
    uint32_t (*read)(uint32_t offset);
    void (*write)(uint32_t offset, uint32_t value);
    void (*reset)();
    bool (*scenario)(const std::string& key, const std::string& value);
    // A run of bytes written to one register in turn, for a core that takes
    // them together faster than one write at a time (the panel's data
    // port); none: each byte goes to write.
    void (*write_bytes)(uint32_t offset, const uint8_t* bytes, size_t count) = nullptr;
};
extern const SimCore* const sim_core_table[];
constexpr uint32_t SIM_WINDOW_PHYS = 0x10000000u;
constexpr size_t SIM_WINDOW_SIZE = 4096;
// Plain window memory, for cores that keep their registers there.
uint32_t sim_window_ram_read(uint32_t offset);
void sim_window_ram_write(uint32_t offset, uint32_t value);

// ---- The run ---------------------------------------------------------------
// Back to power-on: every model reset, no faults, clock at 0, journal empty.
void sim_reset();
void sim_set_root(const std::string& dir);  // creates its standard folders
const std::string& sim_root();
// What the instrument leaves production with in "/home", where the root
// lacks it: the factory copy of the static database,
// "/home/static.db.factory" (an SQLite database without tables), and the
// static database copied from it, "/home/static.db".  0, or -1 when a
// file could not be made.
[[nodiscard]] int sim_provide_instrument_files();
void sim_set_virtual_time(bool on);
bool sim_virtual_time();
void sim_set_time_limit_s(double seconds);  // SIGINT at the limit; 0 = none
// A bound on the board time of a test in this process: the first time the
// clock reaches it after the bound was set, a SIGINT, as at a time limit,
// so that a loop that waits for a key or an event that never comes ends
// on its stop flag.  It lives through sim_reset (a fixture's reset keeps
// its test bounded); 0 = none.
void sim_set_test_bound_s(double seconds);
// Whether the clock reached the bound since it was set.
bool sim_test_bound_reached();
void sim_set_home_free_bytes(int64_t bytes);  // the free space of "/home"; -1 the host's
void sim_set_home_total_bytes(int64_t bytes);  // the size of "/home"; -1 the host's
void sim_set_home_stat_fails(bool fails);  // asking for the size of "/home" fails
// The command server listens on 127.0.0.1 at this port (3499 after a
// reset; 0 lets the host pick a free one).
void sim_set_server_port(uint16_t port);
void sim_set_journal_file(const std::string& path);
void sim_set_terminal(bool on);  // keys from the terminal
bool sim_terminal();

// ---- Clock ---------------------------------------------------------------
uint64_t sim_now_us();
void sim_advance_us(uint64_t us);  // virtual time only
// The wall clock (UTC) at board time 0: on virtual time 2026-01-01
// 00:00:00 unless set, on real time the host's time.
void sim_set_wall_clock(time_t at_start);

// ---- Faults ----------------------------------------------------------------
void sim_fault_open(const std::string& path, bool fail);
void sim_fault_ioctl(const std::string& path, long request, int err);  // err 0 clears
void sim_fault_short_read(const std::string& path, bool on);
// A rename from or to this instrument path fails with EIO.
void sim_fault_rename(const std::string& path, bool fail);
// The disk fills: the program's own file writes (board_write on a file)
// take at most this many bytes more, then fail with ENOSPC; -1 no limit.
void sim_set_file_space(int64_t bytes);
// The n-th write (from 1, counted from now) to a file of the program's own
// opened under an instrument path that begins with prefix ends the process
// at once with SIGKILL, before the write, as a kill or a power cut does to
// the instrument; an empty prefix or n 0 disarms it.
void sim_kill_at_write(const std::string& prefix, int64_t n);
// The databases' disk: sim_db_space_install puts the simulated board's
// SQLite VFS in front of the host's as the default one (the program's runs
// install it before the program starts).  It counts what the database files
// and their journals take; with a limit set, a write that needs more than
// this many bytes beyond what the files hold now is refused with SQLITE_FULL
// (truncations and deletions give space back); -1 no limit.
void sim_db_space_install();
void sim_set_db_space(int64_t bytes);
int64_t sim_db_space();  // what is left; -1 no limit
uint64_t sim_db_space_refusals();  // writes refused since the reset
void sim_db_space_reset();
bool sim_open_fails(const char* path);
// Power loss of the program's own files (sim_powerloss.cpp).  From
// sim_powerloss_begin on, the file layer keeps what the disk is sure to
// hold: each file's content at its last board_fsync, each folder's names
// at its last board_fsync_dir.  Every board_write, board_fsync and
// board_fsync_dir on a file first calls on_operation, which may cut the
// power there.  sim_powerloss_cut rewrites the host's files to what the
// disk keeps: the synced state, a random subset (by seed) of the unsynced
// sectors in a random order with the last possibly torn, and of the
// unsynced creations, renames and removals.  The caller then ends the process (the
// program starts again on what is left).  While the model is on, the
// host's own syncs are left out: the model alone says what is durable.
void sim_powerloss_begin(void (*on_operation)());
void sim_powerloss_cut(uint32_t seed);
void sim_powerloss_end();

// ---- Journal ---------------------------------------------------------------
// What the board saw: device opens and closes, commands, keys, signals.
// Each line is "<seconds> <what>", the what as printf gives it; tests read
// it back.  The journal file gets every line at once (nothing waits in a
// buffer); in memory a long run keeps the latest SIM_JOURNAL_LINES_KEPT,
// in a ring: a line added moves none of the kept ones, and once the ring
// is full it takes the place of the oldest.
constexpr size_t SIM_JOURNAL_LINES_KEPT = 65536;
void sim_journal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The kept lines, oldest first: a view of the live ring, as the reference
// to a list would be.  It reads the ring at each use, so a view kept across
// later lines shows them too, and a reset empties it.  A line read through
// it stays where it is (and the same) until the ring, full, puts a newer
// line in its place, or the board is reset.
struct SimJournalLines {
    struct Iterator {
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;
        size_t index;  // from the oldest
        reference operator*() const { return SimJournalLines{}[index]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++index;
            return was;
        }
        bool operator==(const Iterator& o) const { return index == o.index; }
    };
    size_t size() const;
    bool empty() const { return size() == 0; }
    const std::string& operator[](size_t i) const;  // i from the oldest, below size()
    const std::string& front() const { return (*this)[0]; }
    const std::string& back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return {0}; }
    Iterator end() const { return {size()}; }  // the lines kept at this call
};
SimJournalLines sim_journal_lines();

// ---- Shell -----------------------------------------------------------------
// Status that a recorded command ("ifconfig", "route", "/sbin/poweroff")
// returns; a prefix match on the command line, the latest setting wins.
void sim_command_status(const std::string& prefix, int status);
const std::vector<std::string>& sim_commands();

// ---- Scenario --------------------------------------------------------------
// A scenario is text, one setting per line:
//   <name> <value...>              a setting, taken at once
//   <seconds> <key>                a key record at that time (name or code)
//   <seconds> signal <name>        a signal raised at that time
//   <seconds> set <name> <value>   a setting taken at that time
// '#' starts a comment.  Returns 0, or -1 with a message on stderr.
[[nodiscard]] int sim_scenario_line(const std::string& line, const std::string& where);
[[nodiscard]] int sim_scenario_file(const std::string& path);
[[nodiscard]] int sim_scenario_text(const std::string& text);
// Whether a line since the reset set a sensor signal ("signal ..." or
// "<seconds> set signal ...").
bool sim_scenario_sets_signal();
// A setting by name; the devices' and cores' own settings included.
[[nodiscard]] bool sim_setting(const std::string& key, const std::string& value);
// Why a setting that holds numbers refuses the value, with the ranges of
// its form ("rpm 2147483648: out of range, rpm <0, or 0.447 to 5.99e+07>");
// "" when its numbers are in range, or it holds none.  One table holds the
// ranges of every such setting.
std::string sim_setting_refusal(const std::string& key, const std::string& value);
// Key code by name ("F1", "ENTER", "ON", "PLUG1", "0x83", "12").
[[nodiscard]] int sim_key_code(const std::string& name, uint32_t* code);

// ---- Keypad (scenario side of "/dev/keyboard") -----------------------------
void sim_keypad_push(uint64_t at_us, uint32_t code);
size_t sim_keypad_pending();

// ---- Timer driver (scenario side of "/dev/qordaevent") ---------------------
bool sim_event_slot_running(unsigned id);
uint64_t sim_event_slot_period_us(unsigned id);
unsigned sim_event_inits();
unsigned sim_keypad_refreshes();  // properties passed back with -102

// ---- FPGA window (scenario side of "/dev/mem") -----------------------------
// The register writes, in order, for tests that check what was written:
// every one since the reset or the last clear, but of a long run only the
// latest (at least SIM_WINDOW_WRITES_KEPT / 2; the oldest half goes when
// the record is full), so that hours on the simulated board keep the
// program's memory flat.
constexpr size_t SIM_WINDOW_WRITES_KEPT = 65536;
struct SimRegWrite {
    uint32_t offset;
    uint32_t value;
};
// A copy of the record as it stands at the call.
const std::vector<SimRegWrite>& sim_window_writes();
void sim_window_clear_writes();
void sim_fault_map(bool fail);  // the window cannot be mapped

// ---- Signal chain (scenario side of the converter's input) ----------------
// The signal at a sensor input, in volts at the sensor: a sine (RMS value
// and frequency), DC, noise (RMS) and an optional burst (the sine and the
// noise on for on_s of every period_s).  Channels 1 to 3; channel 4 is
// wired as channel 2.
struct SimSignal {
    double sine_v_rms = 0;
    double sine_hz = 0;
    double dc_v = 0;
    double noise_v_rms = 0;
    double burst_on_s = 0;
    double burst_period_s = 0;  // 0: no burst
};
void sim_signal_set(int channel, const SimSignal& s);
// The converter's reference: by default the one the board is built with,
// as its PCB number in the parameter memory says (4.096 V on the
// reference boards, 272..., 501..., 507..., which the provisioned memory
// makes it; else 5.0 V); a setting overrides it, 0 back to the board's.
void sim_set_reference_volts(double volts);
double sim_reference_volts();
// What the converter sees of the selected channel at a time, in LSB:
// the RMS of the AC part and the DC part, after the amplification of the
// channel's amplification field, the first-stage switch, the digital gain
// and the clipping at full scale.
void sim_signal_at_converter(double t_s, double* ac_rms_lsb, double* dc_lsb);
// The same as the RMS core sees it, through the loaded IIR filter.
void sim_signal_at_rms(double t_s, double* ac_rms_lsb, double* dc_lsb);
// One converted sample of the selected channel at a time (the noise part
// drawn for the sample's index): what a recording holds.
int16_t sim_signal_sample(double t_s, uint64_t index);

// ---- Analog configuration register (0x01C) ---------------------------------
void sim_analog_busy_reads(int n);  // the next n reads show busy
void sim_analog_busy_stuck(bool on);  // busy never clears
void sim_analog_readback_flip(uint32_t mask);  // bits that read back inverted
uint32_t sim_analog_value();  // bits 0-17 as written
unsigned sim_analog_writes();

// ---- RMS core (0x090-0x0D0) and digital gain (0x114) -------------------------
struct SimRmsSums {
    int64_t total, current, peak;
    uint32_t count;
    int32_t dc;
};
// Sets the sums the core shows and freezes them (the signal no longer
// feeds the core) until sim_reset.
void sim_rms_script(const SimRmsSums& sums);
void sim_rms_latch_reads(int n);  // reads that show the latch busy
void sim_rms_latch_stuck(bool on);
void sim_rms_clear_stuck(bool on);  // the clear never completes
void sim_rms_test_stuck(bool on);  // a test input is never taken
uint32_t sim_rms_control();
uint32_t sim_digital_gain();

// ---- Headphone core (0x084) --------------------------------------------------
void sim_headphone_never_ready(bool on);
void sim_headphone_never_busy(bool on);
const std::vector<uint16_t>& sim_headphone_words();  // words the amplifier got
unsigned sim_headphone_divider();

// ---- Mixer switches (0x314, 0x31C) ---------------------------------------------
uint32_t sim_mixer_select();  // 0 digital, 1 analog
uint32_t sim_variable_mixer();

// ---- IIR coefficient port (0x300-0x310) ---------------------------------------
struct SimIirStore {
    uint8_t address;
    int16_t value;
};
const std::vector<SimIirStore>& sim_iir_stores();  // every strobe, in order
int16_t sim_iir_coefficient(unsigned address);
void sim_iir_corrupt(unsigned address, bool on);  // that address reads back wrong
// The loaded filter at the core's rate of 256 kHz: its gain at a
// frequency, and its gain for white noise (RMS out over RMS in).
double sim_iir_gain_at(double hz);
double sim_iir_noise_gain();
unsigned sim_iir_noise_reckonings();  // times the noise gain was worked out since the reset

// ---- AC converter driver ("/dev/acadc") ---------------------------------------
constexpr size_t SIM_ACADC_RECORD_SIZE = 96;
void sim_acadc_record(uint8_t out[SIM_ACADC_RECORD_SIZE]);  // the driver's record
void sim_acadc_status(int16_t status);
unsigned sim_acadc_opens();  // descriptors open now
unsigned sim_acadc_nudges();  // requests -104 seen
int sim_acadc_selected_channel();
uint16_t sim_acadc_amplification(int channel);  // field of channel 1-4

// ---- Mixer oscillator driver ("/dev/dds") -------------------------------------
void sim_dds_status(int16_t status);
uint32_t sim_dds_word();
uint32_t sim_dds_control();
uint32_t sim_dds_clip_level();
uint32_t sim_dds_compensation();

// ---- Two-wire bus (scenario side of the FPGA's bus master) ----------------
// Lines: 0 socket 2, 1 socket 3, 2 the internal infrared thermometer.
const uint8_t* sim_i2c_memory(int line);  // the sensor memory's 256 bytes
uint8_t sim_i2c_expander_port(int line);
unsigned sim_i2c_memory_writes();

// ---- DC converter (scenario side of 0x020-0x05C) --------------------------
unsigned sim_dcadc_conversions();
unsigned sim_dcadc_calibrations();
uint32_t sim_dcadc_mux();

// ---- Speed sensor (scenario side of "/dev/rpm" and the period counter) ----
bool sim_rpm_sensor_on();
uint32_t sim_rpm_cfg();

// ---- Playback driver (scenario side of "/dev/playbackwav") ----------------
bool sim_playback_playing();
const std::vector<int16_t>& sim_playback_samples();
unsigned sim_playback_starts();

// ---- Parameter memory (scenario side of "/dev/zelm_at25") -------------------
// The 2048-byte image lives in "<root>/.board/zelm_at25.bin", so that its
// settings survive a restart of the program as on the instrument.  When
// that file does not exist yet, the first content is the scenario's choice.
enum class SimEepromContent {
    Zeros,  // unformatted: the first start flashes the factory values
    Erased,  // all 0xFF: a newer layout to the program, never flashed
    Provisioned,  // formatted, with a real PCB and equipment number (default)
};
void sim_eeprom_set_content(SimEepromContent content);
uint8_t* sim_eeprom_image();  // 2048 bytes, loaded on first use
void sim_eeprom_store();  // writes the image back to its file
struct SimEepromWrite {
    long offset;
    size_t length;
};
const std::vector<SimEepromWrite>& sim_eeprom_writes();
void sim_eeprom_fail_write(long offset, bool fail);  // a write starting there fails (EIO)

// ---- Real-time clock (scenario side of "/dev/zelm_ds1306") ------------------
// The clock runs on the board clock; it starts at the board's wall clock.
void sim_rtc_set(time_t t);  // the clock's time now (UTC fields)
time_t sim_rtc_now();
unsigned sim_rtc_writes();  // requests -101 taken

// ---- Battery gauge (scenario side of "/dev/ds2438") -------------------------
uint8_t* sim_gauge_page(int page);  // the eight bytes of a page 0..7
const std::vector<long>& sim_gauge_requests();

// ---- Key LED (the register at 0x0EC of the FPGA window) --------------------
uint32_t sim_kbled_register();
const char* sim_kbled_colour();  // "off", "red", "green", "blue", "orange", ...
